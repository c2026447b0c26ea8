/*
 * Tests the BMP decoder on small files built with DibBuilder. Each case gives the expected
 * top-down pixels for a bit depth, header size, compression or row order, and ReadBmpSize must
 * agree with the full decode. Corrupted headers built by overwriting one field of a good file must
 * be refused, as must pixel data cut shorter than its rows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "DibBuilder.h"
#include "platform/PictureDecoder.h"

namespace {

// Pixels are 0xRRGGBB. Palette indices 0 to 4 are K, R, G, B, W in the cases that use kPalette.
constexpr TPixel R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;
const std::vector<TPixel> kPalette = {K, R, G, B, W};

struct TCase {
  const char* Name;
  std::vector<uint8_t> File;
  int Width, Height;
  std::vector<TPixel> Expected;  // top-down
};

std::vector<TCase> FormatCases() {
  TDibSpec rgb16{3, 2, 16};
  // These are 5-5-5 little-endian words. The bottom row is 0x7C00, 0x03E0 and 0x001F, giving R, G,
  // B. The top row is white, black, and 0x4210, which is 16 in each field: 16*255/31 truncates to
  // 131, or 0x83.
  rgb16.Rows = {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}, {0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42}};
  TDibSpec rgb565{2, 1, 16, dsBitFields};
  rgb565.Masks = {0xF800, 0x07E0, 0x001F};
  rgb565.Rows = {{0x00, 0xF8, 0xE0, 0x07}};
  TDibSpec v5{2, 1, 32, dsBitFields};
  // This is a 124-byte header. The first pixel reads as 0x00332211, so the masks give red 0x11,
  // green 0x22 and blue 0x33. The second pixel's 0x99 falls under a zero mask and is dropped.
  v5.HeaderSize = 124;
  v5.Masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
  v5.Rows = {{0x11, 0x22, 0x33, 0x00, 0xFF, 0x00, 0x00, 0x99}};
  TDibSpec core{3, 1, 1};
  core.HeaderSize = 12;
  core.Palette = {B, W};
  // 0xA0 is bits 1 0 1, so the pixels are palette W, B, W.
  core.Rows = {{0xA0}};
  TDibSpec rle8{4, 3, 8, dsRle8};
  rle8.Palette = kPalette;
  // Row 0 (bottom): run of 3 red, end of line. Row 1: literal G B W + pad,
  // end of line. Row 2: jump 1 right, run of 2 blue, end of picture.
  rle8.Rows = {{3, 1, 0, 0, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1}};
  TDibSpec rle4{6, 1, 4, dsRle4};
  rle4.Palette = kPalette;
  // Run of 3 alternating 1, 2; literal of 3: 3, 4, 1; end of picture.
  rle4.Rows = {{3, 0x12, 0, 3, 0x34, 0x10, 0, 1}};
  // A negative height means the first stored row is the top one, so the rows read R G, then B W.
  TDibSpec topDown{2, -2, 8};
  topDown.Palette = kPalette;
  topDown.Rows = {{1, 2}, {3, 4}};
  TDibSpec rgb32{2, 1, 32};
  // Bytes go blue, green, red, then one ignored byte, so 30 20 10 gives 0x102030.
  rgb32.Rows = {{0x30, 0x20, 0x10, 0x55, 0x03, 0x02, 0x01, 0x00}};
  TDibSpec bits1{9, 2, 1};
  bits1.Palette = {K, W};
  // Nine pixels span two bytes per row. The bottom row 0x80 0x80 sets pixels 0 and 8, and the top
  // row 0x7F 0x00 sets pixels 1 to 7.
  bits1.Rows = {{0x80, 0x80}, {0x7F, 0x00}};
  TDibSpec bits4{3, 1, 4};
  bits4.Palette = kPalette;
  bits4.Rows = {{0x12, 0x30}};
  TDibSpec bits24{3, 2, 24};
  // Each 9-byte row of blue-green-red triples is padded to 12 bytes. The bottom row is R G B, and
  // the top row's 1,2,3 reads as 0x030201.
  bits24.Rows = {{0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
  return {
      {"1 bit, bottom-up",
       MakeBmp(bits1),
       9,
       2,
       {K, W, W, W, W, W, W, W, K, W, K, K, K, K, K, K, K, W}},
      {"4 bits", MakeBmp(bits4), 3, 1, {R, G, B}},
      {"8 bits top-down", MakeBmp(topDown), 2, 2, {R, G, B, W}},
      {"16 bits 5-5-5", MakeBmp(rgb16), 3, 2, {W, K, 0x838383, R, G, B}},
      {"16 bits 5-6-5", MakeBmp(rgb565), 2, 1, {R, G}},
      {"24 bits padded rows", MakeBmp(bits24), 3, 2, {0x030201, 0x060504, 0x090807, R, G, B}},
      {"32 bits, top byte ignored", MakeBmp(rgb32), 2, 1, {0x102030, 0x010203}},
      {"v5 header with masks", MakeBmp(v5), 2, 1, {0x112233, R}},
      {"core header", MakeBmp(core), 3, 1, {W, B, W}},
      {"RLE8", MakeBmp(rle8), 4, 3, {K, B, B, K, G, B, W, K, R, R, R, K}},
      {"RLE4", MakeBmp(rle4), 6, 1, {R, G, R, B, W, R}},
  };
}

TEST(BmpDecoder, DecodesEveryDepthAndLayout) {
  for (const TCase& c : FormatCases()) {
    SCOPED_TRACE(c.Name);
    const auto size = ReadBmpSize(TPictureSource::Memory(c.File));
    ASSERT_TRUE(size.Ok()) << size.Error();
    EXPECT_EQ(size.Value(), (TSize{c.Width, c.Height}));
    const auto decoded = DecodeBmp(TPictureSource::Memory(c.File));
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    const TBitmap& b = decoded.Value();
    ASSERT_EQ(b.Width(), c.Width);
    ASSERT_EQ(b.Height(), c.Height);
    EXPECT_EQ(std::vector<TPixel>(b.Data(), b.Data() + c.Width * c.Height), c.Expected);
  }
}

TEST(BmpDecoder, BadHeadersFail) {
  TDibSpec ok{2, 2, 24};
  ok.Rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  const std::vector<uint8_t> good = MakeBmp(ok);
  // Copies the good file and overwrites `bytes` bytes at a standard BMP header offset: 0
  // signature, 10 pixel offset, 14 header size, 18 width, 22 height, 28 bit count, 30 compression.
  auto patched = [&](size_t at, uint32_t value, int bytes = 4) {
    std::vector<uint8_t> f = good, field;
    Put(field, value, bytes);
    std::copy(field.begin(), field.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
    return f;
  };
  // Run-length data must be stored bottom-up, so a negative height with RLE8 is refused.
  TDibSpec topDownRle{2, -2, 8, dsRle8};
  topDownRle.Palette = {R};
  topDownRle.Rows = {{0, 1}};
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"not BM", patched(0, 'X', 1)},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"unknown header size", patched(14, 41)},
      {"100000 x 100000", patched(22, 100000)},
      {"width 100000", patched(18, 100000)},
      {"zero width", patched(18, 0)},
      {"negative width", patched(18, static_cast<uint32_t>(-2))},
      {"INT_MIN height", patched(22, static_cast<uint32_t>(INT_MIN))},
      {"7 bits", patched(28, 7, 2)},
      {"RLE8 at 24 bits", patched(30, 1)},
      {"unknown compression", patched(30, 9)},
      {"pixels past the end", patched(10, 5000)},
      {"pixels inside the header", patched(10, 20)},
      {"top-down RLE", MakeBmp(topDownRle)},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DecodeBmp(TPictureSource::Memory(file)).Ok());
  }
  EXPECT_FALSE(DecodeBmp(TPictureSource::File("/nonexistent/a.bmp")).Ok());
}

// Pixel data shorter than the rows claim is refused; only the padding after
// the last row may be missing.
TEST(BmpDecoder, CutPixelDataIsRefused) {
  TDibSpec dib{1, 3, 8};
  dib.Palette = kPalette;
  dib.Rows = {{1}, {2}, {3}};
  const std::vector<uint8_t> file = MakeBmp(dib);
  const struct {
    size_t Cut;
    bool Decodes;
  } cases[] = {{0, true}, {3, true}, {4, false}, {9, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cut);
    const std::vector<uint8_t> cut(file.begin(), file.end() - static_cast<long>(c.Cut));
    const auto decoded = DecodeBmp(TPictureSource::Memory(cut));
    ASSERT_EQ(decoded.Ok(), c.Decodes);
    if (!c.Decodes) continue;
    // The last stored row is the top one, so (0,0) is index 3, B.
    EXPECT_EQ(decoded.Value().At(0, 0), B);
    EXPECT_EQ(decoded.Value().At(0, 1), G);
    EXPECT_EQ(decoded.Value().At(0, 2), R);
  }
}

}  // namespace
