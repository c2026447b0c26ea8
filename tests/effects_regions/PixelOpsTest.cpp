#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effects/PrimitivesPixels.h"

namespace {

TBitmap Filled(int w, int h, TPixel p) {
  return TBitmap(w, h, p);
}

// A picture whose every pixel differs, so that misplaced samples show.
TBitmap Numbered(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.At(x, y) = TPixel((y * 977 + x * 131 + 7) & 0xFFFFFF);
  }
  return b;
}

TEST(BlendPictures, EachByteIsTheSumOfTwoTruncatedShares) {
  struct TCase {
    TPixel Target, Source;
    int Percent;
    TPixel Expected;
  };
  const TCase cases[] = {
      {0xFF0000, 0x000000, 50, 0x7F0000},  // 127
      {0xFFFFFF, 0xFFFFFF, 50, 0xFEFEFE},  // 127 + 127
      {0xC86432, 0x6432FF, 37, 0xA3517D},  // 126+37, 63+18, 31+94
      {0x123456, 0xABCDEF, 0, 0x123456},   {0x123456, 0xABCDEF, 100, 0xABCDEF},
      {0x010101, 0xFFFFFF, 1, 0x020202},    // 0 + 2 each
      {0x123456, 0xABCDEF, 150, 0xABCDEF},  // clamped to 100
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Percent);
    // An odd width exercises the tail behind the vectorised part.
    TBitmap target = Filled(37, 3, c.Target);
    BlendPictures(target, Filled(37, 3, c.Source), c.Percent);
    EXPECT_EQ(target, Filled(37, 3, c.Expected));
  }
}

// Every byte value at every percentage, each share on its own.
TEST(BlendPictures, EveryByteAtEveryPercentage) {
  TBitmap bytes(256, 1), zero(256, 1);
  for (int v = 0; v < 256; ++v) bytes.At(v, 0) = TPixel(v * 0x010101);
  for (int percent = 0; percent <= 100; ++percent) {
    TBitmap kept = bytes, taken = zero;
    BlendPictures(kept, zero, percent);
    BlendPictures(taken, bytes, percent);
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(kept.At(v, 0), TPixel(v * (100 - percent) / 100 * 0x010101)) << v << " " << percent;
      ASSERT_EQ(taken.At(v, 0), TPixel(v * percent / 100 * 0x010101)) << v << " " << percent;
    }
  }
}

// Frames drawn in bands blend from the old picture into a frame that does not
// hold it: inside the area the result is the in-place blend of a copy of the
// old picture, outside it the frame is untouched.
TEST(BlendPictures, FromAThirdPictureIsTheInPlaceBlendOfItsCopy) {
  const TBitmap old = Numbered(41, 23);
  TBitmap source(41, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 41; ++x) source.At(x, y) = TPixel((x * 5 + y * 71) * 0x010203 & 0xFFFFFF);
  const TRect areas[] = {
      WholeBitmap, {0, 7, 41, 12}, {3, 0, 38, 23}, {40, 22, 41, 23}, {5, 5, 5, 9}};
  for (const TRect& area : areas) {
    for (const int percent : {0, 1, 37, 99, 100}) {
      SCOPED_TRACE(testing::Message() << area.Left << "," << area.Top << "," << area.Right << ","
                                      << area.Bottom << " " << percent);
      TBitmap expected = old;
      BlendPictures(expected, source, percent, area);
      TBitmap frame = Filled(41, 23, 0xABCDEF);
      BlendPictures(frame, source, percent, area, &old);
      for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 41; ++x) {
          const TPixel want = area.Contains(x, y) ? expected.At(x, y) : TPixel(0xABCDEF);
          ASSERT_EQ(frame.At(x, y), want) << x << "," << y;
        }
      }
    }
  }
}

TEST(BlendPictures, EmptyPicturesAreLeftAlone) {
  TBitmap empty;
  BlendPictures(empty, TBitmap(), 50);
  EXPECT_TRUE(empty.IsEmpty());
}

// The rule written out directly, one sample at a time in extended precision.
TBitmap Rotated(const TBitmap& target, const TBitmap& source, int px, int py, double angle) {
  TBitmap result = target;
  const long double s = std::sin(static_cast<long double>(angle));
  const long double c = std::cos(static_cast<long double>(angle));
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < source.Width(); ++x) {
      const long double dx = x - px, dy = y - py;
      const long long sx = px + std::llrint(dx * c - dy * s);
      const long long sy = py + std::llrint(dx * s + dy * c);
      if (sx >= 0 && sx < source.Width() && sy >= 0 && sy < source.Height()) {
        result.At(x, y) = source.At(int(sx), int(sy));
      }
    }
  }
  return result;
}

