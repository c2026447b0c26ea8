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
  explicit TRegion(const TRect& r);

  // GDI's CreateRoundRectRgn: swapped corners normalised, the corner ellipse
  // (ellipseWidth x ellipseHeight) limited to the rectangle.
  [[nodiscard]] static TRegion RoundRect(TRect r, int ellipseWidth, int ellipseHeight);
  // GDI's CreatePolygonRgn with the non-zero winding fill rule.
  [[nodiscard]] static TRegion Polygon(std::span<const TPoint> points);
  // One region from many rectangles in one pass; the same result as uniting
  // them one by one.
  [[nodiscard]] static TRegion FromRects(std::span<const TRect> rects);

  [[nodiscard]] TRegion United(const TRegion& other) const;
  [[nodiscard]] TRegion Intersected(const TRegion& other) const;
  [[nodiscard]] TRegion Xored(const TRegion& other) const;
  [[nodiscard]] TRegion Subtracted(const TRegion& other) const;
  void Unite(const TRegion& other) { *this = United(other); }
  void Intersect(const TRegion& other) { *this = Intersected(other); }
  void Xor(const TRegion& other) { *this = Xored(other); }
  void Translate(int dx, int dy);

  [[nodiscard]] bool IsEmpty() const { return FRects.empty(); }
  [[nodiscard]] TRect Extents() const { return FExtents; }
  [[nodiscard]] bool Contains(int x, int y) const;
  [[nodiscard]] const std::vector<TRect>& Rects() const { return FRects; }
  // Checks every invariant above; for tests and debug asserts.
  [[nodiscard]] bool IsValid() const;

  friend bool operator==(const TRegion& a, const TRegion& b) { return a.FRects == b.FRects; }

 private:
  std::vector<TRect> FRects;
  TRect FExtents;
};
