#include <gtest/gtest.h>

#include "RegionProbe.h"
#include "effects/PrimitivesShapes.h"

namespace {

TEST(TriangleRegion, EitherWindingFillsTheSameTriangle) {
  const TRegion clockwise = BuildTriangleRegion(0, 0, 20, 0, 0, 20);
  const TRegion anticlockwise = BuildTriangleRegion(0, 0, 0, 20, 20, 0);
  EXPECT_EQ(clockwise, anticlockwise);
  EXPECT_TRUE(clockwise.Contains(2, 2));
  EXPECT_TRUE(clockwise.Contains(15, 1));
  EXPECT_FALSE(clockwise.Contains(12, 12));
  EXPECT_FALSE(clockwise.Contains(-1, 5));
  EXPECT_TRUE(BuildTriangleRegion(0, 0, 10, 10, 20, 20).IsEmpty());
}

// A source of one row with the pixels 1..4, a canvas of 10 x 3 filled with 0.
TBitmap Strip() {
  TBitmap source(4, 1);
  for (int x = 0; x < 4; ++x) source.At(x, 0) = TPixel(x + 1);
  return source;
}

std::vector<TPixel> Row(const TBitmap& b, int y) {
  return {b.Row(y), b.Row(y) + b.Width()};
}

// Mirrored along x over (3, 0, 7, 1): the copy runs from 8 down to 2, one
// pixel further at each end, and shows the source right to left.
TEST(MirrorStretchCopy, MirroredAxisReachesOnePixelFurtherAtEachEnd) {
  TBitmap canvas(10, 3);
  MirrorStretchCopy(canvas, {3, 0, 7, 1}, Strip(), {0, 0, 4, 1}, true, false);
  const std::vector<TPixel> row = Row(canvas, 0);
  for (int x : {0, 1, 8, 9}) EXPECT_EQ(row[x], 0u) << x;
  for (int x = 2; x < 8; ++x) EXPECT_NE(row[x], 0u) << x;
  EXPECT_EQ(row[2], 4u);
  EXPECT_EQ(row[7], 1u);
  for (int x = 2; x < 7; ++x) EXPECT_GE(row[x], row[x + 1]) << x;
  EXPECT_EQ(Row(canvas, 1), std::vector<TPixel>(10, 0));
}

TEST(MirrorStretchCopy, UnmirroredCopyIsAPlainStretch) {
  TBitmap canvas(10, 3);
  MirrorStretchCopy(canvas, {3, 1, 7, 2}, Strip(), {0, 0, 4, 1}, false, false);
  EXPECT_EQ(Row(canvas, 1), (std::vector<TPixel>{0, 0, 0, 1, 2, 3, 4, 0, 0, 0}));
  EXPECT_EQ(Row(canvas, 0), std::vector<TPixel>(10, 0));
}

TEST(MirrorStretchCopy, MirroredAlongYFlipsTheRows) {
  TBitmap source(1, 3);
  for (int y = 0; y < 3; ++y) source.At(0, y) = TPixel(y + 1);
  TBitmap canvas(1, 9);
  MirrorStretchCopy(canvas, {0, 2, 1, 5}, source, {0, 0, 1, 3}, false, true);
  EXPECT_EQ(canvas.At(0, 0), 0u);
  EXPECT_EQ(canvas.At(0, 1), 3u);
  EXPECT_EQ(canvas.At(0, 5), 1u);
  EXPECT_EQ(canvas.At(0, 6), 0u);
}

// Source (2, 0, 8, 1) of a 4-wide bitmap is clipped to its pixels 3 and 4,
// which are then stretched over the whole destination.
TEST(MirrorStretchCopy, ClippedSourceStillFillsTheDestination) {
  TBitmap canvas(10, 1);
  MirrorStretchCopy(canvas, {2, 0, 6, 1}, Strip(), {2, 0, 8, 1}, false, false);
  EXPECT_EQ(Row(canvas, 0), (std::vector<TPixel>{0, 0, 3, 3, 4, 4, 0, 0, 0, 0}));
  TBitmap untouched(10, 1);
  MirrorStretchCopy(untouched, {2, 0, 6, 1}, Strip(), {5, 0, 8, 1}, true, false);
  EXPECT_EQ(Row(untouched, 0), std::vector<TPixel>(10, 0));
}

}  // namespace
