/*
 * Checks the two scattered regions: the sparkling edge, a solid front followed by a fringe of
 * randomly set cells that thins out with distance, and the block dissolve, squares drawn on a grid
 * whose pitch depends on the percentage. Each build draws from a TRandom. Tests that compare exact
 * regions or directions reseed it before every build, so that a result depends only on the seed
 * and not on earlier draws. The statistical test counts hits over many seeds instead of fixing one
 * layout.
 */
#include <gtest/gtest.h>

#include "RegionProbe.h"
#include "base/Random.h"
#include "effects/PrimitivesScatter.h"

namespace {

// Width 800: fringe 80 deep, cells of 4, 20 candidate cells, the first 15 near.
TEST(SparkleEdgeRegion, SolidFrontWithTheTwoNearestCellsAlwaysSet) {
  TRandom random;
  // Reseeding before each of the two builds gives the left and right fronts the same draws for a
  // given seed.
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    random.SetSeed(seed);
    const TRegion fromLeft = BuildSparkleEdgeRegion(400, 0, 800, 40, 2, 0, random);
    random.SetSeed(seed);
    const TRegion fromRight = BuildSparkleEdgeRegion(400, 0, 800, 40, 1, 0, random);
    EXPECT_TRUE(fromLeft.IsValid());
    for (int y = 0; y < 40; ++y) {
      const TSpans left = RowSpans(fromLeft, y, -10, 810);
      ASSERT_FALSE(left.empty());
      // From the left, each row is solid from 0 to at least 408, which is 400 plus the two certain
      // cells of 4. Nothing lies past 480, which is 400 plus the 80-pixel fringe. Every span ends
      // on the 4-pixel grid counted from 400.
      EXPECT_EQ(left.front().first, 0);
      EXPECT_GE(left.front().second, 408);
      EXPECT_LE(left.back().second, 480);
      for (const auto& [a, b] : left) EXPECT_EQ((b - 400) % 4, 0) << y;
      const TSpans right = RowSpans(fromRight, y, -10, 810);
      ASSERT_FALSE(right.empty());
      // Mirrored for the right: a reach of 400 puts the front at 400. The two certain cells bring
      // the start to 392 or lower, and the fringe stops at 320.
      EXPECT_EQ(right.back().second, 800);
      EXPECT_LE(right.back().first, 392);
      EXPECT_GE(right.front().first, 320);
    }
  }
}

// A cell k places ahead is set with probability 2/k in the near part of the
// fringe and 1/k beyond; a pixel row lies in two overlapping strips.
TEST(SparkleEdgeRegion, CellsThinOutAwayFromTheFront) {
  TRandom random;
  int near3 = 0, far20 = 0, rows = 0;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    random.SetSeed(seed);
    const TRegion region = BuildSparkleEdgeRegion(400, 0, 800, 40, 2, 0, random);
    for (int y = 2; y < 40; ++y, ++rows) {
      near3 += region.Contains(409, y);  // cell 3: 2/3 per strip
      far20 += region.Contains(477, y);  // cell 20: 1/20 per strip
    }
  }
  // A row is missed only when both of its strips miss, so near is about 1 - (1/3)^2 ≈ 0.89 and far
  // about 1 - 0.95^2 ≈ 0.10, each averaged over 50 × 38 samples.
  const double near = double(near3) / rows, far = double(far20) / rows;
  EXPECT_NEAR(near, 1 - (1.0 / 3) * (1.0 / 3), 0.06);
  EXPECT_NEAR(far, 1 - 0.95 * 0.95, 0.05);
}

TEST(SparkleEdgeRegion, FullReachHasNoFringe) {
  TRandom random;
  // A reach equal to the width leaves no room for a fringe, so even a probe out to 900 sees the
  // single span 0..800.
  const TRegion region = BuildSparkleEdgeRegion(800, 0, 800, 40, 1, 0, random);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(RowSpans(region, y, -10, 900), (TSpans{{0, 800}}));
}

// Under 600 pixels the cells are 2 wide and the strips advance one pixel at a
// time, so the last strip starts at height - 1.
TEST(SparkleEdgeRegion, SmallPicturesUseTwoPixelStripsOnAOnePixelPitch) {
  TRandom random;
  // Width 500 is under 600, so the strips are 2 tall and start at every y. The last one starts at
  // 9 and ends at 11.
  const TRegion rows = BuildSparkleEdgeRegion(250, 0, 500, 10, 2, 0, random);
  EXPECT_EQ(ColumnSpans(rows, 0, -5, 20), (TSpans{{0, 11}}));
  const TRegion columns = BuildSparkleEdgeRegion(0, 250, 10, 500, 0, 2, random);
  EXPECT_EQ(RowSpans(columns, 0, -5, 20), (TSpans{{0, 11}}));
}

TEST(SparkleEdgeRegion, ColumnsFromTheBottom) {
  TRandom random;
  // The vertical twin of the from-the-right case: a front at 400 counted up from 800, solid to at
  // least 392 and fringed no further than 320.
  const TRegion region = BuildSparkleEdgeRegion(0, 400, 40, 800, 0, 1, random);
  for (int x = 0; x < 40; ++x) {
    const TSpans spans = ColumnSpans(region, x, -10, 810);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.back().second, 800);
    EXPECT_LE(spans.back().first, 392);
    EXPECT_GE(spans.front().first, 320);
  }
}

TEST(BlockDissolveRegion, GridPitchGrowsWithThePercentage) {
  TRandom random;
  struct TCase {
    int Width, Height, Percent, Size;
  };
  const TCase cases[] = {
      {800, 600, 1, 12}, {800, 600, 50, 17}, {800, 600, 100, 22}, {640, 480, 100, 19},
      {37, 23, 30, 3},   {10, 10, 5, 1},     {3, 200, 99, 9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " at " << c.Percent);
    // Each case starts from seed 7, the same seed handed to ExpectedBlocks, so both sides draw the
    // same grid points.
    random.SetSeed(7);
    const TRegion region = BuildBlockDissolveRegion(c.Width, c.Height, c.Percent, random);
    EXPECT_TRUE(region.IsValid());
    EXPECT_EQ(region, ExpectedBlocks(7, c.Width, c.Height, c.Percent, c.Size));
  }
}

TEST(BlockDissolveRegion, NothingAtZeroAndEverySquareAtAHundred) {
  TRandom random;
  EXPECT_TRUE(BuildBlockDissolveRegion(640, 480, 0, random).IsEmpty());
  // Size 19: grid points up to 627 and 475, each square reaching 19 further.
  EXPECT_EQ(BuildBlockDissolveRegion(640, 480, 100, random), TRegion(TRect{-19, -19, 646, 494}));
}

TEST(ScatterRegions, EmptyPicturesGiveEmptyRegions) {
  TRandom random;
  // A zero width or height yields nothing whatever the percentage or the kinds.
  EXPECT_TRUE(BuildBlockDissolveRegion(0, 480, 50, random).IsEmpty());
  EXPECT_TRUE(BuildBlockDissolveRegion(640, 0, 50, random).IsEmpty());
  EXPECT_TRUE(BuildSparkleEdgeRegion(0, 0, 0, 0, 1, 2, random).IsEmpty());
}

}  // namespace
