// The picture readers of every platform against the same files: each file
// in tests/platform/pictures has beside it the pixels the Linux readers
// decode from it (a PAM file, RGB_ALPHA). The Windows readers must give the
// same pixels; JPEG within a small difference, since codecs may round their
// transforms differently. With VS_UPDATE_GOLDEN set, the Linux build writes
// the PAM files instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "common/SourceTree.h"
#include "platform/PictureDecoder.h"

namespace {

// rdJpeg with a target is the scaled (stretched) decode; rdJpegSmooth the
// filtered one; rdJpegCovering the reduced decode that covers the target.
enum TReader { rdJpeg, rdJpegSmooth, rdJpegCovering, rdGif, rdPng, rdBmp, rdIco };

// How far a decode may be from the Linux pixels: the largest difference in
// any channel, and the mean difference over all channels.
struct TTolerance {
  int Largest;
  double Mean;
};
constexpr TTolerance kExact{0, 0.0};
// JPEG codecs agree on the coefficients but may differ in the inverse
// transform's rounding and in chroma upsampling.
constexpr TTolerance kJpeg{12, 1.0};
// A reduced decode (DCT scaling, or a scaler where a codec has none) before
// the same nearest-neighbour stretch.
constexpr TTolerance kJpegScaled{24, 6.0};

struct TCase {
  const char* File;
  TReader Reader;
  TTolerance Tolerance;
  TSize Target{};  // a JPEG's scaled decode to this size, if given
};

const TCase kCases[] = {
    {"rgb.png", rdPng, kExact},
    {"rgba.png", rdPng, kExact},
    {"palette-trns.png", rdPng, kExact},
    {"grey.png", rdPng, kExact},
    {"greyalpha.png", rdPng, kExact},
    {"rgb16.png", rdPng, kExact},
    {"interlaced.png", rdPng, kExact},
    {"plain.gif", rdGif, kExact},
    {"interlaced.gif", rdGif, kExact},
    // The first of two frames, smaller than the screen and off its corner,
    // with a transparent colour.
    {"screen.gif", rdGif, kExact},
    {"rgb24.bmp", rdBmp, kExact},
    {"pal4.bmp", rdBmp, kExact},
    {"rle8.bmp", rdBmp, kExact},
    {"alpha.ico", rdIco, kExact},
    {"png-entry.ico", rdIco, kExact},  // a PNG inside the icon
    {"photo420.jpg", rdJpeg, kJpeg},
    {"photo444.jpg", rdJpeg, kJpeg},
    {"grey.jpg", rdJpeg, kJpeg},
    {"progressive.jpg", rdJpeg, kJpeg},
    {"cmyk.jpg", rdJpeg, kJpeg},
    {"photobig.jpg", rdJpeg, kJpegScaled, {40, 30}},
    {"photobig.jpg", rdJpeg, kJpegScaled, {57, 41}},
    {"photobig.jpg", rdJpeg, kJpeg, {160, 120}},
    {"photobig.jpg", rdJpeg, kJpeg, {203, 151}},
    {"photobig.jpg", rdJpegSmooth, kJpegScaled, {40, 30}},
    {"photobig.jpg", rdJpegSmooth, kJpegScaled, {57, 41}},
    {"photobig.jpg", rdJpegCovering, kJpegScaled, {57, 41}},
};

std::string PicturePath(const std::string& name) {
  return SourcePath("tests/platform/pictures/" + name);
}

std::string GoldenName(const TCase& c) {
  std::string name = c.File;
  if (c.Reader == rdJpegSmooth) name += ".smooth";
  if (c.Reader == rdJpegCovering) name += ".covering";
  if (c.Target.Width > 0)
    name += "." + std::to_string(c.Target.Width) + "x" + std::to_string(c.Target.Height);
  return name + ".pam";
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TDecoded<TPicture> AsPicture(TDecoded<TBitmap> bitmap) {
  if (!bitmap.Ok()) return TDecoded<TPicture>::Fail(bitmap.Error());
  return TPicture{std::move(bitmap.Value()), {}};
}

TDecoded<TPicture> Decode(const TCase& c, const TPictureSource& source) {
  switch (c.Reader) {
    case rdJpeg:
      return AsPicture(c.Target.Width > 0 ? DecodeJpegScaled(source, c.Target)
                                          : DecodeJpeg(source));
    case rdJpegSmooth:
      return AsPicture(DecodeJpegSmooth(source, c.Target));
    case rdJpegCovering:
      return AsPicture(DecodeJpegCovering(source, c.Target));
    case rdGif:
      return AsPicture(DecodeGif(source));
    case rdPng:
      return DecodePng(source);
    case rdBmp:
      return AsPicture(DecodeBmp(source));
    case rdIco:
      return DecodeIco(source);
  }
  return TDecoded<TPicture>::Fail("no reader");
}

TDecoded<TSize> ReadSize(TReader reader, const TPictureSource& source) {
  switch (reader) {
    case rdJpeg:
    case rdJpegSmooth:
    case rdJpegCovering:
      return ReadJpegSize(source);
    case rdGif:
      return ReadGifSize(source);
    case rdPng:
      return ReadPngSize(source);
    case rdBmp:
      return ReadBmpSize(source);
    case rdIco:
      return ReadIcoSize(source);
  }
  return TDecoded<TSize>::Fail("no reader");
}

// RGBA bytes, alpha 255 where the picture has none.
std::vector<uint8_t> Rgba(const TPicture& p) {
  const size_t n = static_cast<size_t>(p.Bitmap.Width()) * p.Bitmap.Height();
  std::vector<uint8_t> out(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const TPixel v = p.Bitmap.Data()[i];
    out[4 * i] = static_cast<uint8_t>(v >> 16);
    out[4 * i + 1] = static_cast<uint8_t>(v >> 8);
    out[4 * i + 2] = static_cast<uint8_t>(v);
    out[4 * i + 3] = p.Alpha.empty() ? 255 : p.Alpha[i];
  }
  return out;
}

struct TGolden {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;
};

void WriteGolden(const std::string& path, const TPicture& p) {
  std::ofstream out(path, std::ios::binary);
  out << "P7\nWIDTH " << p.Bitmap.Width() << "\nHEIGHT " << p.Bitmap.Height()
      << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  const std::vector<uint8_t> bytes = Rgba(p);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool ReadGolden(const std::string& path, TGolden& golden) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  const size_t end = text.find("ENDHDR\n");
  if (end == std::string::npos) return false;
  std::istringstream header(text.substr(0, end));
  std::string key;
  int depth = 0;
  while (header >> key) {
    if (key == "WIDTH") header >> golden.Width;
    if (key == "HEIGHT") header >> golden.Height;
    if (key == "DEPTH") header >> depth;
  }
  golden.Rgba.assign(bytes.begin() + static_cast<ptrdiff_t>(end + 7), bytes.end());
  return depth == 4 && golden.Rgba.size() == static_cast<size_t>(golden.Width) * golden.Height * 4;
}

TEST(PictureGolden, EveryReaderGivesTheLinuxPixels) {
  const bool update = std::getenv("VS_UPDATE_GOLDEN") != nullptr;
  for (const TCase& c : kCases) {
    const std::string golden = GoldenName(c);
    SCOPED_TRACE(golden);
    const std::string path = PicturePath(c.File);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty()) << path;
    TDecoded<TPicture> fromFile = Decode(c, TPictureSource::File(path));
    ASSERT_TRUE(fromFile.Ok()) << fromFile.Error();
    const TPicture& picture = fromFile.Value();
    if (update) {
      WriteGolden(PicturePath(golden), picture);
      continue;
    }
    // The header read agrees with the decode (a scaled decode: the full size).
    const TDecoded<TSize> size = ReadSize(c.Reader, TPictureSource::File(path));
    ASSERT_TRUE(size.Ok()) << size.Error();
    if (c.Target.Width == 0) {
      EXPECT_EQ(size.Value(), (TSize{picture.Bitmap.Width(), picture.Bitmap.Height()}));
    }
    // From memory the same pixels come out as from the file.
    TDecoded<TPicture> fromMemory = Decode(c, TPictureSource::Memory(bytes));
    ASSERT_TRUE(fromMemory.Ok()) << fromMemory.Error();
    EXPECT_EQ(fromMemory.Value().Bitmap, picture.Bitmap);
    EXPECT_EQ(fromMemory.Value().Alpha, picture.Alpha);

    TGolden expected;
    ASSERT_TRUE(ReadGolden(PicturePath(golden), expected));
    ASSERT_EQ(picture.Bitmap.Width(), expected.Width);
    ASSERT_EQ(picture.Bitmap.Height(), expected.Height);
    const std::vector<uint8_t> actual = Rgba(picture);
    int largest = 0;
    int64_t sum = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
      const int d = std::abs(actual[i] - expected.Rgba[i]);
      largest = std::max(largest, d);
      sum += d;
    }
    const double mean = static_cast<double>(sum) / static_cast<double>(actual.size());
    std::printf("%-34s largest difference %3d, mean %.3f\n", golden.c_str(), largest, mean);
    EXPECT_LE(largest, c.Tolerance.Largest);
    EXPECT_LE(mean, c.Tolerance.Mean);
  }
}

