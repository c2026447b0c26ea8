/*
 * Tests the PNG reader and writer against libpng itself. EncodePng builds fixture files in memory
 * through libpng's write API, with AppendBytes as the output sink, and DecodePng reads them back
 * through a memory source. Other tests round-trip bitmaps through WritePngFile and ReadPngFile in
 * temporary files, where each test removes its file after reading it. The rest damage checksums or
 * the header, or cut files short, to check both failure and partial decoding. FlattenPicture is
 * checked for blending alpha onto a background colour.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "platform/PictureDecoder.h"

namespace {

// libpng's write callback: png_get_io_ptr gives back the vector passed to png_set_write_fn, so the
// bytes of each chunk are appended in the order libpng emits them.
void AppendBytes(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

struct TPngSpec {
  int Width;
  int Height;
  int ColorType;
  int BitDepth;
  // EncodePng takes the stride as Rows.size() / Height, so every row must have the same byte
  // length. Sub-byte pixels are packed, e.g. two 1-bit grey pixels fit in one byte.
  std::vector<uint8_t> Rows;  // packed rows as PNG stores them
  std::vector<png_color> Palette = {};
  std::vector<uint8_t> Transparency = {};  // tRNS for palette entries
};

std::vector<uint8_t> EncodePng(const TPngSpec& s) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // On any error libpng longjmps back here; the structs are freed and an empty vector is returned,
  // after the test has been marked failed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "fixture encoding failed";
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, s.Width, s.Height, s.BitDepth, s.ColorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s.Palette.empty())
    png_set_PLTE(png, info, s.Palette.data(), static_cast<int>(s.Palette.size()));
  if (!s.Transparency.empty())
    png_set_tRNS(png, info, s.Transparency.data(), static_cast<int>(s.Transparency.size()),
                 nullptr);
  png_write_info(png, info);
  // For rgb8 at 2x1, Rows holds 6 bytes, so the stride is 6.
  const size_t stride = s.Rows.size() / s.Height;
  for (int y = 0; y < s.Height; ++y)
    png_write_row(png, const_cast<png_bytep>(s.Rows.data() + y * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngCodec, WriteThenReadGivesTheSamePixels) {
  const TBitmap bitmap = PatternBitmap(10, 7);
  const std::string path = TempPath("roundtrip.png");
  ASSERT_EQ(WritePngFile(path, bitmap), "");
  const auto size = ReadPngSize(TPictureSource::File(path));
  ASSERT_TRUE(size.Ok()) << size.Error();
  EXPECT_EQ(size.Value(), (TSize{10, 7}));
  const auto read = ReadPngFile(path);
  ASSERT_TRUE(read.Ok()) << read.Error();
  EXPECT_EQ(read.Value(), bitmap);
  std::filesystem::remove(path);
}

// Our writer predicts each byte from its left, upper and upper-left
// neighbours: single rows and columns, odd widths and the extreme values
// (where the prediction wraps) must read back exactly through libpng.
TEST(PngCodec, WriterKeepsEveryPixelAtEdgesAndExtremes) {
  struct TCase {
    int Width, Height;
  };
  // Widths of 1 and heights of 1 leave the left or upper neighbours absent; 33 and 257 are odd
  // widths.
  const TCase cases[] = {{1, 1}, {1, 9}, {9, 1}, {33, 5}, {257, 3}};
  // A fixed seed makes each run draw the same pixels.
  std::mt19937 random(5);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    TBitmap bitmap(c.Width, c.Height);
    constexpr TPixel extremes[] = {0x000000, 0xFFFFFF, 0xFF00FF, 0x00FF00};
    for (int y = 0; y < c.Height; ++y) {
      for (int x = 0; x < c.Width; ++x) {
        // Every third diagonal gets an extreme colour, so extremes sit next to random values both
        // along a row and between rows.
        bitmap.At(x, y) = (x + y) % 3 == 0 ? extremes[random() % 4] : (random() & 0xFFFFFF);
      }
    }
    const std::string path = TempPath("edges.png");
    ASSERT_EQ(WritePngFile(path, bitmap), "");
    const auto read = ReadPngFile(path);
    ASSERT_TRUE(read.Ok()) << read.Error();
    EXPECT_EQ(read.Value(), bitmap);
    std::filesystem::remove(path);
  }
}

TEST(PngCodec, WriteFailsOnEmptyBitmapAndBadPath) {
  EXPECT_NE(WritePngFile(TempPath("empty.png"), TBitmap()), "");
  EXPECT_NE(WritePngFile("/nonexistent-dir/x.png", TBitmap(2, 2)), "");
}

TEST(PngCodec, DecodesEveryColourTypeToEightBitColour) {
  struct TCase {
    const char* Name;
    TPngSpec Format;
    std::vector<TPixel> Pixels;
    std::vector<uint8_t> Alpha = {};  // empty: opaque
  };
  // Expected values traced: gray1 0x40 is bits 0,1, giving black then white. gray16 and rgb16 keep
  // the high byte of each sample, e.g. 0xABCD becomes 0xAB. palette2 0x24 packs indices 0, 2, 1.
  // In palette+trns only entry 0 has a tRNS value, so entry 1 comes out as 255.
  const std::vector<TCase> cases = {
      {"gray1", {2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x40}}, {0x000000, 0xFFFFFF}, {}},
      {"gray8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x10, 0xF0}}, {0x101010, 0xF0F0F0}, {}},
      {"gray16", {1, 1, PNG_COLOR_TYPE_GRAY, 16, {0xAB, 0xCD}}, {0xABABAB}, {}},
      {"rgb8", {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}}, {0x010203, 0x040506}, {}},
      {"rgb16", {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0, 0x34, 0, 0x56, 0}}, {0x123456}, {}},
      {"gray+alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x80, 0x40}}, {0x808080}, {0x40}},
      {"rgba",
       {2, 1, PNG_COLOR_TYPE_RGBA, 8, {9, 8, 7, 255, 1, 2, 3, 0}},
       {0x090807, 0x010203},
       {255, 0}},
      {"palette2",
       {3, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x24}, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}},
       {0x0A141E, 0x46505A, 0x28323C},
       {}},
      {"palette+trns",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {{255, 0, 0}, {0, 0, 255}}, {0}},
       {0xFF0000, 0x0000FF},
       {0, 255}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> bytes = EncodePng(c.Format);
    const auto picture = DecodePng(TPictureSource::Memory(bytes));
    ASSERT_TRUE(picture.Ok()) << picture.Error();
    const TBitmap& b = picture.Value().Bitmap;
    ASSERT_EQ(b.Width(), c.Format.Width);
    ASSERT_EQ(b.Height(), 1);
    EXPECT_EQ(std::vector<TPixel>(b.Row(0), b.Row(0) + b.Width()), c.Pixels);
    EXPECT_EQ(picture.Value().Alpha, c.Alpha);
  }
}

// A wrong chunk checksum fails a decode, unless the (fuzzing) limits say to
// ignore checksums: then the pixels come out as if it were right.
TEST(PngCodec, IgnoreChecksumsDecodesChunksWithWrongChecksums) {
  // Noise: several IDAT chunks, so that a bad one is found before the last row.
  std::vector<uint8_t> gray(256 * 256);
  uint32_t seed = 1;
  // The top byte of a linear congruential step. The same seed is used in
  // BadInputFailsOrKeepsTheDecodedRows, so both tests encode the same noise.
  for (uint8_t& g : gray) g = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  const TPngSpec layout{256, 256, PNG_COLOR_TYPE_GRAY, 8, gray};
  const std::vector<uint8_t> good = EncodePng(layout);
  const auto want = DecodePng(TPictureSource::Memory(good));
  ASSERT_TRUE(want.Ok()) << want.Error();
  // Flips a bit of the checksum of each chunk whose type is in `types`.
  auto damaged = [&](std::initializer_list<std::string> types) {
    std::vector<uint8_t> b = good;
    // The walk starts after the 8-byte signature. Each chunk is a 4-byte big-endian length, a
    // 4-byte type, the data and a 4-byte CRC, so the next chunk starts 12 + length further on. The
    // XOR flips the low bit of the CRC's last byte.
    for (size_t at = 8; at + 12 <= b.size();) {
      const size_t length =
          (size_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
      const std::string type(b.begin() + at + 4, b.begin() + at + 8);
      for (const std::string& t : types)
        if (t == type) b[at + 8 + length + 3] ^= 1;
      at += 12 + length;
    }
    return b;
  };
  TDecodeLimits ignore;
  ignore.IgnoreChecksums = true;
  for (const auto& types :
       {std::initializer_list<std::string>{"IHDR"}, {"IDAT"}, {"IHDR", "IDAT", "IEND"}}) {
    const std::vector<uint8_t> bytes = damaged(types);
    ASSERT_NE(bytes, good);
    const auto checked = DecodePng(TPictureSource::Memory(bytes));
    // Without IgnoreChecksums, a damaged checksum must either fail the decode or change the
    // pixels.
    EXPECT_TRUE(!checked.Ok() || checked.Value().Bitmap != want.Value().Bitmap);
    const auto decoded = DecodePng(TPictureSource::Memory(bytes), ignore);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    EXPECT_EQ(decoded.Value().Bitmap, want.Value().Bitmap);
  }
}

TEST(PngCodec, FlattenBlendsAlphaOntoTheBackground) {
  TPicture p;
  p.Bitmap = TBitmap(3, 1);
  p.Bitmap.At(0, 0) = 0xFF0000;
  p.Bitmap.At(1, 0) = 0xFF0000;
  p.Bitmap.At(2, 0) = 0xFF0000;
  p.Alpha = {255, 0, 128};
  const TBitmap flat = FlattenPicture(p, 0x0000FF);
  EXPECT_EQ(flat.At(0, 0), 0xFF0000u);
  EXPECT_EQ(flat.At(1, 0), 0x0000FFu);
  // At alpha 128, red becomes 255*128/255 = 0x80 and blue 255*127/255 = 0x7F.
  EXPECT_EQ(flat.At(2, 0), 0x80007Fu);
}

TEST(PngCodec, BadInputFailsOrKeepsTheDecodedRows) {
  // Noise, so that the compressed data is long enough to cut in the middle.
  std::vector<uint8_t> gray(256 * 256);
  uint32_t seed = 1;
  for (uint8_t& g : gray) g = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  const std::vector<uint8_t> good = EncodePng({256, 256, PNG_COLOR_TYPE_GRAY, 8, gray});
  // A header claiming 100000 x 100000 fails before any pixel is allocated.
  std::vector<uint8_t> huge = good;
  // 0x000186A0 is 100000, written big-endian as width then height. Offset 16 is past the signature
  // (8 bytes) plus the IHDR length and type (8 bytes).
  const uint8_t big[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
  std::copy(big, big + 8, huge.begin() + 16);
  // The CRC covers the type and the 13 data bytes of IHDR: 17 bytes from offset 12. It is stored
  // big-endian at offset 29, so the damaged header still passes the checksum.
  const uLong crc = crc32(0, huge.data() + 12, 17);
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  const auto hugeSize = ReadPngSize(TPictureSource::Memory(huge));
  ASSERT_TRUE(hugeSize.Ok()) << hugeSize.Error();
  EXPECT_EQ(hugeSize.Value(), (TSize{100000, 100000}));
  const auto hugeResult = DecodePng(TPictureSource::Memory(huge));
  ASSERT_FALSE(hugeResult.Ok());
  EXPECT_NE(hugeResult.Error().find("too large"), std::string::npos) << hugeResult.Error();

  // The cuts leave nothing, part of the signature, part of IHDR (which ends at 33), and a few
  // bytes into the next chunk, so no pixel data is readable in any of them.
  for (size_t cut : {size_t{0}, size_t{7}, size_t{20}, size_t{40}}) {
    SCOPED_TRACE(cut);
    const std::vector<uint8_t> head(good.begin(), good.begin() + cut);
    EXPECT_FALSE(DecodePng(TPictureSource::Memory(head)).Ok());
  }
  // Cut inside the pixel data: the picture has its full size.
  const std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  const auto partial = DecodePng(TPictureSource::Memory(truncated));
  ASSERT_TRUE(partial.Ok()) << partial.Error();
  const TBitmap& b = partial.Value().Bitmap;
  ASSERT_EQ(b.Width(), 256);
  ASSERT_EQ(b.Height(), 256);
  // Row 0 was decoded, its grey value copied into all three channels. Rows past the cut stay zero.
  EXPECT_EQ(b.At(5, 0), gray[5] * 0x010101u);
  EXPECT_EQ(b.At(255, 255), 0u);

  EXPECT_FALSE(ReadPngFile("/nonexistent/picture.png").Ok());
}

}  // namespace
