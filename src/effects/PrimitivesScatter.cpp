#include "effects/PrimitivesScatter.h"

#include <algorithm>
#include <vector>

#include "base/Random.h"
#include "effects/PrimitivesRects.h"

namespace {

// A cell k places ahead of the front is likelier near it: min(1, 2/k) within
// the near three quarters of the fringe, 1/k beyond.
bool CellIsSet(TRandom& random, int k, int nearCount) {
  const int r = random.Next(k);
  return k <= nearCount ? r <= 1 : r == 0;
}

// One orientation in row space: strips of thickness Cell on a Cell/2 pitch.
void AddSparkleStrips(TRandom& random, TRectCollector& out, int reach, int length, int across,
                      int kind) {
  if (kind == 0) return;
  const int band = reach < length ? length / 10 : 0;
  const int cell = std::max(band / 20, 2);
  const int count = band / cell;
  const int nearCount = ((3 * band) / cell) / 4;
  for (int y = 0; y < across; y += cell / 2) {
    if (kind == 1) {
      const int front = length - reach;
      out.Add(front, y, length, y + cell);
      for (int k = count; k >= 1; --k) {
        if (CellIsSet(random, k, nearCount))
          out.Add(front - k * cell, y, front - k * cell + cell, y + cell);
      }
    } else {
      out.Add(0, y, reach, y + cell);
      for (int k = count; k >= 1; --k) {
        if (CellIsSet(random, k, nearCount))
          out.Add(reach + (k - 1) * cell, y, reach + k * cell, y + cell);
      }
    }
  }
}

// Appends the runs of set cells of one band as rectangles.
void AddBandRuns(std::vector<TRect>& rects, const std::vector<char>& covered, int firstColumn,
                 int size, int top) {
  const int n = static_cast<int>(covered.size());
  for (int m = 0; m < n;) {
    if (!covered[m]) {
      ++m;
      continue;
    }
    const int start = m;
    while (m < n && covered[m]) ++m;
    rects.push_back({(firstColumn + start) * size, top, (firstColumn + m) * size, top + size});
  }
}

}  // namespace

TRegion BuildSparkleEdgeRegion(int rowReach, int columnReach, int width, int height, int rowKind,
                               int columnKind, TRandom& random) {
  return RowsThenColumns(
      rowReach, columnReach, width, height, rowKind, columnKind,
      [&random](TRectCollector& out, int reach, int length, int across, int kind) {
        AddSparkleStrips(random, out, reach, length, across, kind);
      });
}

// The squares sit on a grid of pitch Size and are 2 * Size wide, so every grid
// cell is covered by the squares of its four corner points. Deciding the grid
// first and then emitting each band's runs gives the banded region directly.
TRegion BuildBlockDissolveRegion(int width, int height, int percent, TRandom& random) {
  const int size = std::max(std::min(width, height) / 50 + percent / 10, 1);
  const int columns = width > 0 ? (width + size - 1) / size : 0;
  const int rows = height > 0 ? (height + size - 1) / size : 0;
  if (columns == 0 || rows == 0) return {};
  // set[i][j] for grid point (i * size, j * size), padded by one on each side.
  const int stride = rows + 2;
  std::vector<char> set(static_cast<size_t>(columns + 2) * stride, 0);
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) set[(i + 1) * stride + j + 1] = random.Next(100) < percent;
  }
  std::vector<TRect> rects;
  std::vector<char> covered(columns + 1);
  // Band b spans y in [b * size, (b + 1) * size) for b = -1 .. rows - 1.
  for (int b = -1; b < rows; ++b) {
    for (int m = -1; m < columns; ++m) {
      const char* left = &set[(m + 1) * stride + b + 1];
      const char* right = left + stride;
      covered[m + 1] = left[0] | left[1] | right[0] | right[1];
    }
    AddBandRuns(rects, covered, -1, size, b * size);
  }
  return TRegion::FromRects(rects);
}
