#include <gtest/gtest.h>

#include "base/Random.h"

#include <numbers>

#include "RegionProbe.h"
#include "base/Arith.h"
#include "effects/ComposeFrame.h"
#include "effects/PrimitivesPixels.h"
#include "effects/PrimitivesShapes.h"
#include "effects/StyleTable.h"

namespace {

// The region a style builds for one frame of a w x h picture; the random
// styles draw from a generator seeded with `seed`.
TRegion StyleRegion(int style, int w, int h, int progress, int step = 4, uint32_t seed = 1) {
  TBitmap screen(w, h), picture(w, h);
  std::vector<TRect> changed;
  TRandom random;
  random.SetSeed(seed);
  TFrameContext c(screen, picture, ComputeFrameQuantities(w, h, progress, step), changed, random);
  StyleRule(style)(c);
  EXPECT_TRUE(c.Region.has_value()) << style;
  EXPECT_EQ(c.Dest, (TRect{0, 0, w, h})) << style;
  return c.Region.value_or(TRegion());
}

// Width 800, step 4: StepLen 36. Even rows are y = 0..4, odd rows y = 5..9.
TEST(InterlacedStyles, BlindsSnapAndFillTheOddStripsInTheSecondHalf) {
  struct TCase {
    int Style, Progress;
    TSpans Even, Odd;
  };
  const TCase cases[] = {
      {ssBlindsFromRight, 47, {{48, 800}}, {}},           // reach 752: 752 + 36 < 800
      {ssBlindsFromRight, 48, {{0, 800}}, {}},            // reach 768: snapped
      {ssBlindsFromRight, 51, {{0, 800}}, {{784, 800}}},  // reach 816: second phase
      {ssBlindsFromLeft, 47, {{0, 752}}, {}},
      {ssBlindsLeftThenRight, 51, {{0, 800}}, {{784, 800}}},
      {ssBlindsRightThenLeft, 51, {{0, 800}}, {{0, 16}}},
      {ssCombHorizontal, 50, {{400, 800}}, {{0, 400}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Style) << " at " << c.Progress);
    const TRegion region = StyleRegion(c.Style, 800, 100, c.Progress);
    for (int y : {0, 4, 90}) EXPECT_EQ(RowSpans(region, y, 0, 800), c.Even) << y;
    for (int y : {5, 9, 95}) EXPECT_EQ(RowSpans(region, y, 0, 800), c.Odd) << y;
  }
}

TEST(InterlacedStyles, VerticalBlindsSnapLikeTheirHorizontalTwins) {
  // Height 800 > width: StepLen = MulDiv(800, 4, 90) = 36 again.
  const TRegion region = StyleRegion(ssBlindsFromBottom, 100, 800, 47);
  EXPECT_EQ(ColumnSpans(region, 0, 0, 800), (TSpans{{48, 800}}));
  EXPECT_EQ(ColumnSpans(region, 7, 0, 800), TSpans{});
}

// Right-and-bottom lattice intersected with left-and-top: at a quarter of a
// 100 x 100 frame only 5 x 5 squares remain in the top-right and bottom-left
// quarters, where a row of one meets a column of the other.
TEST(InterlacedStyles, LatticeIntersectionKeepsWhereBothCover) {
  const TRegion region = StyleRegion(ssLatticeIntersection, 100, 100, 25);
  const struct {
    int X, Y;
    bool In;
  } probes[] = {{52, 2, true}, {92, 42, true},  {2, 52, true},  {42, 92, true},
                {2, 2, false}, {52, 52, false}, {57, 2, false}, {52, 7, false}};
  for (const auto& p : probes) EXPECT_EQ(region.Contains(p.X, p.Y), p.In) << p.X << "," << p.Y;
}

// Points well inside and well outside each curved front at progress 25 of a
// 200 x 100 frame (GrowW 50, GrowH 25).
TEST(CurveStyles, FrontsAdvanceFromTheirSideOrCorner) {
  struct TCase {
    int Style;
    std::vector<TPoint> In, Out;
  };
  const TCase cases[] = {
      {ssCurveFromLeft, {{95, 50}, {5, 25}}, {{105, 50}, {5, 0}, {5, 99}}},
      {ssCurveFromRight, {{104, 50}, {194, 25}}, {{94, 50}, {194, 0}, {194, 99}}},
      {ssCurveFromTop, {{100, 45}, {100, 0}}, {{100, 55}, {0, 45}, {199, 45}}},
      {ssCurveFromBottom, {{100, 55}, {100, 99}}, {{100, 45}, {0, 55}, {199, 55}}},
      {ssCurveFromTopLeft, {{5, 5}, {50, 0}}, {{95, 45}, {110, 5}}},
      {ssCurveFromTopRight, {{194, 5}, {149, 0}}, {{104, 45}, {89, 5}}},
      {ssCurveFromBottomLeft, {{5, 94}, {50, 99}}, {{95, 54}, {110, 94}}},
      // The ellipse of this corner is 2H wide: (120, 95) is inside only then.
      {ssCurveFromBottomRight, {{194, 94}, {120, 95}}, {{104, 54}, {89, 94}}},
      {ssIrisOpen, {{100, 50}, {140, 50}, {100, 30}}, {{52, 27}, {45, 50}, {100, 20}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Style));
    const TRegion region = StyleRegion(c.Style, 200, 100, 25);
    for (const TPoint& p : c.In) EXPECT_TRUE(region.Contains(p.X, p.Y)) << p.X << "," << p.Y;
    for (const TPoint& p : c.Out) EXPECT_FALSE(region.Contains(p.X, p.Y)) << p.X << "," << p.Y;
  }
}

TEST(CurveStyles, IrisEmptyAtTheStartAndClosingAroundAnOpening) {
  const TRect frame{0, 0, 200, 100};
  EXPECT_TRUE(StyleRegion(ssIrisOpen, 200, 100, 0).IsEmpty());
  EXPECT_TRUE(StyleRegion(ssIrisClose, 200, 100, 0).Intersected(TRegion(frame)).IsEmpty());
  // At 75 the opening is (50, 25, 150, 75) with a 90 x 45 corner ellipse.
  const TRegion closing = StyleRegion(ssIrisClose, 200, 100, 75);
  for (const TPoint p : {TPoint{5, 5}, TPoint{52, 27}, TPoint{195, 95}, TPoint{100, 20}}) {
    EXPECT_TRUE(closing.Contains(p.X, p.Y)) << p.X << "," << p.Y;
  }
  EXPECT_FALSE(closing.Contains(100, 50));
  EXPECT_FALSE(closing.Contains(60, 50));
}

TEST(TriangleStyles, HalfwayTheFirstTriangleReachesTheOppositeCorners) {
  const TRegion region = StyleRegion(ssTriangleFromTopLeft, 800, 600, 50);
  for (const TPoint p : {TPoint{5, 5}, TPoint{700, 50}, TPoint{395, 295}, TPoint{5, 590}}) {
    EXPECT_TRUE(region.Contains(p.X, p.Y)) << p.X << "," << p.Y;
  }
  for (const TPoint p : {TPoint{405, 305}, TPoint{795, 595}, TPoint{795, 20}}) {
    EXPECT_FALSE(region.Contains(p.X, p.Y)) << p.X << "," << p.Y;
  }
}

TEST(TriangleStyles, GridCoversNominalCellsButNotTheWiderOnes) {
  const TRect frame{0, 0, 800, 600};
  // Leg 160, rise 120 over cells of 80 x 60: the frame is covered.
  EXPECT_EQ(StyleRegion(ssTriangleGrid, 800, 600, 100).Intersected(TRegion(frame)), TRegion(frame));
  // 64 x 64: leg and rise 12 over cells 6 or 7 wide. The 6 x 6 cell at the
  // origin is covered; the 7 x 7 cell at (12, 12) keeps its far corner.
  const TRegion small = StyleRegion(ssTriangleGrid, 64, 64, 100);
  EXPECT_EQ(small.Intersected(TRegion(TRect{0, 0, 6, 6})), TRegion(TRect{0, 0, 6, 6}));
  EXPECT_FALSE(small.Contains(18, 18));
  EXPECT_TRUE(small.Contains(17, 17));
}

// The grid moves one triangle to every cell; that must equal drawing each.
TEST(TriangleStyles, GridEqualsTheUnionOfItsHundredTriangles) {
  for (const auto& [w, h, p] :
       {std::tuple{203, 117, 37}, std::tuple{64, 64, 100}, std::tuple{99, 301, 61}}) {
    const TFrameQuantities q = ComputeFrameQuantities(w, h, p, 4);
    const int leg = q.GrowW / 5, rise = MulDiv(leg, h, w);
    TRegion expected;
    for (int i = 0; i < 10; ++i) {
      for (int j = 0; j < 10; ++j) {
        const int x = j * w / 10, y = i * h / 10;
        expected.Unite(BuildTriangleRegion(x, y, x + leg, y, x, y + rise));
      }
    }
    EXPECT_EQ(StyleRegion(ssTriangleGrid, w, h, p), expected) << w << "x" << h;
  }
}

TEST(ScatterStyles, RandomBlocksUseThePitchOfTheProgress) {
  struct TCase {
    int Progress, Size;
  };
  for (const TCase& c : {TCase{1, 12}, TCase{50, 17}, TCase{100, 22}}) {
    const TRegion region = StyleRegion(ssRandomBlocks, 800, 600, c.Progress, 4, 3);
    EXPECT_EQ(region, ExpectedBlocks(3, 800, 600, c.Progress, c.Size)) << c.Progress;
  }
}

// A 20 x 20 picture at progress 1 has 400 grid points: most seeds draw some
// of them, and a seed that draws none shows no block at all.
TEST(ScatterStyles, RandomBlocksWithNoPointDrawnShowNothing) {
  int emptyFrames = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    emptyFrames += StyleRegion(ssRandomBlocks, 20, 20, 1, 4, seed).IsEmpty();
  }
  EXPECT_GT(emptyFrames, 0);
  EXPECT_LT(emptyFrames, 200);
}

