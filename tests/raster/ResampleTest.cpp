// Filtered scaling and the EXIF orientations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// The instruction sets this processor runs, the portable loops first.
std::vector<TSimd> Simds() {
  std::vector<TSimd> simds;
  for (TSimd s : {TSimd::siPortable, TSimd::siSse2, TSimd::siAvx2})
    if (SimdSupported(s)) simds.push_back(s);
  return simds;
}

// The filter in floating point, one axis: the weight of each source index
// for destination index i.
std::vector<double> ExactWeights(int from, int to, int i) {
  std::vector<double> w(static_cast<size_t>(from), 0.0);
  const double scale = static_cast<double>(from) / to;
  if (from == to) {
    w[i] = 1;
  } else if (from > to) {
    for (int j = 0; j < from; ++j)
      w[j] =
          std::max(0.0, std::min((i + 1) * scale, j + 1.0) - std::max(i * scale, 1.0 * j)) / scale;
  } else {
    const double x = std::clamp((i + 0.5) * scale - 0.5, 0.0, from - 1.0);
    const int j = static_cast<int>(x);
    w[j] = 1 - (x - j);
    if (j + 1 < from) w[j + 1] = x - j;
  }
  return w;
}

// Each channel of the exactly filtered picture, [y][x][channel].
std::vector<double> ExactFilter(const TBitmap& src, int dw, int dh) {
  std::vector<double> out(static_cast<size_t>(dw) * dh * 4, 0.0);
  for (int y = 0; y < dh; ++y) {
    const std::vector<double> wy = ExactWeights(src.Height(), dh, y);
    for (int x = 0; x < dw; ++x) {
      const std::vector<double> wx = ExactWeights(src.Width(), dw, x);
      for (int sy = 0; sy < src.Height(); ++sy) {
        if (wy[sy] == 0) continue;
        for (int sx = 0; sx < src.Width(); ++sx) {
          if (wx[sx] == 0) continue;
          for (int c = 0; c < 4; ++c)
            out[(static_cast<size_t>(y) * dw + x) * 4 + c] +=
                wy[sy] * wx[sx] * ((src.At(sx, sy) >> (8 * c)) & 0xFF);
        }
      }
    }
  }
  return out;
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
  for (TSimd simd : Simds()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << ", loops " << static_cast<int>(simd));
      for (bool column : {false, true}) {
        const TBitmap src = Greys(c.From, column);
        TBitmap dst(column ? 1 : static_cast<int>(c.To.size()),
                    column ? static_cast<int>(c.To.size()) : 1);
        ResampleSmooth(src, dst, simd);
        EXPECT_EQ(dst, Greys(c.To, column)) << (column ? "vertical" : "horizontal");
      }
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
  for (TSimd simd : Simds()) {
    SCOPED_TRACE(testing::Message() << "loops " << static_cast<int>(simd));
    for (const auto& s : sizes) {
      SCOPED_TRACE(testing::Message() << s.SW << "x" << s.SH << " -> " << s.DW << "x" << s.DH);
      for (TPixel colour : {0x0A80F5u, 0xFFFFFFu, 0x010001u}) {
        TBitmap flat(s.SW, s.SH, colour);
        TBitmap out(s.DW, s.DH);
        ResampleSmooth(flat, out, simd);
        EXPECT_EQ(out, TBitmap(s.DW, s.DH, colour)) << std::hex << colour;
      }
    }
    // Red left, blue right: the middle mixes only those two channels.
    TBitmap halves(4, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) halves.At(x, y) = x < 2 ? 0xFF0000 : 0x0000FF;
    TBitmap three(3, 1);
    ResampleSmooth(halves, three, simd);
    EXPECT_EQ(three.At(0, 0), 0xFF0000u);
    EXPECT_EQ(three.At(1, 0), 0x800080u);
    EXPECT_EQ(three.At(2, 0), 0x0000FFu);
  }
}

