// Whole frames: the ends of a transition, the pieces drawn regardless of the
// progress, style 0, bad style numbers and empty pictures.
#include <gtest/gtest.h>

#include <vector>

#include "TestPictures.h"
#include "base/Random.h"
#include "effects/ComposeFrame.h"
#include "effects/StyleTable.h"
#include "raster/Blit.h"

namespace {

// Pixels where the frame is not the old picture.
std::vector<TPoint> ChangedPixels(const TBitmap& frame, const TBitmap& old) {
  std::vector<TPoint> out;
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      if (frame.At(x, y) != old.At(x, y)) out.push_back({x, y});
    }
  }
  return out;
}

// The random styles draw from the fixture's generator.
class ComposeFrameTest : public ::testing::Test {
 protected:
  TRandom Random;
};

const std::pair<int, int> Sizes[] = {{37, 23}, {23, 37}, {32, 32}, {61, 1}, {120, 90}, {400, 30}};

TEST_F(ComposeFrameTest, ProgressHundredGivesTheNewPictureForEveryStyle) {
  Random.SetSeed(7);
  for (const auto& [w, h] : Sizes) {
    const TBitmap old = OldPicture(w, h), picture = NewPicture(w, h);
    for (int style = 0; style <= StyleCount; ++style) {
      TBitmap frame;
      const TFrameResult r = ComposeFrame(frame, old, picture, 100, style, 4, Random);
      ASSERT_TRUE(frame == picture) << "style " << style << " " << w << "x" << h;
      ASSERT_TRUE(r.Composed);
    }
  }
}

// At 0 only the earlier pieces of the multi-piece styles show anything new, and
// only inside the rectangles they report.
TEST_F(ComposeFrameTest, ProgressZeroKeepsTheOldPictureOutsideEarlierPieces) {
  Random.SetSeed(7);
  for (const auto& [w, h] : Sizes) {
    const TBitmap old = OldPicture(w, h), picture = NewPicture(w, h);
    for (int style = 1; style <= StyleCount; ++style) {
      TBitmap frame;
      const TFrameResult r = ComposeFrame(frame, old, picture, 0, style, 4, Random);
      std::vector<TRect> earlier(r.Changed.begin(), r.Changed.end() - 1);
      for (const TPoint& p : ChangedPixels(frame, old)) {
        bool inside = false;
        for (const TRect& e : earlier) inside = inside || e.Contains(p.X, p.Y);
        ASSERT_TRUE(inside) << "style " << style << " " << w << "x" << h << " pixel " << p.X << ","
                            << p.Y;
      }
    }
  }
}

TEST_F(ComposeFrameTest, ProgressZeroPiecesShownRegardless) {
  const int w = 10, h = 8;
  const TBitmap old = OldPicture(w, h), picture = NewPicture(w, h);
  struct TCase {
    int Style;
    std::vector<TPoint> Pixels;  // in row order
  };
  std::vector<TPoint> column0, style57;
  for (int y = 0; y < h; ++y) column0.push_back({0, y});
  // The top-left quarter's last column at the left edge, the top-right
  // quarter's last row along the top edge.
  for (int x = 0; x < w; ++x) {
    if (x == 0 || x >= 4) style57.push_back({x, 0});
  }
  for (int y = 1; y <= 4; ++y) style57.push_back({0, y});
  const TCase cases[] = {
      {ssWipeToVCenter, column0},
      {ssCornersWipeToCenter, {{0, 0}, {0, 7}, {9, 7}}},
      {ssQuartersSlideIn, style57},
      {ssSlideFromRight, {}},
      {ssCrossFade, {}},
  };
  for (const TCase& c : cases) {
    TBitmap frame;
    ComposeFrame(frame, old, picture, 0, c.Style, 4, Random);
    const std::vector<TPoint> changed = ChangedPixels(frame, old);
    EXPECT_EQ(changed, c.Pixels) << "style " << c.Style;
    for (const TPoint& p : changed) EXPECT_EQ(frame.At(p.X, p.Y) >> 16, 0x02u);
  }
  // Piece 1 of style 12 is in place: the left column of the new picture.
  TBitmap frame;
  ComposeFrame(frame, old, picture, 0, ssWipeToVCenter, 4, Random);
  for (int y = 0; y < h; ++y) EXPECT_EQ(frame.At(0, y), picture.At(0, y));
}