TBitmap Numbered(int w, int h, int salt) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.At(x, y) = TPixel((y * 977 + x * 131 + salt) & 0xFFFFFF);
  }
  return b;
}

TEST(PixelStyles, CrossFadeAddsTheTwoTruncatedShares) {
  TRandom random;
  TBitmap screen;
  ComposeFrame(screen, TBitmap(5, 3, 0xFFFF00), TBitmap(5, 3, 0xFF00FF), 50, ssCrossFade, 4,
               random);
  EXPECT_EQ(screen, TBitmap(5, 3, 0xFE7F7F));
}

TEST(PixelStyles, SwingsTurnAboutAPixelOutsideTheirCorner) {
  TRandom random;
  const int w = 61, h = 40;
  const TBitmap old = Numbered(w, h, 1), picture = Numbered(w, h, 99);
  const struct {
    int Style, X, Y;
  } cases[] = {{ssSwingTopLeft, -1, -1},
               {ssSwingBottomLeft, -1, h},
               {ssSwingTopRight, w, -1},
               {ssSwingBottomRight, w, h}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Style);
    TBitmap screen;
    ComposeFrame(screen, old, picture, 0, c.Style, 4, random);
    EXPECT_EQ(screen, old);
    ComposeFrame(screen, old, picture, 50, c.Style, 4, random);
    TBitmap expected = old;
    RotatePicture(expected, picture, c.X, c.Y, std::numbers::pi / 4);
    EXPECT_EQ(screen, expected);
    EXPECT_NE(screen, old);
  }
}

