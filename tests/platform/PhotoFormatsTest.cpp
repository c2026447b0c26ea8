// Pictures as other software writes them: JPEG colour spaces and codings,
// PNG depths and layouts, interlaced GIF, WebP and HEIF, and the EXIF
// orientation of JPEG, PNG and WebP files. The fixtures (tests/platform/
// fixtures, see its README) show four coloured quarters.
#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "common/SourceTree.h"
#include "platform/PictureDecoder.h"
#include "raster/Resample.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
  return SourcePath("tests/platform/fixtures/" + name);
}

// Returns an empty vector when the file cannot be opened, which BadInputFails guards against
// before building its cases.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(Fixture(name).c_str(), "rb")) {
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return bytes;
}

constexpr TPixel Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;

// Alpha defaults to 255, so samples from opaque pictures need not name it.
struct TSample {
  int X, Y;
  TPixel Colour;
  int Alpha = 255;
};

// The quarters' centres of the 32 x 24 picture.
const std::vector<TSample> kQuarters = {
    {8, 6, Red}, {24, 6, Green}, {8, 18, Blue}, {24, 18, White}};

// Unlike the JPEG tests' check, the top byte is not compared.
bool Near(TPixel a, TPixel b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  return true;
}

// A decoded bitmap gets an empty alpha, which stands for opaque, and a failure keeps its message.
TDecoded<TPicture> AsPicture(TDecoded<TBitmap> d) {
  if (!d.Ok()) return TDecoded<TPicture>::Fail(d.Error());
  return TPicture{std::move(d.Value()), {}};
}

using TDecodeFn = std::function<TDecoded<TPicture>(const TPictureSource&)>;
// Each decoder is wrapped to one signature so that the table below can hold any of them.
const TDecodeFn Jpeg = [](const TPictureSource& s) { return AsPicture(DecodeJpeg(s)); };
const TDecodeFn Gif = [](const TPictureSource& s) { return AsPicture(DecodeGif(s)); };
const TDecodeFn Png = [](const TPictureSource& s) { return DecodePng(s); };
const TDecodeFn Webp = [](const TPictureSource& s) { return DecodeWebp(s); };
const TDecodeFn Heif = [](const TPictureSource& s) { return DecodeHeif(s); };