TEST_F(ComposeFrameTest, InPlaceAndSmearPixels) {
  const TBitmap old = OldPicture(800, 4), picture = NewPicture(800, 4);
  TBitmap frame;
  ComposeFrame(frame, old, picture, 50, ssWipeFromLeft, 4, Random);
  for (int x = 0; x < 800; ++x) {
    ASSERT_EQ(frame.At(x, 2), x < 400 ? picture.At(x, 2) : old.At(x, 2)) << x;
  }
  // Columns 400..439 of the new picture fill columns 400..799 of the frame,
  // in order and each ten times.
  ComposeFrame(frame, old, picture, 50, ssSmearFromLeft, 4, Random);
  for (int x = 0; x < 800; ++x) {
    const int column = x < 400 ? x : 400 + (x - 400) / 10;
    ASSERT_EQ(frame.At(x, 1), picture.At(column, 1)) << x;
  }
}

// The roll's strip shows the picture ahead of the front mirrored: the source
// column falls as the frame column rises.
TEST_F(ComposeFrameTest, RollStripIsMirrored) {
  const TBitmap old = OldPicture(100, 3), picture = NewPicture(100, 3);
  TBitmap frame;
  ComposeFrame(frame, old, picture, 50, ssRollFromLeft, 4, Random);  // front 50, fold 10
  for (int x = 0; x < 50; ++x) ASSERT_EQ(frame.At(x, 1), picture.At(x, 1));
  int previous = 1000;
  for (int x = 50; x < 60; ++x) {
    const int column = (frame.At(x, 1) >> 8) & 0xFF;
    EXPECT_EQ(frame.At(x, 1) >> 16, 0x02u) << x;
    EXPECT_GE(column, 60) << x;
    EXPECT_LT(column, 70) << x;
    EXPECT_LE(column, previous) << x;
    previous = column;
  }
  EXPECT_GT((frame.At(50, 1) >> 8) & 0xFF, (frame.At(59, 1) >> 8) & 0xFF);
  for (int x = 61; x < 100; ++x) ASSERT_EQ(frame.At(x, 1), old.At(x, 1)) << x;
}

// Without a before-frame hook the old picture is copied only where the new one
// will not cover it; the frame must be the same as with the full copy first.
TEST_F(ComposeFrameTest, SkippingCoveredOldPixelsChangesNothing) {
  TFrameHooks watcher;
  watcher.BeforeNewFrame = [](const TBitmap&, TBitmap&) {};
  for (const auto& [w, h] : Sizes) {
    const TBitmap old = OldPicture(w, h), picture = NewPicture(w, h);
    for (int style = 1; style <= StyleCount; ++style) {
      for (int p = 0; p <= 100; p += 3) {
        TBitmap fast, full;
        Random.SetSeed(p);
        ComposeFrame(fast, old, picture, p, style, 4, Random);
        Random.SetSeed(p);
        ComposeFrame(full, old, picture, p, style, 4, Random, watcher);
        ASSERT_TRUE(fast == full) << "style " << style << " " << w << "x" << h << " P=" << p;
      }
    }
  }
}