// Every region and pixel style ends on the new picture and starts on the old
// one; a region style shows each pixel of one of the two in its place.
TEST(AllStyles, EndsAreExactAndFramesMixOnlyTheTwoPictures) {
  TRandom random;
  for (const auto& [w, h] : {std::pair{37, 23}, std::pair{23, 37}}) {
    const TBitmap old = Numbered(w, h, 1), picture = Numbered(w, h, 99);
    for (int style = FirstRegionStyle; style <= StyleCount; ++style) {
      SCOPED_TRACE(testing::Message() << style << " " << w << "x" << h);
      ASSERT_NE(StyleRule(style), nullptr);
      TBitmap screen;
      ComposeFrame(screen, old, picture, 100, style, 4, random);
      EXPECT_EQ(screen, picture);
      ComposeFrame(screen, old, picture, 0, style, 4, random);
      EXPECT_EQ(screen, old);
      if (StyleDrawMode(style) == dmPixel) continue;
      ComposeFrame(screen, old, picture, 50, style, 4, random);
      int mixed = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          mixed += screen.At(x, y) != old.At(x, y) && screen.At(x, y) != picture.At(x, y);
        }
      }
      EXPECT_EQ(mixed, 0);
    }
  }
}

TEST(AllStyles, EmptyOrThinPicturesAndStylesAbove127NeverCrash) {
  TRandom random;
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 7}, std::pair{7, 0}, std::pair{1, 1},
                             std::pair{5000, 2}, std::pair{2, 5000}}) {
    for (int style = FirstRegionStyle; style <= 255; ++style) {
      for (int progress : {0, 1, 50, 99, 100}) {
        TBitmap screen;
        const TFrameResult result =
            ComposeFrame(screen, TBitmap(w, h, 1), TBitmap(w, h, 2), progress, style, 4, random);
        EXPECT_EQ(result.Composed, style <= StyleCount);
      }
    }
  }
  TBitmap screen;
  const TBitmap old(9, 9, 1);
  EXPECT_FALSE(ComposeFrame(screen, old, TBitmap(9, 9, 2), 50, 200, 4, random).Composed);
  EXPECT_EQ(screen, old);
}

}  // namespace
