/*
 * Tests the copy and fill routines on small bitmaps whose pixels hold letter codes, so Rows prints
 * each result as strings that compare with a readable expected picture. Freshly built destinations
 * read 0 wherever a call wrote nothing, shown as '.', and every expectation relies on that. Cases
 * cover clipping against both bitmaps and a TRegion, copies within one bitmap, mirroring by
 * swapped corners, and centre sampling when sizes differ.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "raster/Blit.h"

namespace {

// Pixels named by letters make expected pictures readable: 'A' + i.
TBitmap Letters(int width, int height) {
  // Values run row-major from 'A': in a 4x3 bitmap, pixel (1,2) holds 'A' + 9, that is 'J'.
  TBitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.At(x, y) = 'A' + y * width + x;
  return b;
}

// Zero becomes '.' and any other value is cast to char, so pictures read correctly only while
// pixel values fit in a char, as Letters' do for every size used here.
std::vector<std::string> Rows(const TBitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x)
      row += b.At(x, y) == 0 ? '.' : static_cast<char>(b.At(x, y));
    rows.push_back(row);
  }
  return rows;
}

TEST(CopyRect, ClipsAtEveryEdge) {
  const TBitmap src = Letters(4, 3);
  const TPoint positions[] = {{0, 0}, {-2, 0}, {0, -2}, {3, 0}, {0, 4}, {-3, -2},
                              {4, 4}, {5, 0},  {-4, 0}, {1, 1}, {0, 5}};
  const TRect sources[] = {{0, 0, 4, 3}, {1, 1, 3, 3}, {-2, -1, 6, 5}, {2, 0, 9, 1}, {3, 2, 1, 0}};
  for (const TPoint pos : positions)
    for (const TRect& from : sources) {
      TBitmap dst(5, 5);
      CopyRect(dst, pos, src, from);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
          // Each destination pixel maps back by the copy offset: for pos {-2,0} and from
          // {1,1,3,3}, pixel (0,0) reads source (3,1), which lies past from.Right, so it must stay
          // 0.
          const int sx = x - pos.X + from.Left, sy = y - pos.Y + from.Top;
          const bool copied = from.Contains(sx, sy) && src.Bounds().Contains(sx, sy);
          ASSERT_EQ(dst.At(x, y), copied ? src.At(sx, sy) : 0u)
              << "pos " << pos.X << "," << pos.Y << " from " << from.Left << "," << from.Top
              << " pixel " << x << "," << y;
        }
    }
}

TEST(CopyRect, OverlappingWithinOneBitmap) {
  for (const TPoint pos : {TPoint{1, 1}, TPoint{-1, -1}, TPoint{2, 0}, TPoint{0, -2}}) {
    TBitmap b = Letters(6, 6);
    const TBitmap original = b;
    TBitmap expected = b;
    // The expected picture copies from an untouched snapshot, so the in-place call below must not
    // read pixels it has already overwritten, whichever way the shift runs.
    CopyRect(expected, pos, original, {1, 1, 5, 5});
    CopyRect(b, pos, b, {1, 1, 5, 5});
    EXPECT_EQ(b, expected) << pos.X << "," << pos.Y;
  }
}

struct TStretchCase {
  const char* Name;
  TRect Dst;
  TRect Src;
  std::vector<std::string> Expected;
};

TEST(StretchCopy, SamplesAndMirrors) {
  // Source 4x2: "ABCD" / "EFGH".
  const TStretchCase cases[] = {
      {"identity", {0, 0, 4, 2}, {0, 0, 4, 2}, {"ABCD..", "EFGH..", "......"}},
      {"mirror x by dst", {4, 0, 0, 2}, {0, 0, 4, 2}, {"DCBA..", "HGFE..", "......"}},
      {"mirror x by src", {0, 0, 4, 2}, {4, 0, 0, 2}, {"DCBA..", "HGFE..", "......"}},
      {"both mirrored", {4, 0, 0, 2}, {4, 0, 0, 2}, {"ABCD..", "EFGH..", "......"}},
      {"mirror y", {0, 2, 4, 0}, {0, 0, 4, 2}, {"EFGH..", "ABCD..", "......"}},
      {"enlarge", {0, 0, 6, 3}, {0, 0, 2, 2}, {"AAABBB", "EEEFFF", "EEEFFF"}},
      {"enlarge mirrored", {6, 3, 0, 0}, {0, 0, 2, 2}, {"FFFEEE", "FFFEEE", "BBBAAA"}},
      {"shrink", {1, 0, 3, 1}, {0, 0, 4, 2}, {".FH...", "......", "......"}},
      {"enlarge one axis mirrored", {3, 0, 0, 1}, {1, 0, 3, 1}, {"CCB...", "......", "......"}},
      {"partly outside dst", {-2, 0, 4, 1}, {0, 0, 6, 1}, {"CD....", "......", "......"}},
      {"source past its bitmap", {0, 0, 6, 1}, {0, 0, 6, 1}, {"ABCD..", "......", "......"}},
      {"source before its bitmap", {0, 1, 6, 2}, {-2, 1, 4, 2}, {"......", "..EFGH", "......"}},
      {"zero width", {2, 0, 2, 3}, {0, 0, 4, 2}, {"......", "......", "......"}},
      {"zero source", {0, 0, 6, 3}, {1, 1, 1, 2}, {"......", "......", "......"}},
  };
  const TBitmap src = Letters(4, 2);
  for (const TStretchCase& c : cases) {
    TBitmap dst(6, 3);
    // In 'shrink' the one destination row reads source row floor(0.5 * 2 / 1) = 1, and the two
    // columns read floor(0.5 * 4 / 2) = 1 and floor(1.5 * 4 / 2) = 3, giving F and H.
    StretchCopy(dst, c.Dst, src, c.Src);
    EXPECT_EQ(Rows(dst), c.Expected) << c.Name;
  }
}

// A mirrored stretch is exactly the unmirrored one reversed.
TEST(StretchCopy, MirrorIsReversal) {
  const TBitmap src = Letters(7, 5);
  // Widths 1 to 19 run from shrinking the 7 source columns to enlarging them almost threefold.
  for (int w = 1; w <= 19; ++w) {
    TBitmap plain(w, 3), mirrored(w, 3);
    StretchCopy(plain, {0, 0, w, 3}, src, {0, 0, 7, 5});
    StretchCopy(mirrored, {w, 0, 0, 3}, src, {0, 0, 7, 5});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(mirrored.At(x, y), plain.At(w - 1 - x, y)) << w;
  }
}

// The per-pixel rule, written out plainly, against the table-driven copy with
// its shortcuts (repeated rows, 1:1 and reversed rows) over random rectangles
// that mirror, leave either bitmap, and pass through a clip.
TEST(StretchCopy, MatchesPerPixelRule) {
  std::mt19937 rng(11);
  // Coordinates from -6 to 18 reach past the 12x10 destination and the 9x7 source on every side,
  // and independent draws often swap or equal a rectangle's corners.
  std::uniform_int_distribution<int> coord(-6, 18), pick(0, 3);
  const TBitmap src = Letters(9, 7);
  for (int run = 0; run < 4000; ++run) {
    const TRect dr{coord(rng), coord(rng), coord(rng), coord(rng)};
    TRect sr{coord(rng), coord(rng), coord(rng), coord(rng)};
    if (pick(rng) == 0) sr = {0, 0, 9, 7};
    // In one run in four the source takes the destination's width and height, signs included.
    if (pick(rng) == 0) sr = {sr.Left, sr.Top, sr.Left + dr.Width(), sr.Top + dr.Height()};
    const TRect pieces[] = {{coord(rng), coord(rng), coord(rng), coord(rng)},
                            {coord(rng), coord(rng), coord(rng), coord(rng)}};
    const TRegion clip = TRegion::FromRects(pieces);
    const bool clipped = pick(rng) == 0;
    TBitmap dst(12, 10);
    StretchCopy(dst, dr, src, sr, clipped ? &clip : nullptr);
    const TRect d = dr.Normalized(), s = sr.Normalized();
    // Swapping corners on both rectangles cancels, as 'both mirrored' shows, so an axis mirrors
    // only when exactly one width or height is negative.
    const bool mirrorX = (dr.Width() < 0) != (sr.Width() < 0);
    const bool mirrorY = (dr.Height() < 0) != (sr.Height() < 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        TPixel expected = 0;
        if (d.Contains(x, y) && !s.IsEmpty() && (!clipped || clip.Contains(x, y))) {
          const int i = mirrorX ? d.Right - 1 - x : x - d.Left;
          const int j = mirrorY ? d.Bottom - 1 - y : y - d.Top;
          // For 9 source columns into 4, i = 0 reads column floor(0.5 * 9 / 4) = 1 and i = 3 reads
          // floor(3.5 * 9 / 4) = 7.
          const int sx = s.Left + static_cast<int>(std::floor((i + 0.5) * s.Width() / d.Width()));
          const int sy = s.Top + static_cast<int>(std::floor((j + 0.5) * s.Height() / d.Height()));
          // Sample points outside the source bitmap leave the pixel 0, as in 'source before its
          // bitmap'.
          if (src.Bounds().Contains(sx, sy)) expected = src.At(sx, sy);
        }
        ASSERT_EQ(dst.At(x, y), expected) << "run " << run << " pixel " << x << "," << y;
      }
  }
}

TEST(StretchCopy, ClipRegionLimitsWrites) {
  const TBitmap src = Letters(2, 2);
  TBitmap dst(6, 4);
  const TRect pieces[] = {{0, 0, 2, 1}, {3, 1, 6, 3}};
  const TRegion clip = TRegion::FromRects(pieces);
  // Each source pixel covers a 3x2 block and only the clip's pieces are written, so row 0 gets A
  // at columns 0-1 and rows 1-2 get B and D at columns 3-5.
  StretchCopy(dst, {0, 0, 6, 4}, src, {0, 0, 2, 2}, &clip);
  EXPECT_EQ(Rows(dst), (std::vector<std::string>{"AA....", "...BBB", "...DDD", "......"}));
  TBitmap same = Letters(6, 4);
  // Pixel (1,0) is written with A by the clip's first piece and is also the source for row 1,
  // which expects the original B, so StretchCopy must read the source as it stood before the call.
  StretchCopy(same, {0, 0, 6, 4}, same, {0, 0, 2, 2}, &clip);  // source is the target itself
  EXPECT_EQ(Rows(same), (std::vector<std::string>{"AACDEF", "GHIBBB", "MNOHHH", "STUVWX"}));
}

TEST(CopyThroughRegion, CopiesOnlyInsideWithOffset) {
  const TBitmap src = Letters(5, 4);
  TBitmap dst(5, 4);
  const TRect pieces[] = {{0, 0, 2, 1}, {3, 0, 9, 1}, {1, 2, 4, 9}, {-3, 3, 1, 4}};
  // Pieces reach past the bitmap on the left, right and bottom; a pixel changes only inside the
  // region and dst with its source point inside src, so row 3 column 0 comes from the piece
  // starting at x = -3.
  CopyThroughRegion(dst, src, TRegion::FromRects(pieces), {1, -1});
  // dst(x, y) = src(x + 1, y - 1); row 0 would read row -1, column 4 column 5.
  const auto s = [&](int x, int y) { return static_cast<char>(src.At(x + 1, y - 1)); };
  EXPECT_EQ(Rows(dst), (std::vector<std::string>{
                           ".....",
                           ".....",
                           std::string(".") + s(1, 2) + s(2, 2) + s(3, 2) + ".",
                           std::string("") + s(0, 3) + s(1, 3) + s(2, 3) + s(3, 3) + ".",
                       }));
}

TEST(FillRegion, FillsInsideBitmapOnly) {
  TBitmap dst(4, 3);
  const TRect pieces[] = {{-5, -5, 1, 9}, {2, 1, 3, 2}, {3, 2, 40, 40}};
  // The pieces clip to column 0, pixel (2,1) and pixel (3,2).
  FillRegion(dst, TRegion::FromRects(pieces), 'x');
  EXPECT_EQ(Rows(dst), (std::vector<std::string>{"x...", "x.x.", "x..x"}));
}

TEST(Blit, EmptyBitmapsAreHarmless) {
  const TRect everything{-10, -10, 10, 10};
  const TRegion region(everything);
  // Zero width, zero height or both, used as source and as target: the other bitmap must stay as
  // it was and the empty one empty.
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
    TBitmap empty(w, h);
    TBitmap full = Letters(3, 3);
    const TBitmap before = full;
    CopyRect(full, {0, 0}, empty, everything);
    CopyRect(empty, {0, 0}, full, everything);
    StretchCopy(full, everything, empty, everything);
    StretchCopy(empty, everything, full, everything);
    StretchCopy(empty, {3, 3, -3, -3}, full, {0, 0, 3, 3}, &region);
    CopyThroughRegion(full, empty, region);
    CopyThroughRegion(empty, full, region);
    FillRegion(empty, region, 1);
    EXPECT_EQ(full, before);
    EXPECT_TRUE(empty.IsEmpty());
  }
}

}  // namespace
