/*
 * Builds icon files in memory and checks the icon decoder on them. MakeIco lays out the header and
 * directory ahead of the images, and the DIB helpers give each image its colour rows followed by
 * its mask rows. The tests check how mask bits or 32-bit alpha become the picture's alpha, which
 * is left empty when every pixel is opaque. They also check which directory entry is decoded when
 * there are several, that ReadIcoSize reports that same entry's size, and that malformed headers,
 * directories, offsets and sizes are refused.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "DibBuilder.h"
#include "Fixtures.h"
#include "platform/PictureDecoder.h"

namespace {

// Palette and expected colours as 0xRRGGBB; K is palette index 0 in FourBitIcon.
constexpr TPixel R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0x000000;

// An icon file holding `images` (each a DIB or a PNG) in directory order.
std::vector<uint8_t> MakeIco(const std::vector<std::vector<uint8_t>>& images) {
  std::vector<uint8_t> out;
  Put(out, 0, 2), Put(out, 1, 2), Put(out, static_cast<uint32_t>(images.size()), 2);
  // The header's three 2-byte fields make 6 bytes, and each entry's zeroed 4 size bytes, 2-byte
  // planes, 2-byte bit count, 4-byte length and 4-byte offset make 16, so the first image starts
  // just past the directory: with one image, at 22.
  size_t offset = 6 + 16 * images.size();
  for (const auto& image : images) {
    Put(out, 0, 4), Put(out, 1, 2), Put(out, 0, 2);  // sizes are read from the image
    Put(out, static_cast<uint32_t>(image.size()), 4), Put(out, static_cast<uint32_t>(offset), 4);
    // Offsets accumulate in directory order, and the images are appended below in that same order,
    // so each entry points exactly at its own bytes.
    offset += image.size();
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

// A 2 x 2 four-bit image: top row R G, bottom row B R; `mask` rows bottom-up.
std::vector<uint8_t> FourBitIcon(uint8_t bottomMask, uint8_t topMask) {
  TDibSpec s{2, 2, 4};
  // The stored height is twice the real one because the colour rows are followed by as many mask
  // rows.
  s.StoredHeight = 4;
  s.Palette = {K, R, G, B};
  // Rows are stored bottom-up with the high nibble first: 0x31 gives indices 3, 1 (B R, the bottom
  // row) and 0x12 gives 1, 2 (R G, the top row); the mask bytes follow, with bit 7 for the left
  // pixel.
  s.Rows = {{0x31}, {0x12}, {bottomMask}, {topMask}};
  return MakeDib(s);
}

std::vector<uint8_t> ThirtyTwoBitIcon(int size, uint8_t alpha) {
  TDibSpec s{size, size, 32};
  s.StoredHeight = 2 * size;
  std::vector<uint8_t> row(static_cast<size_t>(4 * size), 0);
  // Pixels are stored as B, G, R, A, so byte 2 is red and byte 3 carries `alpha`.
  for (int x = 0; x < size; ++x) row[4 * x + 2] = 0xFF, row[4 * x + 3] = alpha;
  s.Rows.assign(size, row);
  // The mask rows are all zero, (size + 7) / 8 bytes each, so any transparency must come from the
  // alpha bytes.
  s.Rows.insert(s.Rows.end(), size, std::vector<uint8_t>((size + 7) / 8, 0));
  return MakeDib(s);
}

TEST(IcoDecoder, MaskMakesTransparentPixels) {
  // Mask 0x80 on the top row clears pixel (0,0), and 0x40 on the bottom row clears (1,1), which
  // gives the alpha {0, 255, 255, 0} in row order below.
  const std::vector<uint8_t> ico = MakeIco({FourBitIcon(0x40, 0x80)});
  EXPECT_EQ(ReadIcoSize(TPictureSource::Memory(ico)).Value(), (TSize{2, 2}));
  const auto decoded = DecodeIco(TPictureSource::Memory(ico));
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  const TPicture& p = decoded.Value();
  ASSERT_EQ(p.Bitmap.Width(), 2);
  ASSERT_EQ(p.Bitmap.Height(), 2);
  EXPECT_EQ(std::vector<TPixel>(p.Bitmap.Data(), p.Bitmap.Data() + 4),
            (std::vector<TPixel>{R, G, B, R}));
  EXPECT_EQ(p.Alpha, (std::vector<uint8_t>{0, 255, 255, 0}));
  // The masked pixel (0,0) takes the background 0x123456, while the opaque (1,0) keeps its own
  // green.
  const TBitmap flat = FlattenPicture(p, 0x123456);
  EXPECT_EQ(flat.At(0, 0), 0x123456u);
  EXPECT_EQ(flat.At(1, 0), G);

  const auto opaque = DecodeIco(TPictureSource::Memory(MakeIco({FourBitIcon(0, 0)})));
  ASSERT_TRUE(opaque.Ok());
  EXPECT_TRUE(opaque.Value().Alpha.empty());
}

TEST(IcoDecoder, ThirtyTwoBitsUseTheirAlpha) {
  const auto decoded = DecodeIco(TPictureSource::Memory(MakeIco({ThirtyTwoBitIcon(3, 0x80)})));
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  EXPECT_EQ(decoded.Value().Bitmap.At(2, 2), R);
  // 9 values, one for each pixel of the 3 x 3 image, each with the stored 0x80.
  EXPECT_EQ(decoded.Value().Alpha, std::vector<uint8_t>(9, 0x80));
  // All-zero alpha means an old icon that relies on its mask.
  const auto masked = DecodeIco(TPictureSource::Memory(MakeIco({ThirtyTwoBitIcon(3, 0)})));
  ASSERT_TRUE(masked.Ok());
  EXPECT_TRUE(masked.Value().Alpha.empty());
}

TEST(IcoDecoder, PicksTheLargestThenTheDeepestImage) {
  const std::string pngPath = TempPath("icon.png");
  ASSERT_EQ(WritePngFile(pngPath, PatternBitmap(5, 5)), "");
  std::ifstream in(pngPath, std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
  std::remove(pngPath.c_str());

  TDibSpec fourBit3{3, 3, 4};
  fourBit3.StoredHeight = 6;
  fourBit3.Palette = {B};
  fourBit3.Rows.assign(6, {0, 0});
  // Two images are 3 x 3: the 4-bit one would be blue everywhere (index 0 of a one-colour
  // palette), the 32-bit one red, so the depth decides between them.
  const std::vector<uint8_t> ico =
      MakeIco({FourBitIcon(0, 0), MakeDib(fourBit3), ThirtyTwoBitIcon(3, 255), FourBitIcon(0, 0)});
  EXPECT_EQ(ReadIcoSize(TPictureSource::Memory(ico)).Value(), (TSize{3, 3}));
  const auto decoded = DecodeIco(TPictureSource::Memory(ico));
  ASSERT_TRUE(decoded.Ok()) << decoded.Error();
  EXPECT_EQ(decoded.Value().Bitmap.At(0, 0), R);  // the 32-bit one

  // The 5 x 5 PNG comes second yet is chosen, because size ranks before depth.
  const std::vector<uint8_t> withPng = MakeIco({ThirtyTwoBitIcon(3, 255), png});
  EXPECT_EQ(ReadIcoSize(TPictureSource::Memory(withPng)).Value(), (TSize{5, 5}));
  const auto fromPng = DecodeIco(TPictureSource::Memory(withPng));
  ASSERT_TRUE(fromPng.Ok()) << fromPng.Error();
  EXPECT_EQ(fromPng.Value().Bitmap, PatternBitmap(5, 5));
}

TEST(IcoDecoder, BadFilesFail) {
  const std::vector<uint8_t> good = MakeIco({FourBitIcon(0, 0)});
  std::vector<uint8_t> cursorType = good;
  // Byte 2 is the low byte of the type field, which MakeIco sets to 1.
  cursorType[2] = 3;
  std::vector<uint8_t> offsetPastEnd = good;
  // The first entry starts at 6, and its offset field sits 12 bytes into it, at 18.
  offsetPastEnd[18] = 0xFF;
  // Only a header claiming these sides is stored, with no pixels, so the refusal must come from
  // the claimed size alone.
  TDibSpec huge{100000, 100000, 32};
  huge.StoredHeight = 200000;
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"no images", MakeIco({})},
      {"bad type", cursorType},
      {"directory cut", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"image past the end", offsetPastEnd},
      {"100000 x 100000", MakeIco({MakeDibHeader(huge)})},
      {"garbage image", MakeIco({{1, 2, 3, 4, 5}})},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DecodeIco(TPictureSource::Memory(file)).Ok());
  }
  // A missing mask leaves the picture opaque.
  const std::vector<uint8_t> noMask(good.begin(), good.end() - 8);
  const auto cut = DecodeIco(TPictureSource::Memory(noMask));
  ASSERT_TRUE(cut.Ok()) << cut.Error();
  EXPECT_TRUE(cut.Value().Alpha.empty());
  EXPECT_EQ(cut.Value().Bitmap.At(1, 0), G);
}

}  // namespace
