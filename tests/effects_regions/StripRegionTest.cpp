#include <gtest/gtest.h>

#include "RegionProbe.h"
#include "base/Random.h"
#include "effects/PrimitivesStrips.h"

namespace {

struct TStripCase {
  const char* Name;
  int RowReach, ColumnReach, Width, Height, SnapLen, RowKind, ColumnKind;
  std::vector<TRect> Expected;
};

// Width 40, height 20 for the rows (strips at y = 0, 10, 20 in the first
// phase; bands ending at y = 5, 15 and strips at 5, 15 in the second); width
// 20, height 40 for the columns.
const TStripCase StripCases[] = {
    {"rows from the right",
     12,
     0,
     40,
     20,
     0,
     1,
     0,
     {{28, 0, 40, 5}, {28, 10, 40, 15}, {28, 20, 40, 25}}},
    {"rows from the left",
     12,
     0,
     40,
     20,
     0,
     2,
     0,
     {{0, 0, 12, 5}, {0, 10, 12, 15}, {0, 20, 12, 25}}},
    {"kind 4 starts from the left",
     12,
     0,
     40,
     20,
     0,
     4,
     0,
     {{0, 0, 12, 5}, {0, 10, 12, 15}, {0, 20, 12, 25}}},
    {"kind 5 starts from the right",
     12,
     0,
     40,
     20,
     0,
     5,
     0,
     {{28, 0, 40, 5}, {28, 10, 40, 15}, {28, 20, 40, 25}}},
    {"comb: even from the right, odd from the left",
     12,
     0,
     40,
     20,
     0,
     3,
     0,
     {{28, 0, 40, 5},
      {0, 5, 12, 10},
      {28, 10, 40, 15},
      {0, 15, 12, 20},
      {28, 20, 40, 25},
      {0, 25, 12, 30}}},
    {"within SnapLen of full length: full",
     37,
     0,
     40,
     20,
     4,
     1,
     0,
     {{0, 0, 40, 5}, {0, 10, 40, 15}, {0, 20, 40, 25}}},
    {"exactly SnapLen short: not snapped",
     37,
     0,
     40,
     20,
     3,
     1,
     0,
     {{3, 0, 40, 5}, {3, 10, 40, 15}, {3, 20, 40, 25}}},
    {"second phase from the right",
     43,
     0,
     40,
     20,
     0,
     1,
     0,
     {{0, 0, 40, 5}, {37, 5, 40, 10}, {0, 10, 40, 15}, {37, 15, 40, 20}}},
    {"second phase of kind 4 comes from the right",
     43,
     0,
     40,
     20,
     0,
     4,
     0,
     {{0, 0, 40, 5}, {37, 5, 40, 10}, {0, 10, 40, 15}, {37, 15, 40, 20}}},
    {"second phase from the left",
     46,
     0,
     40,
     20,
     0,
     2,
     0,
     {{0, 0, 40, 5}, {0, 5, 6, 10}, {0, 10, 40, 15}, {0, 15, 6, 20}}},
    {"second phase of kind 5 comes from the left",
     46,
     0,
     40,
     20,
     0,
     5,
     0,
     {{0, 0, 40, 5}, {0, 5, 6, 10}, {0, 10, 40, 15}, {0, 15, 6, 20}}},
    {"columns from the bottom",
     0,
     8,
     20,
     40,
     0,
     0,
     1,
     {{0, 32, 5, 40}, {10, 32, 15, 40}, {20, 32, 25, 40}}},
    {"columns from the top", 0, 8, 20, 40, 0, 0, 2, {{0, 0, 5, 8}, {10, 0, 15, 8}, {20, 0, 25, 8}}},
    {"column comb",
     0,
     8,
     20,
     40,
     0,
     0,
     3,
     {{0, 32, 5, 40},
      {5, 0, 10, 8},
      {10, 32, 15, 40},
      {15, 0, 20, 8},
      {20, 32, 25, 40},
      {25, 0, 30, 8}}},
    {"columns in the second phase from the bottom",
     0,
     42,
     20,
     40,
     0,
     0,
     1,
     {{0, 0, 5, 40}, {5, 38, 10, 40}, {10, 0, 15, 40}, {15, 38, 20, 40}}},
    {"lattice: rows from the right, columns from the top",
     12,
     8,
     40,
     20,
     0,
     1,
     2,
     {{28, 0, 40, 5},
      {28, 10, 40, 15},
      {28, 20, 40, 25},
      {0, 0, 5, 8},
      {10, 0, 15, 8},
      {20, 0, 25, 8},
      {30, 0, 35, 8},
      {40, 0, 45, 8}}},
    {"no kinds: nothing", 12, 8, 40, 20, 0, 0, 0, {}},
};

TEST(StripRegion, CoversTheStripsOfEachCase) {
  for (const TStripCase& c : StripCases) {
    SCOPED_TRACE(c.Name);
    const TRegion region = BuildStripRegion(c.RowReach, c.ColumnReach, c.Width, c.Height, c.SnapLen,
                                            c.RowKind, c.ColumnKind);
    EXPECT_TRUE(region.IsValid());
    EXPECT_TRUE(CoversExactly(region, c.Expected, {-10, -10, c.Width + 20, c.Height + 20}));
  }
}

TEST(StripRegion, NoKindsGivesAnEmptyRegion) {
  EXPECT_TRUE(BuildStripRegion(30, 30, 40, 40, 0, 0, 0).IsEmpty());
}

// Rows are on a 5-pixel pitch and each is 5 + (height mod 5) thick.
TEST(RaggedStripRegion, FullReachHasCleanEdges) {
  TRandom random;
  struct TCase {
    int Kind;
    TSpans Row;
  };
  const TCase cases[] = {
      {1, {{0, 41}}},
      {2, {{0, 41}}},
      {3, {{0, 41}}},
      // Closing from both sides: the middle column of an odd width stays open.
      {4, {{0, 20}, {21, 41}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    const TRegion region = BuildRaggedStripRegion(41, 0, 41, 20, c.Kind, 0, random);
    for (int y = 0; y < 20; ++y) EXPECT_EQ(RowSpans(region, y, -5, 50), c.Row) << y;
    EXPECT_EQ(ColumnSpans(region, 0, -5, 30), (TSpans{{0, 20}}));
  }
}

TEST(RaggedStripRegion, ThickRowsOverlapWhenTheHeightIsNotAMultipleOfFive) {
  TRandom random;
  // Height 12: rows at 0, 5 and 10, each 7 thick, so the last ends at 17.
  const TRegion region = BuildRaggedStripRegion(30, 0, 30, 12, 2, 0, random);
  EXPECT_EQ(ColumnSpans(region, 0, -5, 30), (TSpans{{0, 17}}));
  const TRegion columns = BuildRaggedStripRegion(0, 30, 12, 30, 0, 1, random);
  EXPECT_EQ(RowSpans(columns, 0, -5, 30), (TSpans{{0, 17}}));
}

// The torn front stays within the jitter (width div 7, so at most 9 pixels
// either way for width 70) and really is torn.
TEST(RaggedStripRegion, FrontJittersWithinASeventhOfTheWidth) {
  TRandom random;
  struct TCase {
    int Kind;
    int Front;  // where the front would be without jitter
  };
  for (const TCase& c : {TCase{1, 40}, TCase{2, 30}}) {
    SCOPED_TRACE(c.Kind);
    int lowest = 70, highest = 0;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
      random.SetSeed(seed);
      const TRegion region = BuildRaggedStripRegion(30, 0, 70, 20, c.Kind, 0, random);
      for (int y = 0; y < 20; ++y) {
        const TSpans spans = RowSpans(region, y, -20, 90);
        ASSERT_EQ(spans.size(), 1u);
        const int edge = c.Kind == 1 ? spans[0].first : spans[0].second;
        EXPECT_EQ(c.Kind == 1 ? spans[0].second : spans[0].first, c.Kind == 1 ? 70 : 0);
        lowest = std::min(lowest, edge);
        highest = std::max(highest, edge);
      }
    }
    EXPECT_GE(lowest, c.Front - 9);
    EXPECT_LE(highest, c.Front + 9);
    EXPECT_LT(lowest, c.Front - 4);
    EXPECT_GT(highest, c.Front + 4);
  }
}

// With almost no reach the halves opening from the centre line come out with
// their sides swapped; they still cover the thin slivers between the jittered
// edge and the centre line.
TEST(RaggedStripRegion, SwappedHalvesLeaveSliversAtTheCentreLine) {
  TRandom random;
  bool sawSliver = false;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    random.SetSeed(seed);
    const TRegion region = BuildRaggedStripRegion(0, 0, 70, 20, 3, 0, random);
    for (int y = 0; y < 20; ++y) {
      for (const auto& [left, right] : RowSpans(region, y, -20, 90)) {
        EXPECT_GE(left, 30);
        EXPECT_LE(right, 40);
        sawSliver = true;
      }
    }
  }
  EXPECT_TRUE(sawSliver);
}

}  // namespace
