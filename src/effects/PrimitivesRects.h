// Small helpers shared by the region builders: every builder collects its
// pieces as rectangles and turns them into one region in a single pass, which
// gives the same region as uniting them one by one.
#pragma once

#include <vector>

#include "base/Geometry.h"
#include "raster/Region.h"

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

// The rows first, then the columns with the axes exchanged, into one region:
// `addStrips(collector, reach, length, across, kind)` makes one orientation,
// `length` being the extent the strips grow along.
template <class TAddStrips>
[[nodiscard]] TRegion RowsThenColumns(int rowReach, int columnReach, int width, int height,
                                      int rowKind, int columnKind, TAddStrips addStrips) {
  std::vector<TRect> rects;
  TRectCollector rows(rects, false);
  addStrips(rows, rowReach, width, height, rowKind);
  TRectCollector columns(rects, true);
  addStrips(columns, columnReach, height, width, columnKind);
  return TRegion::FromRects(rects);
}