// An old picture of another size is read only where it has pixels: the frame
// is the one composed with the old picture cut or padded to the new size,
// the padding being what the frame held before (run it under ASan: a read
// past a smaller old picture shows there).
TEST_F(ComposeFrameTest, AnOldPictureOfAnotherSizeIsReadOnlyInsideItself) {
  constexpr TPixel kBefore = 0x00ABCDEF;
  const int newW = 48, newH = 36;
  const TBitmap picture = NewPicture(newW, newH);
  const std::pair<int, int> oldSizes[] = {{20, 15}, {48, 10}, {10, 36}, {70, 50}, {60, 20}};
  for (const auto& [ow, oh] : oldSizes) {
    const TBitmap old = OldPicture(ow, oh);
    TBitmap fitted(newW, newH, kBefore);
    CopyRect(fitted, {0, 0}, old, old.Bounds());
    for (int style = 1; style <= StyleCount; ++style) {
      for (int p : {1, 27, 50, 73, 99}) {
        TBitmap frame(newW, newH, kBefore), expected(newW, newH, kBefore);
        Random.SetSeed(p);
        ComposeFrame(frame, old, picture, p, style, 4, Random);
        Random.SetSeed(p);
        ComposeFrame(expected, fitted, picture, p, style, 4, Random);
        ASSERT_TRUE(frame == expected)
            << "style " << style << " old " << ow << "x" << oh << " P=" << p;
      }
    }
  }
}

TEST_F(ComposeFrameTest, InvalidatedRectangles) {
  const TBitmap old = OldPicture(80, 60), picture = NewPicture(80, 60);
  TBitmap frame;
  EXPECT_EQ(ComposeFrame(frame, old, picture, 50, ssWipeFromLeft, 4, Random).Changed,
            (std::vector<TRect>{{0, 0, 40, 60}}));
  EXPECT_EQ(ComposeFrame(frame, old, picture, 50, ssCrossFade, 4, Random).Changed,
            (std::vector<TRect>{{0, 0, 80, 60}}));
  EXPECT_EQ(ComposeFrame(frame, old, picture, 50, ssIrisOpen, 4, Random).Changed,
            (std::vector<TRect>{{0, 0, 80, 60}}));
  EXPECT_EQ(ComposeFrame(frame, old, picture, 50, ssWipeToVCenter, 4, Random).Changed,
            (std::vector<TRect>{{0, 0, 21, 60}, {59, 0, 80, 60}}));
}

TEST_F(ComposeFrameTest, StyleAbove127LeavesTheOldPictureAndReportsNothing) {
  const TBitmap old = OldPicture(12, 9), picture = NewPicture(12, 9);
  for (int style : {128, 200, 255}) {
    int before = 0;
    TFrameHooks hooks;
    hooks.BeforeNewFrame = [&](const TBitmap&, TBitmap&) { ++before; };
    TBitmap frame;
    const TFrameResult r = ComposeFrame(frame, old, picture, 50, style, 4, Random, hooks);
    EXPECT_TRUE(frame == old);
    EXPECT_FALSE(r.Composed);
    EXPECT_TRUE(r.Changed.empty());
    EXPECT_EQ(before, 1);
    ComposeFrame(frame, old, picture, 100, style, 4, Random);
    EXPECT_TRUE(frame == old) << "not even at 100";
  }
}

TEST_F(ComposeFrameTest, CustomStyle) {
  const TBitmap old = OldPicture(12, 9), picture = NewPicture(12, 9);
  TBitmap frame;
  // Without a handler the new picture shows at once and the run is complete.
  TFrameResult r = ComposeFrame(frame, old, picture, 10, 0, 4, Random);
  EXPECT_TRUE(frame == picture);
  EXPECT_TRUE(r.ProgressSetTo100);
  // A handler that leaves no clip: the whole new picture in between, the old
  // one at 0.
  TFrameHooks hooks;
  hooks.CustomDraw = [](const TBitmap&, TBitmap&, std::optional<TRegion>&) {};
  r = ComposeFrame(frame, old, picture, 30, 0, 4, Random, hooks);
  EXPECT_TRUE(frame == picture);
  EXPECT_FALSE(r.ProgressSetTo100);
  ComposeFrame(frame, old, picture, 0, 0, 4, Random, hooks);
  EXPECT_TRUE(frame == old);
  // A handler's clip shapes the reveal.
  hooks.CustomDraw = [](const TBitmap&, TBitmap&, std::optional<TRegion>& clip) {
    clip = TRegion(TRect{2, 3, 5, 4});
  };
  ComposeFrame(frame, old, picture, 30, 0, 4, Random, hooks);
  EXPECT_EQ(ChangedPixels(frame, old), (std::vector<TPoint>{{2, 3}, {3, 3}, {4, 3}}));
}