// The EXIF orientation of the photo fixtures (stored turned, with the value
// that shows them upright), and 1 for files that have none.
TEST(PictureGolden, ExifOrientation) {
  struct TOrientationCase {
    const char* Path;  // under tests/platform
    int Orientation;
  };
  const TOrientationCase cases[] = {
      {"fixtures/orient1.jpg", 1},
      {"fixtures/orient2.jpg", 2},
      {"fixtures/orient3.jpg", 3},
      {"fixtures/orient4.jpg", 4},
      {"fixtures/orient5.jpg", 5},
      {"fixtures/orient6.jpg", 6},
      {"fixtures/orient7.jpg", 7},
      {"fixtures/orient8.jpg", 8},
      {"fixtures/orient6.png", 6},
      {"fixtures/orient6.webp", 6},
      {"fixtures/orient8-lossless.webp", 8},
      {"fixtures/upright.png", 1},
      {"pictures/photo420.jpg", 1},
      {"pictures/plain.gif", 1},
      {"pictures/rgb24.bmp", 1},
      {"pictures/missing.jpg", 1},
  };
  for (const TOrientationCase& c : cases) {
    SCOPED_TRACE(c.Path);
    const std::string path = SourcePath(std::string("tests/platform/") + c.Path);
    EXPECT_EQ(ReadExifOrientation(TPictureSource::File(path)), c.Orientation);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    if (!bytes.empty()) {
      EXPECT_EQ(ReadExifOrientation(TPictureSource::Memory(bytes)), c.Orientation);
    }
  }
}

