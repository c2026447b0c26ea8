// Small helpers shared by the region builders: every builder collects its
// pieces as rectangles and turns them into one region in a single pass, which
// gives the same region as uniting them one by one.
#pragma once

#include <vector>

#include "base/Geometry.h"

// Collects rectangles in row space; with `Transposed` every rectangle is
// mirrored about the diagonal, so one routine serves rows and columns.
class TRectCollector {
 public:
  TRectCollector(std::vector<TRect>& rects, bool transposed)
      : FRects(rects), FTransposed(transposed) {}

  // A rectangle with swapped sides covers the same pixels as its normalised
  // form, as for the platform's rectangle regions.
  void Add(int left, int top, int right, int bottom) {
    const TRect r = FTransposed ? TRect{top, left, bottom, right} : TRect{left, top, right, bottom};
    FRects.push_back(r.Normalized());
  }

 private:
  std::vector<TRect>& FRects;
  bool FTransposed;
};