TEST_F(ComposeFrameTest, WhatBeforeNewFrameDrawsStaysUnderTheNewPicture) {
  const TBitmap old = OldPicture(10, 10), picture = NewPicture(10, 10);
  TFrameHooks hooks;
  hooks.BeforeNewFrame = [](const TBitmap&, TBitmap& screen) { screen.At(9, 9) = 0x123456; };
  TBitmap frame;
  ComposeFrame(frame, old, picture, 50, ssWipeFromLeft, 4, Random, hooks);
  EXPECT_EQ(frame.At(9, 9), 0x123456u);
  EXPECT_EQ(frame.At(0, 0), picture.At(0, 0));
}

TEST_F(ComposeFrameTest, EmptyPicturesDrawNothingAndDoNotCrash) {
  const std::pair<int, int> sizes[] = {{0, 0}, {0, 40}, {40, 0}};
  for (const auto& [w, h] : sizes) {
    const TBitmap old(w, h), picture(w, h);
    for (int style = 0; style <= 255; ++style) {
      for (int p : {0, 1, 50, 99, 100}) {
        TBitmap frame(3, 3);
        ComposeFrame(frame, old, picture, p, style, 4, Random);
        ASSERT_EQ(frame.Width(), w);
        ASSERT_EQ(frame.Height(), h);
      }
    }
  }
}

// Very long thin pictures push the geometry far outside the frame (slides,
// unstretches) without drawing outside the bitmap.
TEST_F(ComposeFrameTest, ExtremeAspectRatios) {
  Random.SetSeed(3);
  for (const auto& [w, h] : {std::pair{30000, 2}, std::pair{2, 30000}}) {
    const TBitmap old = OldPicture(w, h), picture = NewPicture(w, h);
    for (int style = 0; style <= StyleCount; ++style) {
      TBitmap frame;
      for (int p : {1, 50}) ComposeFrame(frame, old, picture, p, style, 100, Random);
      ComposeFrame(frame, old, picture, 100, style, 100, Random);
      ASSERT_TRUE(frame == picture) << "style " << style << " " << w << "x" << h;
    }
  }
}

TEST_F(ComposeFrameTest, OutOfRangeProgressAndStepAreClamped) {
  const TBitmap old = OldPicture(20, 10), picture = NewPicture(20, 10);
  TBitmap frame, expected;
  ComposeFrame(frame, old, picture, 250, ssWipeFromLeft, 4, Random);
  EXPECT_TRUE(frame == picture);
  ComposeFrame(frame, old, picture, -5, ssWipeFromLeft, 4, Random);
  EXPECT_TRUE(frame == old);
  ComposeFrame(frame, old, picture, 40, ssBlindsFromRight, 0, Random);
  ComposeFrame(expected, old, picture, 40, ssBlindsFromRight, 1, Random);
  EXPECT_TRUE(frame == expected);
}

TEST(StyleNames, EveryStyleHasItsOwnName) {
  EXPECT_EQ(StyleName(1), "ssSqueezeFromRight");
  EXPECT_EQ(StyleName(57), "ssQuartersSlideIn");
  EXPECT_EQ(StyleName(118), "ssCrossFade");
  EXPECT_EQ(StyleName(127), "ssRandomBlocks");
  EXPECT_EQ(StyleName(0), "");
  EXPECT_EQ(StyleName(128), "");
  for (int a = 1; a <= StyleCount; ++a) {
    EXPECT_TRUE(StyleName(a).starts_with("ss"));
    for (int b = a + 1; b <= StyleCount; ++b) EXPECT_NE(StyleName(a), StyleName(b));
  }
}

}  // namespace
