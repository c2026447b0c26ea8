// Filtered scaling and the EXIF orientations.
#include <gtest/gtest.h>

#include <vector>

#include "raster/Resample.h"

namespace {

// A one-row (or, with `column`, one-column) bitmap of grey levels.
TBitmap Greys(const std::vector<int>& levels, bool column = false) {
  const int n = static_cast<int>(levels.size());
  TBitmap b(column ? 1 : n, column ? n : 1);
  for (int i = 0; i < n; ++i) {
    const auto v = static_cast<TPixel>(levels[i]);
    b.Data()[i] = v << 16 | v << 8 | v;
  }
  return b;
}

TEST(Resample, AveragesWhenShrinkingAndInterpolatesWhenGrowing) {
  const struct {
    const char* Name;
    std::vector<int> From;
    std::vector<int> To;  // its length is the new size
  } cases[] = {
      {"halves", {0, 100, 200, 50}, {50, 125}},
      {"two thirds: partial pixels", {0, 90, 180}, {30, 150}},
      {"to one pixel", {10, 20, 30, 40, 50}, {30}},
      {"doubles: centres between, edges held", {0, 200}, {0, 50, 150, 200}},
      {"same length", {7, 8, 9}, {7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (bool column : {false, true}) {
      const TBitmap src = Greys(c.From, column);
      TBitmap dst(column ? 1 : static_cast<int>(c.To.size()),
                  column ? static_cast<int>(c.To.size()) : 1);
      ResampleSmooth(src, dst);
      EXPECT_EQ(dst, Greys(c.To, column)) << (column ? "vertical" : "horizontal");
    }
  }
}

TEST(Resample, FlatColourStaysExactAndChannelsStayApart) {
  const struct {
    int SW, SH, DW, DH;
  } sizes[] = {{6000 / 8, 4000 / 8, 1620 / 8, 1080 / 8},
               {7, 5, 3, 11},
               {3, 11, 7, 5},
               {100, 1, 1, 1},
               {1, 1, 9, 4},
               {33, 17, 32, 16}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.SW << "x" << s.SH << " -> " << s.DW << "x" << s.DH);
    TBitmap flat(s.SW, s.SH, 0x0A80F5);
    TBitmap out(s.DW, s.DH);
    ResampleSmooth(flat, out);
    EXPECT_EQ(out, TBitmap(s.DW, s.DH, 0x0A80F5));
  }
  // Red left, blue right: the middle mixes only those two channels.
  TBitmap halves(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) halves.At(x, y) = x < 2 ? 0xFF0000 : 0x0000FF;
  TBitmap three(3, 1);
  ResampleSmooth(halves, three);
  EXPECT_EQ(three.At(0, 0), 0xFF0000u);
  EXPECT_EQ(three.At(1, 0), 0x800080u);
  EXPECT_EQ(three.At(2, 0), 0x0000FFu);
}

TEST(Orientation, EveryExifValue) {
  // Stored as  a b c
  //            d e f
  enum : TPixel { a = 1, b, c, d, e, f };
  TBitmap stored(3, 2);
  const TPixel pixels[] = {a, b, c, d, e, f};
  std::copy(pixels, pixels + 6, stored.Data());
  const struct {
    int Orientation;
    int W, H;
    std::vector<TPixel> Shown;  // row by row
  } cases[] = {
      {1, 3, 2, {a, b, c, d, e, f}}, {2, 3, 2, {c, b, a, f, e, d}}, {3, 3, 2, {f, e, d, c, b, a}},
      {4, 3, 2, {d, e, f, a, b, c}}, {5, 2, 3, {a, d, b, e, c, f}}, {6, 2, 3, {d, a, e, b, f, c}},
      {7, 2, 3, {f, c, e, b, d, a}}, {8, 2, 3, {c, f, b, e, a, d}}, {0, 3, 2, {a, b, c, d, e, f}},
      {9, 3, 2, {a, b, c, d, e, f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Orientation);
    const TBitmap shown = Oriented(stored, c.Orientation);
    ASSERT_EQ(shown.Width(), c.W);
    ASSERT_EQ(shown.Height(), c.H);
    EXPECT_EQ(std::vector<TPixel>(shown.Data(), shown.Data() + 6), c.Shown);
  }
}

}  // namespace
