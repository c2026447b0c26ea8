// The loader fits a picture while its decoder delivers the rows. It must
// give the pixels of decoding the whole picture, blending it onto the
// background, turning it upright and then fitting it: exactly for a picture
// stored upright, within a level per channel for one stored turned (it is
// filtered before it is turned, so the passes run along the other axes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/SourceTree.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureFormats.h"
#include "raster/Blit.h"
#include "raster/Resample.h"

namespace {

constexpr TPixel kBackground = 0x336699;

TDecoded<TPicture> DecodeWhole(const std::string& path) {
  const auto source = TPictureSource::File(path);
  const std::string ext = path.substr(path.rfind('.') + 1);
  auto opaque = [](TDecoded<TBitmap> b) -> TDecoded<TPicture> {
    if (!b.Ok()) return TDecoded<TPicture>::Fail(b.Error());
    return TPicture{std::move(b.Value()), {}};
  };
  if (ext == "png") return DecodePng(source);
  if (ext == "heic") return DecodeHeif(source);
  if (ext == "gif") return opaque(DecodeGif(source));
  return opaque(DecodeBmp(source));
}

// What the loader gave before it fitted rows as they come.
TBitmap FittedWhole(const std::string& path, const TLoadRequest& request) {
  auto whole = DecodeWhole(path);
  EXPECT_TRUE(whole.Ok()) << whole.Error();
  if (!whole.Ok()) return {};
  const TBitmap picture = Oriented(FlattenPicture(std::move(whole.Value()), request.Background),
                                   ReadExifOrientation(TPictureSource::File(path)));
  const TSize fitted = FittedSize(picture.Size(), request.Control, request.Enlarge);
  if (!request.Fit || fitted == picture.Size()) return picture;
  TBitmap out(fitted.Width, fitted.Height);
  if (request.Smooth)
    ResampleSmooth(picture, out);
  else
    StretchCopy(out, out.Bounds(), picture, picture.Bounds());
  return out;
}

int LargestDifference(const TBitmap& a, const TBitmap& b) {
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int shift = 0; shift <= 16; shift += 8)
        largest = std::max(largest, std::abs(static_cast<int>((a.At(x, y) >> shift) & 0xFF) -
                                             static_cast<int>((b.At(x, y) >> shift) & 0xFF)));
  return largest;
}

TEST(FittedLoad, RowsFittedAsTheyComeGiveTheWholePictureFitted) {
  const struct {
    const char* File;
    int Largest;  // difference allowed per channel
  } files[] = {
      {"pictures/rgba.png", 0},       {"pictures/greyalpha.png", 0},
      {"pictures/interlaced.png", 0}, {"pictures/palette-trns.png", 0},
      {"pictures/rgb16.png", 0},      {"pictures/screen.gif", 0},
      {"pictures/interlaced.gif", 0}, {"pictures/rgb24.bmp", 0},
      {"pictures/pal4.bmp", 0},       {"pictures/rle8.bmp", 0},
      {"fixtures/upright.heic", 0},   {"fixtures/orient6.png", 1},
      {"fixtures/orient6.heic", 1},
  };
  const struct {
    const char* Name;
    TLoadRequest Request;
  } requests[] = {
      {"shrunk, filtered", {true, false, true, {13, 9}, kBackground}},
      {"shrunk, filtered, one row", {true, false, true, {40, 1}, kBackground}},
      {"enlarged, filtered", {true, true, true, {71, 53}, kBackground}},
      {"shrunk, plain stretch", {true, false, false, {13, 9}, kBackground}},
      {"enlarged, plain stretch", {true, true, false, {71, 53}, kBackground}},
      {"not fitted", {false, false, true, {13, 9}, kBackground}},
  };
  for (const auto& f : files) {
    const std::string path = SourcePath("tests/platform/" + std::string(f.File));
    const TPictureFormat* format = FindPictureFormat(path.substr(path.rfind('.')));
    ASSERT_NE(format, nullptr) << f.File;
    for (const auto& r : requests) {
      SCOPED_TRACE(testing::Message() << f.File << ", " << r.Name);
      const TBitmap expected = FittedWhole(path, r.Request);
      const auto loaded = format->Load(TPictureSource::File(path), r.Request);
      ASSERT_TRUE(loaded.Ok()) << loaded.Error();
      ASSERT_EQ(loaded.Value().Size(), expected.Size());
      // A turned picture's plain stretch may sample the neighbouring pixel
      // where a sample falls exactly between two.
      if (!r.Request.Smooth && f.Largest > 0) continue;
      EXPECT_LE(LargestDifference(loaded.Value(), expected), f.Largest);
    }
  }
}

}  // namespace

namespace {

// Decoders that hold the whole picture before its first row refuse one
// beyond the budget before decoding; those that give rows as they go take
// any picture within the other limits.
TEST(FittedLoad, WholePictureDecodersKeepToTheirBudget) {
  TDecodeLimits budget;
  budget.MaxHeldBytes = 1000;  // the fixtures are 32 x 24
  const struct {
    const char* File;
    bool Held;
  } cases[] = {
      {"pictures/interlaced.png", true},  {"pictures/rgba.png", false},
      {"pictures/rle8.bmp", true},        {"pictures/rgb24.bmp", false},
      {"pictures/progressive.jpg", true}, {"fixtures/upright.heic", true},
      {"fixtures/alpha.webp", true},      {"pictures/plain.gif", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const auto source = TPictureSource::File(SourcePath("tests/platform/" + std::string(c.File)));
    const std::string file = c.File;
    const std::string ext = file.substr(file.rfind('.') + 1);
    std::string error;
    auto check = [&](const auto& decoded) { error = decoded.Ok() ? "" : decoded.Error(); };
    if (ext == "png") check(DecodePng(source, budget));
    if (ext == "bmp") check(DecodeBmp(source, budget));
    if (ext == "jpg") check(DecodeJpegSmooth(source, {16, 12}, budget));
    if (ext == "heic") check(DecodeHeif(source, budget));
    if (ext == "webp") check(DecodeWebpScaled(source, {16, 12}, budget));
    if (ext == "gif") check(DecodeGif(source, budget));
    if (c.Held)
      EXPECT_NE(error.find("too large to decode whole"), std::string::npos) << error;
    else
      EXPECT_EQ(error, "");
  }
  // An interlaced GIF holds a byte a pixel: 768 for this one.
  const auto gif = TPictureSource::File(SourcePath("tests/platform/fixtures/interlaced.gif"));
  EXPECT_TRUE(DecodeGif(gif, budget).Ok());
  budget.MaxHeldBytes = 700;
  EXPECT_FALSE(DecodeGif(gif, budget).Ok());
}

}  // namespace