// Noise through every kind of axis: each channel within a little over half
// a level of the exact filter (the nearest level, bar rounding of the
// fixed-point sums), and the same pixels from every instruction set.
TEST(Resample, NoiseStaysWithinHalfALevelOfTheExactFilter) {
  const struct {
    const char* Name;
    int SW, SH, DW, DH;
  } cases[] = {
      {"the photo's ratio, odd widths", 225, 150, 162, 108},
      {"nearly halves", 67, 41, 34, 21},
      {"just under one", 101, 99, 100, 98},
      {"to a thumbnail, many taps", 120, 90, 11, 8},
      {"grows", 13, 9, 40, 31},
      {"grows across, shrinks down", 19, 60, 45, 17},
      {"one axis kept", 37, 30, 37, 19},
      {"the other kept", 50, 23, 29, 23},
      {"a single column and row", 1, 1, 9, 3},
      {"widths around the vector blocks", 40, 8, 17, 7},
  };
  std::mt19937 random(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap src(c.SW, c.SH);
    for (int i = 0; i < c.SW * c.SH; ++i) src.Data()[i] = random() & 0xFFFFFF;
    const std::vector<double> exact = ExactFilter(src, c.DW, c.DH);
    TBitmap first;
    for (TSimd simd : Simds()) {
      SCOPED_TRACE(testing::Message() << "loops " << static_cast<int>(simd));
      TBitmap out(c.DW, c.DH);
      ResampleSmooth(src, out, simd);
      double worst = 0;
      for (size_t i = 0; i < exact.size(); ++i) {
        const int got = (out.Data()[i / 4] >> (8 * (i % 4))) & 0xFF;
        worst = std::max(worst, std::abs(got - exact[i]));
      }
      EXPECT_LE(worst, 0.5 + 1.0 / 32);
      if (first.IsEmpty())
        first = out;
      else
        EXPECT_EQ(out, first);
    }
  }
}

// Two decoders may each scale a band of one picture: the top band stops at
// a row chosen while it runs, the bottom band starts there on rows of its
// own. Every split must give the pixels of one pass and leave no row out.
TEST(Resample, BandsScaledApartMatchOnePass) {
  const struct {
    const char* Name;
    int SW, SH, DW, DH;
  } cases[] = {
      {"shrinks", 67, 41, 34, 21},     {"many taps", 120, 90, 11, 8}, {"grows", 13, 9, 40, 31},
      {"height kept", 50, 23, 29, 23}, {"to one row", 20, 15, 7, 1},
  };
  std::mt19937 random(11);
  for (const auto& c : cases) {
    TBitmap src(c.SW, c.SH);
    for (int i = 0; i < c.SW * c.SH; ++i) src.Data()[i] = random() & 0xFFFFFF;
    TBitmap whole(c.DW, c.DH);
    ResampleSmooth(src, whole);
    for (int split = 0; split <= c.DH; ++split) {
      SCOPED_TRACE(testing::Message() << c.Name << ", split at " << split);
      // A colour the filter never writes marks rows left out.
      TBitmap out(c.DW, c.DH, 0xFF000000);
      TRowResampler top(c.SW, c.SH, out);
      EXPECT_EQ(top.FirstSourceRow(), 0);
      int fed = 0;
      // The split is set while the top band runs, as a decoder on another
      // thread sets it: before the rows that complete row `split` come.
      const int before = split < c.DH ? top.FirstSourceRowOf(split) : c.SH;
      while (fed < before) top.AddRow(src.Row(fed++));
      top.SetEndRow(split);
      while (!top.Finished() && fed < c.SH) top.AddRow(src.Row(fed++));
      EXPECT_TRUE(top.Finished());
      TRowResampler bottom(c.SW, c.SH, out, split);
      const int first = bottom.FirstSourceRow();
      ASSERT_GE(first, 0);
      ASSERT_LE(first, c.SH);
      if (split < c.DH) {
        EXPECT_EQ(first, bottom.FirstSourceRowOf(split));
      }
      for (int y = first; y < c.SH && !bottom.Finished(); ++y) {
        TPixel* room = bottom.NextRow();
        std::copy_n(src.Row(y), c.SW, room);
        bottom.AddRow(room);
      }
      EXPECT_TRUE(bottom.Finished());
      EXPECT_EQ(out, whole);
    }
  }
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
