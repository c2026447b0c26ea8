// Triangle styles 110..117: one or more triangles united.
#include <algorithm>
#include <vector>

#include "base/Arith.h"
#include "effects/PrimitivesShapes.h"
#include "effects/RegionStyles.h"

namespace {

struct TTriangle {
  TPoint A, B, C;
};

void Triangles(TFrameContext& c, std::initializer_list<TTriangle> triangles) {
  TRegion result;
  for (const TTriangle& t : triangles) {
    result.Unite(BuildTriangleRegion(t.A.X, t.A.Y, t.B.X, t.B.Y, t.C.X, t.C.Y));
  }
  c.Region = std::move(result);
}

constexpr int GridCells = 10;

// Appends one band of the shape moved to every cell of a grid row: the copies
// lie left to right, so overlapping neighbours merge in one pass.
void AddGridBand(std::vector<TRect>& rects, const TRect& band, const int (&cellX)[GridCells],
                 int y) {
  TRect run = band.Translated(cellX[0], y);
  for (int j = 1; j < GridCells; ++j) {
    const TRect next = band.Translated(cellX[j], y);
    if (next.Left <= run.Right) {
      run.Right = std::max(run.Right, next.Right);
    } else {
      rects.push_back(run);
      run = next;
    }
  }
  rects.push_back(run);
}

}  // namespace

void StyleTriangleFromTopLeft(TFrameContext& c) {
  Triangles(c, {{{0, 0}, {2 * c.GrowW, 0}, {0, 2 * c.GrowH}}});
}

void StyleTriangleFromTopRight(TFrameContext& c) {
  Triangles(c, {{{c.W, 0}, {c.W - 2 * c.GrowW, 0}, {c.W, 2 * c.GrowH}}});
}

void StyleTriangleFromBottomLeft(TFrameContext& c) {
  Triangles(c, {{{0, c.H}, {2 * c.GrowW, c.H}, {0, c.H - 2 * c.GrowH}}});
}

void StyleTriangleFromBottomRight(TFrameContext& c) {
  Triangles(c, {{{c.W, c.H}, {c.W - 2 * c.GrowW, c.H}, {c.W, c.H - 2 * c.GrowH}}});
}

void StyleScissorsFromSides(TFrameContext& c) {
  Triangles(c, {{{0, c.H}, {0, 0}, {c.GrowW, c.H}},  //
                {{c.W, c.H}, {c.W, 0}, {c.W - c.GrowW, 0}}});
}

void StyleScissorsFromTopBottom(TFrameContext& c) {
  Triangles(c, {{{c.W, 0}, {0, 0}, {c.W, c.GrowH}},  //
                {{c.W, c.H}, {0, c.H}, {0, c.H - c.GrowH}}});
}

void StylePinwheel(TFrameContext& c) {
  const TPoint centre{c.HalfW, c.HalfH};
  Triangles(c, {{centre, {0, c.H}, {0, c.H - c.GrowH}},
                {{0, 0}, {c.GrowW, 0}, centre},
                {{c.W - c.GrowW, c.H}, centre, {c.W, c.H}},
                {centre, {c.W, 0}, {c.W, c.GrowH}}});
}

// All hundred triangles are the same shape, so one is rasterised and its bands
// are moved to every cell, merged along each grid row; the rows, which overlap
// once the legs outgrow the cells, are united in one pass.
void StyleTriangleGrid(TFrameContext& c) {
  const int leg = c.GrowW / 5;
  const int rise = MulDiv(leg, c.H, c.W);
  const TRegion shape = BuildTriangleRegion(0, 0, leg, 0, 0, rise);
  int cellX[GridCells];
  for (int j = 0; j < GridCells; ++j) cellX[j] = (j * c.W) / GridCells;
  std::vector<TRect> rects;
  for (int i = 0; i < GridCells; ++i) {
    const int y = (i * c.H) / GridCells;
    for (const TRect& band : shape.Rects()) AddGridBand(rects, band, cellX, y);
  }
  c.Region = TRegion::FromRects(rects);
}