// A name outside ASCII (and outside any one ANSI code page) opens with every
// reader: UTF-8 names reach the system as wide names on Windows.
TEST(PictureGolden, NamesOutsideAsciiOpen) {
  const struct {
    const char* File;
    TReader Reader;
  } cases[] = {{"photo420.jpg", rdJpeg},
               {"plain.gif", rdGif},
               {"rgb.png", rdPng},
               {"rgb24.bmp", rdBmp},
               {"alpha.ico", rdIco}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::filesystem::path copy = std::filesystem::temp_directory_path() /
                                       (u8"vs_\u00DCbersicht_\u20AC_\u0416_" +
                                        std::u8string(c.File, c.File + std::strlen(c.File)));
    const std::string original = PicturePath(c.File);
    std::filesystem::copy_file(std::u8string(original.begin(), original.end()), copy,
                               std::filesystem::copy_options::overwrite_existing);
    const std::u8string name = copy.u8string();
    const TPictureSource source = TPictureSource::File(std::string(name.begin(), name.end()));
    const TDecoded<TSize> size = ReadSize(c.Reader, source);
    EXPECT_TRUE(size.Ok()) << size.Error();
    const TDecoded<TPicture> picture = Decode({c.File, c.Reader, kExact}, source);
    EXPECT_TRUE(picture.Ok()) << picture.Error();
    std::filesystem::remove(copy);
  }
}