// A YCCK JPEG as Adobe software writes it: inverted CMYK, colour-converted
// to YCCK, with the Adobe marker. ImageMagick writes only plain CMYK.
std::vector<uint8_t> YcckJpeg() {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = 32;
  c.image_height = 24;
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  // Makes libjpeg convert the CMYK rows given to it into YCCK as it codes them.
  jpeg_set_colorspace(&c, JCS_YCCK);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(32 * 4);
  while (c.next_scanline < 24) {
    for (int x = 0; x < 32; ++x) {
      // The top 12 rows hold the red and green quarters, the bottom 12 rows blue and white, each
      // split at x = 16.
      const TPixel p = c.next_scanline < 12 ? (x < 16 ? Red : Green) : (x < 16 ? Blue : White);
      // Ink from colour with all black in K, stored inverted (255 = no ink).
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // All black goes into K: k = 255 - max(r, g, b), and each ink is scaled by what is left.
      const int k = 255 - std::max({r, g, b});
      const int scale = 255 - k;
      // scale is 0 only for black, which would divide by zero. Red works out as k = 0, inks 0,
      // 255, 255, stored inverted as 255, 0, 0, 255.
      auto ink = [&](int v) { return scale == 0 ? 0 : (scale - v) * 255 / scale; };
      row[4 * x] = static_cast<uint8_t>(255 - ink(r));
      row[4 * x + 1] = static_cast<uint8_t>(255 - ink(g));
      row[4 * x + 2] = static_cast<uint8_t>(255 - ink(b));
      // K is stored inverted too, so 255 means no black ink.
      row[4 * x + 3] = static_cast<uint8_t>(255 - k);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

TEST(PhotoFormats, FixturesDecodeWithTheirColours) {
  // A grey picture with alpha: the top-right sample is half transparent.
  const std::vector<TSample> greyAlpha = {
      {4, 4, 0xD2D2D2, 255}, {28, 4, 0xD2D2D2, 128}, {4, 20, 0x212121, 255}};
  const std::vector<TSample> webpAlpha = {{8, 6, Red, 255}, {24, 18, White, 127}};
  // Orientation 6 stores the picture turned a quarter anticlockwise.
  const std::vector<TSample> storedTurned = {
      {6, 8, Green}, {18, 8, White}, {6, 24, Red}, {18, 24, Blue}};
  const std::vector<uint8_t> ycck = YcckJpeg();
  const struct {
    const char* Name;
    TPictureSource Source;
    TDecodeFn Decode;
    int W, H;
    std::vector<TSample> Samples;
    int Tolerance;
  } cases[] = {
      {"CMYK JPEG, Adobe", TPictureSource::File(Fixture("cmyk.jpg")), Jpeg, 32, 24, kQuarters, 12},
      {"YCCK JPEG, Adobe", TPictureSource::Memory(ycck), Jpeg, 32, 24, kQuarters, 12},
      {"progressive JPEG", TPictureSource::File(Fixture("progressive.jpg")), Jpeg, 32, 24,
       kQuarters, 12},
      {"arithmetic JPEG", TPictureSource::File(Fixture("arithmetic.jpg")), Jpeg, 32, 24, kQuarters,
       12},
      {"16-bit PNG", TPictureSource::File(Fixture("rgb16.png")), Png, 32, 24, kQuarters, 0},
      {"palette PNG", TPictureSource::File(Fixture("palette.png")), Png, 32, 24, kQuarters, 0},
      {"interlaced PNG", TPictureSource::File(Fixture("interlaced.png")), Png, 32, 24, kQuarters,
       0},
      {"grey and alpha PNG", TPictureSource::File(Fixture("greyalpha.png")), Png, 32, 24, greyAlpha,
       0},
      {"interlaced GIF", TPictureSource::File(Fixture("interlaced.gif")), Gif, 32, 24, kQuarters,
       0},
      {"lossless WebP with alpha", TPictureSource::File(Fixture("alpha.webp")), Webp, 32, 24,
       webpAlpha, 0},
      {"lossy WebP, as stored", TPictureSource::File(Fixture("orient6.webp")), Webp, 24, 32,
       storedTurned, 12},
      {"HEIC", TPictureSource::File(Fixture("upright.heic")), Heif, 32, 24, kQuarters, 16},
  };
  // Sizes are checked before sampling so that the sample positions stay inside the bitmap.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto decoded = c.Decode(c.Source);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    const TPicture& p = decoded.Value();
    ASSERT_EQ(p.Bitmap.Width(), c.W);
    ASSERT_EQ(p.Bitmap.Height(), c.H);
    for (const TSample& s : c.Samples) {
      const TPixel got = p.Bitmap.At(s.X, s.Y);
      EXPECT_TRUE(Near(got, s.Colour, c.Tolerance))
          << "at " << s.X << "," << s.Y << ": " << std::hex << got << " for " << s.Colour;
      // Alpha is indexed row by row with the case's width; an empty alpha counts as 255.
      const int alpha = p.Alpha.empty() ? 255 : p.Alpha[static_cast<size_t>(s.Y) * c.W + s.X];
      // Within 1 to allow for rounding in alpha.
      EXPECT_NEAR(alpha, s.Alpha, 1) << "at " << s.X << "," << s.Y;
    }
  }
}

TEST(PhotoFormats, HeaderSizes) {
  const struct {
    const char* File;
    std::function<TDecoded<TSize>(const TPictureSource&)> Read;
    TSize Size;
  } cases[] = {
      {"alpha.webp", ReadWebpSize, {32, 24}},
      {"orient6.webp", ReadWebpSize, {24, 32}},
      {"orient8-lossless.webp", ReadWebpSize, {24, 32}},
      {"upright.heic", ReadHeifSize, {32, 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const auto size = c.Read(TPictureSource::File(Fixture(c.File)));
    ASSERT_TRUE(size.Ok()) << size.Error();
    EXPECT_EQ(size.Value(), c.Size);
  }
}

TEST(PhotoFormats, ExifOrientation) {
  const std::vector<uint8_t> garbage = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xE1, 0xFF};
  const struct {
    std::string File;
    int Orientation;
  } cases[] = {
      {"orient1.jpg", 1},  {"orient2.jpg", 2},  {"orient3.jpg", 3},           {"orient4.jpg", 4},
      {"orient5.jpg", 5},  {"orient6.jpg", 6},  {"orient7.jpg", 7},           {"orient8.jpg", 8},
      {"orient6.png", 6},  {"orient6.webp", 6}, {"orient8-lossless.webp", 8}, {"upright.png", 1},
      {"cmyk.jpg", 1},     {"alpha.webp", 1},   {"interlaced.gif", 1},        {"orient6.heic", 6},
      {"upright.heic", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    // The same orientation is expected from a file path and from the same bytes in memory.
    EXPECT_EQ(ReadExifOrientation(TPictureSource::File(Fixture(c.File))), c.Orientation);
    // From memory the same.
    const std::vector<uint8_t> bytes = ReadFixture(c.File);
    EXPECT_EQ(ReadExifOrientation(TPictureSource::Memory(bytes)), c.Orientation);
  }
  // A cut or garbled header and a missing file both give 1, the upright orientation.
  EXPECT_EQ(ReadExifOrientation(TPictureSource::Memory(garbage)), 1);
  EXPECT_EQ(ReadExifOrientation(TPictureSource::File("/nonexistent/a.jpg")), 1);
}

// The new decoders on bad input: empty, garbage, cut, and a header claiming
// more than the limits allow.
TEST(PhotoFormats, BadInputFails) {
  const std::vector<uint8_t> webp = ReadFixture("orient6.webp");
  const std::vector<uint8_t> heic = ReadFixture("upright.heic");
  ASSERT_FALSE(webp.empty());
  ASSERT_FALSE(heic.empty());
  const std::vector<uint8_t> garbage(300, 0x5A);
  // Limits small enough that the WebP and HEIC fixtures exceed them; every other case uses default
  // limits.
  const TDecodeLimits small{16, 256};
  using TCheck = std::function<bool(const TPictureSource&, const TDecodeLimits&)>;
  const TCheck WebpWithin = [](const auto& s, const auto& l) { return DecodeWebp(s, l).Ok(); };
  const TCheck HeifWithin = [](const auto& s, const auto& l) { return DecodeHeif(s, l).Ok(); };
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TCheck Decodes;
    TDecodeLimits Limits;
  } cases[] = {
      {"WebP empty", {}, WebpWithin, {}},
      {"WebP garbage", garbage, WebpWithin, {}},
      {"WebP cut",
       std::vector<uint8_t>(webp.begin(), webp.begin() + webp.size() / 2),
       WebpWithin,
       {}},
      {"WebP header only", std::vector<uint8_t>(webp.begin(), webp.begin() + 30), WebpWithin, {}},
      {"WebP beyond the limits", webp, WebpWithin, small},
      {"HEIC empty", {}, HeifWithin, {}},
      {"HEIC garbage", garbage, HeifWithin, {}},
      {"HEIC cut",
       std::vector<uint8_t>(heic.begin(), heic.begin() + heic.size() / 2),
       HeifWithin,
       {}},
      {"HEIC beyond the limits", heic, HeifWithin, small},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case must fail, whether on its bytes or on its limits.
    EXPECT_FALSE(c.Decodes(TPictureSource::Memory(c.Bytes), c.Limits));
  }
}

}  // namespace

namespace {

// The smooth JPEG decode filters each row as it comes; it gives exactly
// what filtering the reduced picture as a whole gives (where the smallest
// scale that covers is 3/8, the smooth decode may take 4/8).
TEST(PhotoFormats, SmoothJpegDecodeEqualsFilteringTheReducedPicture) {
  const struct {
    const char* File;
    TSize Target;
  } cases[] = {
      {"cmyk.jpg", {16, 12}},  {"cmyk.jpg", {5, 9}},         {"progressive.jpg", {31, 23}},
      {"orient6.jpg", {3, 4}}, {"arithmetic.jpg", {32, 24}}, {"progressive.jpg", {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.File << " " << c.Target.Width << "x" << c.Target.Height);
    const auto source = TPictureSource::File(Fixture(c.File));
    const auto smooth = DecodeJpegSmooth(source, c.Target);
    ASSERT_TRUE(smooth.Ok()) << smooth.Error();
    auto reduced = DecodeJpegCovering(source, c.Target);
    ASSERT_TRUE(reduced.Ok()) << reduced.Error();
    const TSize full = ReadJpegSize(source).Value();
    // scaled(n) is libjpeg's n/8 size rounded up: 32 x 24 at 3/8 is (96 + 7) / 8 = 12 by (72 + 7)
    // / 8 = 9.
    auto scaled = [&](int n) { return TSize{(full.Width * n + 7) / 8, (full.Height * n + 7) / 8}; };
    TBitmap expected(c.Target.Width, c.Target.Height);
    ResampleSmooth(reduced.Value(), expected);
    // For cmyk.jpg at 16 x 12, the 12 x 9 of 3/8 does not cover the target, so the covering decode
    // returns 4/8 = 16 x 12. Only when the result differs and the reduced picture was at 3/8 is it
    // redone at 4/8 and filtered again.
    if (smooth.Value() != expected && reduced.Value().Size() == scaled(3)) {
      reduced = DecodeJpegCovering(source, scaled(4));
      ASSERT_TRUE(reduced.Ok()) << reduced.Error();
      ResampleSmooth(reduced.Value(), expected);
    }
    EXPECT_EQ(smooth.Value(), expected);
  }
}

}  // namespace