TEST(RotatePicture, AngleZeroCopiesAndAQuarterTurnAboutACornerChangesNothing) {
  const TBitmap source = Numbered(150, 97);
  const TBitmap old = Filled(150, 97, 0x00FF00);
  TBitmap copy = old;
  RotatePicture(copy, source, -1, -1, 0.0);
  EXPECT_EQ(copy, source);
  const struct { int X, Y; } pivots[] = {{-1, -1}, {-1, 97}, {150, -1}, {150, 97}};
  for (const auto& p : pivots) {
    TBitmap frame = old;
    RotatePicture(frame, source, p.X, p.Y, std::numbers::pi / 2);
    EXPECT_EQ(frame, old) << p.X << "," << p.Y;
  }
}

// Sizes that cross the tiles the rotation works in, pivots at the corners and
// inside, several angles: every pixel as the rule gives it.
TEST(RotatePicture, MatchesTheRuleSampleBySample) {
  const TBitmap source = Numbered(150, 97);
  const TBitmap old = Filled(150, 97, 0x00FF00);
  const struct {
    int X, Y;
    double Angle;
  } cases[] = {{-1, -1, std::numbers::pi / 4},
               {150, 97, 0.3},
               {-1, 97, 1.2},
               {150, -1, 0.05},
               {75, 48, -2.0},
               {-1, -1, std::numbers::pi / 2 - 1e-3},
               {40, 1000, 0.7},
               {1 << 30, 5, 0.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " " << c.Angle);
    TBitmap frame = old;
    RotatePicture(frame, source, c.X, c.Y, c.Angle);
    EXPECT_EQ(frame, Rotated(old, source, c.X, c.Y, c.Angle));
  }
}

// The swings' pivots over a quarter turn, in both directions.
TEST(RotatePicture, MatchesTheRuleAtTheCornerPivotsOverAQuarterTurn) {
  const TBitmap source = Numbered(150, 97);
  const TBitmap old = Filled(150, 97, 0x00FF00);
  const struct { int X, Y; } pivots[] = {{-1, -1}, {-1, 97}, {150, -1}, {150, 97}};
  for (const auto& p : pivots) {
    for (int k = -20; k <= 20; ++k) {
      const double angle = k * std::numbers::pi / 40;
      TBitmap frame = old;
      RotatePicture(frame, source, p.X, p.Y, angle);
      ASSERT_EQ(frame, Rotated(old, source, p.X, p.Y, angle)) << p.X << "," << p.Y << " " << k;
    }
  }
}

// With a background the frame need not hold the old picture: inside the area
// every pixel is the rule's result over the background, outside it nothing
// changes. Areas as the bands cut them, across the rotation's tiles.
TEST(RotatePicture, ABackgroundFillsWhatTheTurnLeaves) {
  const TBitmap source = Numbered(300, 97);
  const TBitmap old = Filled(300, 97, 0x00FF00);
  const TRect areas[] = {WholeBitmap, {0, 31, 300, 66}, {100, 0, 260, 97}, {0, 96, 300, 97}};
  const struct { int X, Y; } pivots[] = {{-1, -1}, {-1, 97}, {300, -1}, {300, 97}, {1 << 30, 5}};
  for (const TRect& area : areas) {
    for (const auto& p : pivots) {
      for (const double angle : {0.0, 0.02, 0.157, 0.8, std::numbers::pi / 2, -0.3}) {
        SCOPED_TRACE(testing::Message()
                     << area.Top << "-" << area.Bottom << " " << p.X << "," << p.Y << " " << angle);
        const TBitmap turned = Rotated(old, source, p.X, p.Y, angle);
        TBitmap frame = Filled(300, 97, 0xABCDEF);
        RotatePicture(frame, source, p.X, p.Y, angle, area, &old);
        for (int y = 0; y < 97; ++y) {
          for (int x = 0; x < 300; ++x) {
            const TPixel want = area.Contains(x, y) ? turned.At(x, y) : TPixel(0xABCDEF);
            ASSERT_EQ(frame.At(x, y), want) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(RotatePicture, EmptyOrMismatchedPicturesAreLeftAlone) {
  TBitmap empty;
  RotatePicture(empty, TBitmap(), -1, -1, 0.5);
  EXPECT_TRUE(empty.IsEmpty());
  TBitmap small = Filled(3, 3, 5);
  RotatePicture(small, Numbered(4, 3), -1, -1, 0.0);
  EXPECT_EQ(small, Filled(3, 3, 5));
  // A background of another size is not read.
  RotatePicture(small, Numbered(3, 3), -1, -1, 0.5, WholeBitmap, &empty);
  EXPECT_EQ(small, Filled(3, 3, 5));
}

}  // namespace