// What the tool writes reads back the same, and a bad path fails with it named.
TEST(PictureGolden, PngFilesWriteAndReadBack) {
  struct TSizeCase {
    int Width, Height;
  };
  for (const TSizeCase c : {TSizeCase{1, 1}, TSizeCase{37, 5}, TSizeCase{64, 48}}) {
    SCOPED_TRACE(c.Width);
    const TBitmap bitmap = PatternBitmap(c.Width, c.Height);
    const std::string path = TempPath("golden_roundtrip.png");
    ASSERT_EQ(WritePngFile(path, bitmap), "");
    const TDecoded<TBitmap> back = ReadPngFile(path);
    std::remove(path.c_str());
    ASSERT_TRUE(back.Ok()) << back.Error();
    EXPECT_EQ(back.Value(), bitmap);
  }
  const std::string bad = PicturePath("no/such/folder/out.png");
  const std::string error = WritePngFile(bad, PatternBitmap(4, 4));
  EXPECT_NE(error.find(bad), std::string::npos) << error;
  EXPECT_NE(WritePngFile(TempPath("empty.png"), TBitmap()), "");
}

// Input a reader cannot take fails with a message on every platform: another
// format's file, garbage, a cut header, a picture over the limits.
TEST(PictureGolden, BadInputFails) {
  struct TBad {
    const char* Name;
    TReader Reader;
    const char* File;  // null: `Bytes`
    std::vector<uint8_t> Bytes;
    TDecodeLimits Limits;
  };
  const std::vector<uint8_t> garbage(64, 0x5A);
  const std::vector<uint8_t> png = ReadBytes(PicturePath("rgb.png"));
  const std::vector<uint8_t> jpeg = ReadBytes(PicturePath("photo420.jpg"));
  TDecodeLimits small;
  small.MaxSide = 16;
  const TBad cases[] = {
      {"a PNG to the JPEG reader", rdJpeg, "rgb.png", {}, {}},
      {"a JPEG to the PNG reader", rdPng, "photo420.jpg", {}, {}},
      {"a PNG to the GIF reader", rdGif, "rgb.png", {}, {}},
      {"a GIF to the PNG reader", rdPng, "plain.gif", {}, {}},
      {"garbage JPEG", rdJpeg, nullptr, garbage, {}},
      {"garbage GIF", rdGif, nullptr, garbage, {}},
      {"garbage PNG", rdPng, nullptr, garbage, {}},
      {"cut PNG header", rdPng, nullptr, {png.begin(), png.begin() + 20}, {}},
      {"cut JPEG header", rdJpeg, nullptr, {jpeg.begin(), jpeg.begin() + 20}, {}},
      {"empty JPEG", rdJpeg, nullptr, {}, {}},
      {"JPEG over the limits", rdJpeg, "photo420.jpg", {}, small},
      {"PNG over the limits", rdPng, "rgb.png", {}, small},
      {"GIF screen over the limits", rdGif, "screen.gif", {}, small},
  };
  for (const TBad& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = c.File ? PicturePath(c.File) : std::string();
    const TPictureSource source =
        c.File ? TPictureSource::File(path) : TPictureSource::Memory(c.Bytes);
    TDecoded<TPicture> picture = TDecoded<TPicture>::Fail("");
    switch (c.Reader) {
      case rdJpeg:
        picture = AsPicture(DecodeJpeg(source, c.Limits));
        break;
      case rdGif:
        picture = AsPicture(DecodeGif(source, c.Limits));
        break;
      case rdPng:
        picture = DecodePng(source, c.Limits);
        break;
      default:
        break;
    }
    ASSERT_FALSE(picture.Ok());
    EXPECT_FALSE(picture.Error().empty());
  }
  // A file that is not there.
  EXPECT_FALSE(DecodeJpeg(TPictureSource::File(PicturePath("missing.jpg"))).Ok());
  EXPECT_FALSE(ReadPngSize(TPictureSource::File(PicturePath("missing.png"))).Ok());
}

}  // namespace
