/*
 * Checks TRegion against brute-force pixel oracles. TMask keeps one flag per pixel of the fixed
 * Window; Paint and PaintRects fill it from a region's rectangles or from raw input, and Combine
 * applies a boolean rule flag by flag, so the four set operations and FromRects are compared pixel
 * for pixel over seeded random shapes. Each result must also pass IsValid, whose band rules
 * IsValidRejectsBrokenLists breaks one at a time. Polygon is checked against the integer winding
 * number in WindingAt, RoundRect against drawn pictures, and the last test uses edges at the ends
 * of the int range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "raster/Region.h"

namespace {

// Per-pixel oracle over a fixed window that holds every test shape.
constexpr TRect Window{-8, -8, 56, 56};

// Window is 64x64, so Bits holds 4096 flags row by row; Index shifts by Window's top-left, making
// (-8,-8) flag 0 and (55,55) the last, and assumes the point lies inside Window.
struct TMask {
  std::vector<bool> Bits = std::vector<bool>(Window.Width() * Window.Height());
  [[nodiscard]] bool At(int x, int y) const { return Bits[Index(x, y)]; }
  void Set(int x, int y, bool v) { Bits[Index(x, y)] = v; }
  static size_t Index(int x, int y) {
    return static_cast<size_t>(y - Window.Top) * Window.Width() + (x - Window.Left);
  }
  friend bool operator==(const TMask&, const TMask&) = default;
};

TMask Paint(const TRegion& region) {
  TMask m;
  for (const TRect& r : region.Rects()) {
    // A rectangle the window had to trim fails the test, so no shape is compared only in part.
    const TRect c = r.Intersected(Window);
    EXPECT_EQ(c, r) << "test shape leaves the oracle window";
    for (int y = c.Top; y < c.Bottom; ++y)
      for (int x = c.Left; x < c.Right; ++x) m.Set(x, y, true);
  }
  return m;
}

TMask PaintRects(const std::vector<TRect>& rects) {
  TMask m;
  for (const TRect& r : rects) {
    // Swapped corners are normalized first, so the oracle counts them as the same pixels FromRects
    // is expected to cover.
    const TRect n = r.Normalized();
    for (int y = n.Top; y < n.Bottom; ++y)
      for (int x = n.Left; x < n.Right; ++x) m.Set(x, y, true);
  }
  return m;
}

template <class Op>
TMask Combine(const TMask& a, const TMask& b, Op op) {
  TMask m;
  for (size_t i = 0; i < m.Bits.size(); ++i) m.Bits[i] = op(a.Bits[i], b.Bits[i]);
  return m;
}

std::vector<TRect> RandomRects(std::mt19937& rng, int count) {
  // A coarse grid for most pieces makes shared edges and equal bands common.
  std::uniform_int_distribution<int> coord(0, 48), grid(0, 6), kind(0, 3);
  std::vector<TRect> rects;
  for (int i = 0; i < count; ++i) {
    if (kind(rng) == 0)
      rects.push_back({coord(rng), coord(rng), coord(rng), coord(rng)});  // may be swapped
    else
      rects.push_back({grid(rng) * 8, grid(rng) * 8, grid(rng) * 8, grid(rng) * 8});
  }
  return rects;
}

TRegion RandomRegion(std::mt19937& rng) {
  // Counts from 0 let the empty region take part.
  std::uniform_int_distribution<int> count(0, 12);
  return TRegion::FromRects(RandomRects(rng, count(rng)));
}

TEST(Region, BooleanOperationsMatchPixelOracle) {
  std::mt19937 rng(20261213);
  for (int run = 0; run < 3000; ++run) {
    const TRegion a = RandomRegion(rng), b = RandomRegion(rng);
    const TMask ma = Paint(a), mb = Paint(b);
    struct TOpCase {
      const char* Name;
      TRegion Result;
      TMask Expected;
    };
    const TOpCase ops[] = {
        {"union", a.United(b), Combine(ma, mb, [](bool p, bool q) { return p || q; })},
        {"intersect", a.Intersected(b), Combine(ma, mb, [](bool p, bool q) { return p && q; })},
        {"xor", a.Xored(b), Combine(ma, mb, [](bool p, bool q) { return p != q; })},
        {"subtract", a.Subtracted(b), Combine(ma, mb, [](bool p, bool q) { return p && !q; })},
    };
    for (const TOpCase& op : ops) {
      // Validity is asserted before pixels, so a wrong list structure fails even when it paints
      // the right set.
      ASSERT_TRUE(op.Result.IsValid()) << op.Name << " run " << run;
      ASSERT_TRUE(Paint(op.Result) == op.Expected) << op.Name << " run " << run;
    }
  }
}

TEST(Region, FromRectsEqualsUnitingOneByOne) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> count(0, 40);
  for (int run = 0; run < 2000; ++run) {
    const std::vector<TRect> rects = RandomRects(rng, count(rng));
    TRegion stepwise;
    for (const TRect& r : rects) {
      stepwise.Unite(TRegion(r));
      ASSERT_TRUE(stepwise.IsValid());
    }
    const TRegion once = TRegion::FromRects(rects);
    ASSERT_TRUE(once.IsValid()) << "run " << run;
    ASSERT_TRUE(Paint(once) == PaintRects(rects)) << "run " << run;
    // Banded, coalesced lists are canonical: equal pixel sets give equal lists.
    ASSERT_EQ(once, stepwise) << "run " << run;
  }
}

TEST(Region, ContainsAndExtentsMatchPixels) {
  std::mt19937 rng(99);
  for (int run = 0; run < 300; ++run) {
    const TRegion r = RandomRegion(rng);
    const TMask m = Paint(r);
    // box starts as TRect{}; for an empty region it stays so, matching Extents of an empty region
    // as SimpleCases checks.
    TRect box;
    for (int y = Window.Top; y < Window.Bottom; ++y)
      for (int x = Window.Left; x < Window.Right; ++x) {
        ASSERT_EQ(r.Contains(x, y), m.At(x, y)) << x << "," << y << " run " << run;
        if (m.At(x, y)) box = box.United({x, y, x + 1, y + 1});
      }
    ASSERT_EQ(r.Extents(), box);
  }
}

TEST(Region, SimpleCases) {
  EXPECT_TRUE(TRegion().IsEmpty());
  EXPECT_TRUE(TRegion().IsValid());
  EXPECT_EQ(TRegion().Extents(), TRect{});
  EXPECT_TRUE(TRegion(TRect{3, 3, 3, 9}).IsEmpty());
  // Swapped corners are normalized: {10,20,0,5} becomes {0,5,10,20}.
  EXPECT_EQ(TRegion(TRect{10, 20, 0, 5}).Rects(), (std::vector<TRect>{{0, 5, 10, 20}}));
  EXPECT_TRUE(TRegion::FromRects({}).IsEmpty());

  const TRegion a(TRect{0, 0, 4, 4});
  EXPECT_EQ(a.Subtracted(a), TRegion());
  EXPECT_EQ(a.Xored(a), TRegion());
  EXPECT_EQ(a.United(TRegion()), a);
  EXPECT_EQ(a.Intersected(TRegion()), TRegion());
  // Touching rectangles merge into one.
  EXPECT_EQ(a.United(TRegion(TRect{4, 0, 8, 4})).Rects(), (std::vector<TRect>{{0, 0, 8, 4}}));
  EXPECT_EQ(a.United(TRegion(TRect{0, 4, 4, 8})).Rects(), (std::vector<TRect>{{0, 0, 4, 8}}));

  // The union spans {0,0,9,7}, which moves to {-10,5,-1,12}; (-4,11) maps back to (6,6) inside
  // {6,2,9,7}, while (-5,11) maps to (5,6), in the gap between the two rectangles.
  TRegion moved = a.United(TRegion(TRect{6, 2, 9, 7}));
  moved.Translate(-10, 5);
  EXPECT_TRUE(moved.IsValid());
  EXPECT_EQ(moved.Extents(), (TRect{-10, 5, -1, 12}));
  EXPECT_TRUE(moved.Contains(-4, 11));
  EXPECT_FALSE(moved.Contains(-5, 11));
}

TEST(Region, IsValidRejectsBrokenLists) {
  struct TBroken {
    const char* Why;
    std::vector<TRect> Rects;
  };
  // Each list breaks one rule: no touching or unsorted rectangles within a band, no mergeable,
  // overlapping or unsorted bands, every rectangle in a band sharing its top and bottom, and no
  // empty rectangles.
  const TBroken cases[] = {
      {"touching in a band", {{0, 0, 2, 2}, {2, 0, 4, 2}}},
      {"unsorted in a band", {{5, 0, 6, 2}, {0, 0, 2, 2}}},
      {"uncoalesced", {{0, 0, 2, 2}, {0, 2, 2, 4}}},
      {"overlapping bands", {{0, 0, 2, 3}, {0, 2, 5, 4}}},
      {"bands out of order", {{0, 4, 2, 6}, {0, 0, 5, 2}}},
      {"ragged band", {{0, 0, 2, 3}, {4, 0, 6, 2}}},
      {"empty rectangle", {{0, 0, 0, 2}}},
  };
  for (const TBroken& c : cases) {
    // FromBands must yield an invalid region from each list, while FromRects rebuilds the same
    // rectangles into a valid one.
    EXPECT_FALSE(TRegion::FromBands(c.Rects).IsValid()) << c.Why;
    EXPECT_TRUE(TRegion::FromRects(c.Rects).IsValid()) << c.Why;
  }
  // Two separated rectangles sharing a band, above one wider band, satisfy every rule.
  EXPECT_TRUE(TRegion::FromBands({{0, 0, 2, 2}, {3, 0, 4, 2}, {0, 2, 4, 5}}).IsValid());
}

std::vector<std::string> Picture(const TRegion& r, const TRect& frame) {
  std::vector<std::string> rows;
  for (int y = frame.Top; y < frame.Bottom; ++y) {
    std::string row;
    for (int x = frame.Left; x < frame.Right; ++x) row += r.Contains(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(Region, RoundRectCorners) {
  // Corners sampled at pixel centres against the ellipse.
  const std::vector<std::string> disc = {
      "...####...", ".########.", ".########.", "##########", "##########",
      "##########", "##########", ".########.", ".########.", "...####...",
  };
  const std::vector<std::string> wide = {
      "...##########...", ".##############.", "################", "################",
      "################", "################", ".##############.", "...##########...",
  };
  const std::vector<std::string> flat = {
      "...######...", ".##########.", "############",
      "############", ".##########.", "...######...",
  };
  struct TCase {
    TRect Rect;
    int EllipseWidth, EllipseHeight;
    std::vector<std::string> Expected;
  };
  // In the 10x10 disc, pixel (3,0) has its centre (3.5,0.5) at squared distance 22.5 from (5,5),
  // under 25 and so inside, while (2,0) gives 26.5 and is left out.
  const TCase cases[] = {
      {{0, 0, 10, 10}, 10, 10, disc},   {{10, 10, 0, 0}, 10, 10, disc},  // swapped corners
      {{0, 10, 10, 0}, 40, 25, disc},    // ellipse limited to the rectangle
      {{0, 0, 10, 10}, -10, -10, disc},  // sizes taken as magnitudes
      {{0, 0, 16, 8}, 10, 8, wide},      // the middle stays straight
      {{0, 0, 16, 8}, 10, 40, wide},    {{0, 0, 12, 6}, 12, 6, flat},
  };
  for (const TCase& c : cases) {
    // Each case is also shifted by (-5,7), so the result must not depend on the rectangle sitting
    // at the origin.
    for (const TPoint shift : {TPoint{0, 0}, TPoint{-5, 7}}) {
      const TRect rect = c.Rect.Translated(shift.X, shift.Y);
      const TRegion r = TRegion::RoundRect(rect, c.EllipseWidth, c.EllipseHeight);
      EXPECT_TRUE(r.IsValid());
      EXPECT_EQ(r.Extents(), rect.Normalized());
      EXPECT_EQ(Picture(r, rect.Normalized()), c.Expected)
          << c.Rect.Left << "," << c.Rect.Top << " " << c.EllipseWidth << "x" << c.EllipseHeight;
    }
  }
  // Ellipses under 2 pixels give the plain rectangle.
  EXPECT_EQ(TRegion::RoundRect({0, 0, 7, 5}, 1, 30), TRegion(TRect{0, 0, 7, 5}));
  // A zero-width rectangle stays empty whatever the ellipse.
  EXPECT_TRUE(TRegion::RoundRect({3, 3, 3, 8}, 4, 4).IsEmpty());
}

// Winding number of the point (x + e, y + d), 0 < d << e << 1, by exact
// integer cross products: such a point lies on no edge, and it is inside
// exactly when pixel (x, y) is by the top-left rule.
int WindingAt(const std::vector<TPoint>& poly, int x, int y) {
  // Scaling by a million keeps the offset point on integer coordinates, and for the coordinates
  // used here the cross products stay far inside int64.
  constexpr int64_t scale = 1000000, e = 1000, d = 1;
  const int64_t px = x * scale + e, py = y * scale + d;
  int winding = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const TPoint a = poly[i], b = poly[(i + 1) % poly.size()];
    const int64_t ax = a.X * scale, ay = a.Y * scale, bx = b.X * scale, by = b.Y * scale;
    const int64_t side = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
    // Half-open tests on y count a vertex shared by two edges once; an upward edge with the point
    // on its positive side adds one and a downward edge with it on the negative side subtracts
    // one.
    if (ay <= py && by > py && side > 0) ++winding;
    if (ay > py && by <= py && side < 0) --winding;
  }
  return winding;
}

TEST(Region, PolygonMatchesWindingOracle) {
  std::mt19937 rng(314);
  std::uniform_int_distribution<int> coord(-4, 40), count(3, 9);
  for (int run = 0; run < 1500; ++run) {
    // Three to nine random vertices inside Window, so self-crossing polygons are common.
    std::vector<TPoint> poly(count(rng));
    for (TPoint& p : poly) p = {coord(rng), coord(rng)};
    const TRegion r = TRegion::Polygon(poly);
    ASSERT_TRUE(r.IsValid()) << "run " << run;
    const TMask m = Paint(r);
    for (int y = Window.Top; y < Window.Bottom; ++y)
      for (int x = Window.Left; x < Window.Right; ++x)
        ASSERT_EQ(m.At(x, y), WindingAt(poly, x, y) != 0) << x << "," << y << " run " << run;
  }
}

TEST(Region, PolygonShapes) {
  // Rows shrink by one pixel each: the hypotenuse's own pixels lie outside.
  const TPoint triangle[] = {{0, 0}, {6, 0}, {0, 6}};
  // Pixel (6,0) samples at x + y just over 6, beyond the hypotenuse x + y = 6, so row 0 ends at x
  // = 5.
  EXPECT_EQ(Picture(TRegion::Polygon(triangle), {0, 0, 7, 7}),
            (std::vector<std::string>{"######.", "#####..", "####...", "###....", "##.....",
                                      "#......", "......."}));
  // An axis-aligned polygon covers the same pixels as the rectangle.
  const TPoint square[] = {{2, 1}, {9, 1}, {9, 4}, {2, 4}};
  // The same rule leaves out pixels on the right and bottom edges, just as a rectangle's Right and
  // Bottom are exclusive.
  EXPECT_EQ(TRegion::Polygon(square), TRegion(TRect{2, 1, 9, 4}));
  // A pentagram: the non-zero rule fills the centre that even-odd would leave.
  const TPoint star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  const TRegion s = TRegion::Polygon(star);
  EXPECT_TRUE(s.IsValid());
  const std::vector<TPoint> starPoints(std::begin(star), std::end(star));
  // The centre is wound twice, so the non-zero rule fills it.
  EXPECT_EQ(std::abs(WindingAt(starPoints, 10, 10)), 2);
  EXPECT_TRUE(s.Contains(10, 10));
  EXPECT_TRUE(s.Contains(10, 2));
  EXPECT_FALSE(s.Contains(1, 1));
  EXPECT_FALSE(s.Contains(10, 18));
  // Degenerate input gives nothing.
  const TPoint line[] = {{0, 0}, {5, 5}, {10, 10}};
  // Collinear points enclose no area.
  EXPECT_TRUE(TRegion::Polygon(line).IsEmpty());
  EXPECT_TRUE(TRegion::Polygon({}).IsEmpty());
}

}  // namespace

namespace {

// Edges at the ends of the int range must not be mistaken for sentinels.
TEST(Region, ExtremeCoordinates) {
  constexpr int hi = INT_MAX, lo = INT_MIN;
  const TRegion wide(TRect{lo, 0, hi, 2});
  const TRegion corner(TRect{hi - 3, 1, hi, 4});
  const TRegion u = wide.United(corner);
  EXPECT_TRUE(u.IsValid());
  // The corner's row 1 already lies inside wide, so the union keeps wide's band from 0 to 2 whole
  // and adds the corner alone from 2 to 4.
  EXPECT_EQ(u.Rects(), (std::vector<TRect>{{lo, 0, hi, 2}, {hi - 3, 2, hi, 4}}));
  EXPECT_EQ(wide.Intersected(corner).Rects(), (std::vector<TRect>{{hi - 3, 1, hi, 2}}));
  // Subtracting splits at y = 1: row 0 keeps the full width, row 1 stops at hi - 3.
  EXPECT_EQ(wide.Subtracted(corner).Rects(),
            (std::vector<TRect>{{lo, 0, hi, 1}, {lo, 1, hi - 3, 2}}));
  EXPECT_EQ(TRegion::FromRects(std::vector<TRect>{{lo, 0, hi, 2}, {hi - 3, 1, hi, 4}}), u);
  EXPECT_TRUE(u.Contains(hi - 1, 3));
  EXPECT_FALSE(u.Contains(hi - 4, 3));
}

}  // namespace
