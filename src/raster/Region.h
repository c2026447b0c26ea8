// Regions as y-x banded lists of half-open rectangles, as X11 and GDI keep them:
// rectangles sorted by band (Top), then by Left; bands never overlap; no two
// rectangles of a band touch; equal neighbouring bands are coalesced.
#pragma once

#include <span>
#include <vector>

#include "base/Geometry.h"

class TRegion {
 public:
  TRegion() = default;  // empty
  // A rectangle with swapped sides covers the same pixels as its normalised
  // form, as GDI's rectangle regions do.
  explicit TRegion(const TRect& r);

  // GDI's CreateRoundRectRgn: swapped corners normalised, the corner ellipse
  // (ellipseWidth x ellipseHeight) limited to the rectangle. The region covers
  // at most the half-open rectangle, like a rectangle region.
  [[nodiscard]] static TRegion RoundRect(TRect r, int ellipseWidth, int ellipseHeight);
  // GDI's CreatePolygonRgn with the non-zero winding fill rule: pixel (x, y) is
  // inside when the point (x, y) is, points on a left or top edge count as
  // inside, points on a right or bottom edge as outside.
  [[nodiscard]] static TRegion Polygon(std::span<const TPoint> points);
  // One region from many rectangles in one pass; the same result as uniting
  // them one by one (swapped sides normalised, as in the constructor).
  [[nodiscard]] static TRegion FromRects(std::span<const TRect> rects);

  // Takes a banded list as it stands, for code that produces bands itself;
  // IsValid tells whether it holds the invariants.
  [[nodiscard]] static TRegion FromBands(std::vector<TRect> rects);

  [[nodiscard]] TRegion United(const TRegion& other) const;
  [[nodiscard]] TRegion Intersected(const TRegion& other) const;
  [[nodiscard]] TRegion Xored(const TRegion& other) const;
  [[nodiscard]] TRegion Subtracted(const TRegion& other) const;
  [[nodiscard]] TRegion Translated(int dx, int dy) const;
  void Unite(const TRegion& other) { *this = United(other); }
  void Intersect(const TRegion& other) { *this = Intersected(other); }
  void Xor(const TRegion& other) { *this = Xored(other); }
  void Subtract(const TRegion& other) { *this = Subtracted(other); }
  void Translate(int dx, int dy);

  [[nodiscard]] bool IsEmpty() const { return FRects.empty(); }
  // The bounding box; (0, 0, 0, 0) for an empty region.
  [[nodiscard]] TRect Extents() const { return FExtents; }
  [[nodiscard]] bool Contains(int x, int y) const;
  [[nodiscard]] const std::vector<TRect>& Rects() const { return FRects; }
  // Checks every invariant above; for tests and debug asserts.
  [[nodiscard]] bool IsValid() const;

  friend bool operator==(const TRegion& a, const TRegion& b) { return a.FRects == b.FRects; }

 private:
  // Takes a list that already holds the invariants and computes the extents.
  [[nodiscard]] static TRegion Adopt(std::vector<TRect> rects);
  [[nodiscard]] TRegion Combine(const TRegion& other, unsigned inside) const;

  std::vector<TRect> FRects;
  TRect FExtents;
};
