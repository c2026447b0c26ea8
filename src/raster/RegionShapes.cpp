// Regions of rounded rectangles and polygons, built row by row.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "raster/Region.h"
#include "raster/RegionBands.h"

namespace {

// Pixels cut off at each side of row `row` of a corner ellipse `w` x `h`: the
// first column whose pixel centre lies inside the ellipse. Exact integers
// (128-bit, since the squared sizes of large rectangles overflow 64 bits).
int CornerInset(int row, int w, int h) {
  using Wide = __int128;
  const Wide dy = 2 * static_cast<Wide>(row) + 1 - h;
  const Wide ww = static_cast<Wide>(w) * w, hh = static_cast<Wide>(h) * h;
  const auto inside = [&](int x) {
    const Wide dx = 2 * static_cast<Wide>(x) + 1 - w;
    return dx * dx * hh + dy * dy * ww <= ww * hh;
  };
  int lo = 0, hi = w / 2;  // the column at w / 2 is always inside
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (inside(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// ceil(n / d) for d > 0.
int64_t CeilDiv(int64_t n, int64_t d) {
  return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

struct TEdge {
  int64_t X0, Y0, X1, Y1;  // Y0 < Y1
  int Winding;
};

struct TCrossing {
  int64_t X;  // first pixel column at or right of the edge
  int Winding;
};

// The spans of row y by the non-zero rule, from the edges that cross it.
void PolygonRow(const std::vector<TEdge>& edges, int y, std::vector<TCrossing>& crossings,
                std::vector<TSpan>& spans) {
  crossings.clear();
  for (const TEdge& e : edges) {
    if (y < e.Y0 || y >= e.Y1) continue;
    const int64_t dy = e.Y1 - e.Y0;
    crossings.push_back({CeilDiv(e.X0 * dy + (y - e.Y0) * (e.X1 - e.X0), dy), e.Winding});
  }
  std::sort(crossings.begin(), crossings.end(),
            [](const TCrossing& a, const TCrossing& b) { return a.X < b.X; });
  spans.clear();
  int winding = 0;
  int64_t start = 0;
  for (const TCrossing& c : crossings) {
    const int before = winding;
    winding += c.Winding;
    if (before == 0 && winding != 0) start = c.X;
    if (before == 0 || winding != 0 || c.X <= start) continue;
    if (!spans.empty() && spans.back().Right >= start)
      spans.back().Right = static_cast<int>(c.X);
    else
      spans.push_back({static_cast<int>(start), static_cast<int>(c.X)});
  }
}

}  // namespace

TRegion TRegion::RoundRect(TRect r, int ellipseWidth, int ellipseHeight) {
  r = r.Normalized();
  if (r.IsEmpty()) return {};
  const int w = std::min(std::abs(ellipseWidth), r.Width());
  const int h = std::min(std::abs(ellipseHeight), r.Height());
  if (w < 2 || h < 2) return TRegion(r);
  std::vector<TRect> out;
  TBandWriter writer(out);
  const int cornerRows = h / 2;
  for (int i = 0; i < cornerRows; ++i) {
    const int inset = CornerInset(i, w, h);
    const TSpan span{r.Left + inset, r.Right - inset};
    writer.AddBand(r.Top + i, r.Top + i + 1, {&span, 1});
  }
  const TSpan full{r.Left, r.Right};
  writer.AddBand(r.Top + cornerRows, r.Bottom - cornerRows, {&full, 1});
  for (int i = cornerRows - 1; i >= 0; --i) {
    const int inset = CornerInset(i, w, h);
    const TSpan span{r.Left + inset, r.Right - inset};
    writer.AddBand(r.Bottom - i - 1, r.Bottom - i, {&span, 1});
  }
  return FromBands(std::move(out));
}

TRegion TRegion::Polygon(std::span<const TPoint> points) {
  std::vector<TEdge> edges;
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (size_t i = 0; i < points.size(); ++i) {
    const TPoint p = points[i], q = points[(i + 1) % points.size()];
    if (p.Y == q.Y) continue;  // horizontal edges cross no row
    const bool down = q.Y > p.Y;
    const TPoint a = down ? p : q, b = down ? q : p;
    edges.push_back({a.X, a.Y, b.X, b.Y, down ? 1 : -1});
    top = std::min<int64_t>(top, a.Y);
    bottom = std::max<int64_t>(bottom, b.Y);
  }
  std::vector<TRect> out;
  TBandWriter writer(out);
  std::vector<TCrossing> crossings;
  std::vector<TSpan> spans;
  for (int64_t y = top; y < bottom; ++y) {
    PolygonRow(edges, static_cast<int>(y), crossings, spans);
    writer.AddBand(static_cast<int>(y), static_cast<int>(y) + 1, spans);
  }
  return FromBands(std::move(out));
}
