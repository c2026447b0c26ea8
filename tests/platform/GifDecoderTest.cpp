/*
 * Builds small GIF files in memory with giflib's encoder and checks that the decoder reads the
 * logical screen size and draws only the first image onto that screen. TGifImage describes one
 * image. EncodeGif sends the encoder's output through AppendBytes into a vector, writes the screen
 * descriptor with the global palette, and then calls PutImage for each image in turn. Colors turns
 * index lists into the expected pixels, so each case compares the whole decoded bitmap. A second
 * test checks that bad input fails, while a file cut short keeps the rows it already decoded.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/PictureDecoder.h"

namespace {

// The local map lists these colours in reverse, so a result shows which map the decoder used.
constexpr TPixel kPalette[4] = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF};

struct TGifImage {
  // Left and Top place the image on the logical screen; parts beyond the screen are clipped.
  int Left, Top, Width, Height;
  std::vector<uint8_t> Indices;  // row by row, top-down
  bool Interlaced = false;
  int TransparentIndex = -1;
  bool LocalMap = false;  // a local map with the palette reversed
};

// The encoder's output callback: UserData is the vector given to EGifOpen, and returning n reports
// every byte as written.
int AppendBytes(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// Splits each 0xRRGGBB entry into its three components.
ColorMapObject* MakeMap(bool reversed) {
  GifColorType colors[4];
  for (int i = 0; i < 4; ++i) {
    const TPixel p = kPalette[reversed ? 3 - i : i];
    colors[i] = {static_cast<GifByteType>(p >> 16), static_cast<GifByteType>(p >> 8),
                 static_cast<GifByteType>(p)};
  }
  return GifMakeMapObject(4, colors);
}

void PutImage(GifFileType* gif, const TGifImage& image) {
  if (image.TransparentIndex >= 0) {
    // A first byte of 1 flags the last byte as the transparent index.
    const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(image.TransparentIndex)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  ColorMapObject* local = image.LocalMap ? MakeMap(true) : nullptr;
  EGifPutImageDesc(gif, image.Left, image.Top, image.Width, image.Height, image.Interlaced, local);
  GifFreeMapObject(local);
  // The four interlace passes write rows 0, 8, ...; then 4, 12, ...; then 2, 6, ...; then 1, 3,
  // .... For a height of 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9, while Indices stays
  // top-down.
  constexpr int start[4] = {0, 4, 2, 1};
  constexpr int step[4] = {8, 8, 4, 2};
  std::vector<int> order;
  for (int pass = 0; pass < (image.Interlaced ? 4 : 1); ++pass)
    for (int y = image.Interlaced ? start[pass] : 0; y < image.Height;
         y += image.Interlaced ? step[pass] : 1)
      order.push_back(y);
  // Each line is taken from the top-down indices at y * Width, in the pass order built above.
  for (int y : order)
    EGifPutLine(gif, const_cast<GifPixelType*>(&image.Indices[y * image.Width]), image.Width);
}

std::vector<uint8_t> EncodeGif(int width, int height, int background,
                               const std::vector<TGifImage>& images) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = MakeMap(false);
  // Screen pixels that no image covers take the background index, which points into this global
  // map.
  EGifPutScreenDesc(gif, width, height, 2, background, map);
  GifFreeMapObject(map);
  for (const TGifImage& image : images) PutImage(gif, image);
  EGifCloseFile(gif, &error);
  return out;
}

// Reads the bitmap as width * height contiguous pixels, row after row.
std::vector<TPixel> Pixels(const TBitmap& b) {
  return std::vector<TPixel>(b.Data(), b.Data() + b.Width() * b.Height());
}

std::vector<TPixel> Colors(const std::vector<uint8_t>& indices, bool reversed = false) {
  std::vector<TPixel> out;
  for (uint8_t i : indices) out.push_back(kPalette[reversed ? 3 - i : i]);
  return out;
}

const std::vector<uint8_t> k4x3 = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};

TEST(GifDecoder, FirstImageOnTheLogicalScreen) {
  const TGifImage full{0, 0, 4, 3, k4x3};
  // Ten rows, so that rows from all four passes appear.
  TGifImage interlaced{0, 0, 1, 10, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}};
  interlaced.Interlaced = true;
  TGifImage transparent = full;
  transparent.TransparentIndex = 1;
  TGifImage local = full;
  local.LocalMap = true;
  const TGifImage second{0, 0, 4, 3, std::vector<uint8_t>(12, 3)};
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Gif;
    int Width, Height;
    std::vector<TPixel> Expected;
  };
  // "offset on background": a 2x2 image at (1,1) on a 4x3 screen filled with index 2. "clipped":
  // on a 3x2 screen only the image's top-left pixel, index 1, lands inside, at (2,1). A
  // transparent index still gives its palette colour.
  const std::vector<TCase> cases = {
      {"covers the screen", EncodeGif(4, 3, 0, {full}), 4, 3, Colors(k4x3)},
      {"interlaced", EncodeGif(1, 10, 0, {interlaced}), 1, 10, Colors(interlaced.Indices)},
      {"transparent index keeps its colour", EncodeGif(4, 3, 0, {transparent}), 4, 3, Colors(k4x3)},
      {"local colour table", EncodeGif(4, 3, 0, {local}), 4, 3, Colors(k4x3, true)},
      {"later frames ignored", EncodeGif(4, 3, 0, {full, second}), 4, 3, Colors(k4x3)},
      {"offset on background", EncodeGif(4, 3, 2, {{1, 1, 2, 2, {0, 1, 3, 3}}}), 4, 3,
       Colors({2, 2, 2, 2, 2, 0, 1, 2, 2, 3, 3, 2})},
      {"clipped at the screen edge", EncodeGif(3, 2, 3, {{2, 1, 2, 2, {1, 2, 0, 0}}}), 3, 2,
       Colors({3, 3, 3, 3, 3, 1})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto size = ReadGifSize(TPictureSource::Memory(c.Gif));
    ASSERT_TRUE(size.Ok()) << size.Error();
    EXPECT_EQ(size.Value(), (TSize{c.Width, c.Height}));
    const auto decoded = DecodeGif(TPictureSource::Memory(c.Gif));
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    ASSERT_EQ(decoded.Value().Width(), c.Width);
    ASSERT_EQ(decoded.Value().Height(), c.Height);
    EXPECT_EQ(Pixels(decoded.Value()), c.Expected);
  }
}

TEST(GifDecoder, BadInputFailsOrKeepsTheDecodedRows) {
  std::vector<uint8_t> rows(64 * 64);
  uint32_t seed = 3;
  // Keeping the top two bits of each LCG step gives indices 0 to 3. The noisy data fills the file
  // with image data, so cutting it in half stops it mid-image.
  for (uint8_t& i : rows) i = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 30);
  const std::vector<uint8_t> good = EncodeGif(64, 64, 0, {{0, 0, 64, 64, rows}});

  std::vector<uint8_t> huge = good;
  // Bytes 6 to 9 hold the screen width and height, little-endian, after the six-byte signature.
  // The size reads as 65535 x 65535, but decoding must refuse it.
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // 65535 x 65535 screen
  EXPECT_EQ(ReadGifSize(TPictureSource::Memory(huge)).Value(), (TSize{65535, 65535}));
  EXPECT_FALSE(DecodeGif(TPictureSource::Memory(huge)).Ok());

  // 13 bytes of signature and screen descriptor plus 12 of global map (four entries of three
  // bytes), then the trailer byte, so the file has no image at all.
  std::vector<uint8_t> noImage(good.begin(), good.begin() + 13 + 12);
  noImage.push_back(0x3B);  // trailer straight after the colour table
  const std::vector<uint8_t> garbage = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3};
  for (const auto& bytes : {std::vector<uint8_t>{}, garbage, noImage,
                            std::vector<uint8_t>(good.begin(), good.begin() + 20)})
    EXPECT_FALSE(DecodeGif(TPictureSource::Memory(bytes)).Ok());

  // The truncated file still decodes: the early rows keep their colours, and the rows never
  // reached show background index 0.
  const std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  const auto partial = DecodeGif(TPictureSource::Memory(truncated));
  ASSERT_TRUE(partial.Ok()) << partial.Error();
  EXPECT_EQ(partial.Value().At(5, 0), kPalette[rows[5]]);
  EXPECT_EQ(partial.Value().At(63, 63), kPalette[0]);  // background
  EXPECT_FALSE(DecodeGif(TPictureSource::File("/nonexistent/a.gif")).Ok());
}

}  // namespace
