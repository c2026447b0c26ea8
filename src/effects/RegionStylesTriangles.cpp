// Triangle styles 110..117: one or more triangles united.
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

// All hundred triangles are the same shape, so one is rasterised and its
// rectangles are moved to every cell; the region is then built in one pass.
void StyleTriangleGrid(TFrameContext& c) {
  const int leg = c.GrowW / 5;
  const int rise = MulDiv(leg, c.H, c.W);
  const TRegion shape = BuildTriangleRegion(0, 0, leg, 0, 0, rise);
  std::vector<TRect> rects;
  rects.reserve(shape.Rects().size() * GridCells * GridCells);
  for (int i = 0; i < GridCells; ++i) {
    for (int j = 0; j < GridCells; ++j) {
      const int x = (j * c.W) / GridCells;
      const int y = (i * c.H) / GridCells;
      for (const TRect& r : shape.Rects()) rects.push_back(r.Translated(x, y));
    }
  }
  c.Region = TRegion::FromRects(rects);
}
