#include "raster/Region.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "raster/RegionBands.h"

namespace {

// Which (in first, in second) states lie inside the result of a combination:
// bit (2 * inFirst + inSecond).
constexpr unsigned inUnion = 0b1110;
constexpr unsigned inIntersection = 0b1000;
constexpr unsigned inXor = 0b0110;
constexpr unsigned inDifference = 0b0100;

// One past the last rectangle of the band that starts at `i`.
size_t BandEnd(const std::vector<TRect>& rects, size_t i) {
  const int top = rects[i].Top;
  while (i < rects.size() && rects[i].Top == top) ++i;
  return i;
}

// Combines the spans of one band of each operand by walking their edges in x
// order and keeping the stretches whose state lies inside.
void CombineSpans(std::span<const TRect> a, std::span<const TRect> b, unsigned inside,
                  std::vector<TSpan>& out) {
  out.clear();
  if (inside == inIntersection) {
    // The overlaps of the two sorted lists in one merge: spans of one list
    // never touch, so neither do their overlaps.
    for (size_t ia = 0, ib = 0; ia < a.size() && ib < b.size();) {
      const int left = std::max(a[ia].Left, b[ib].Left);
      const int right = std::min(a[ia].Right, b[ib].Right);
      if (left < right) out.push_back({left, right});
      if (a[ia].Right < b[ib].Right) {
        ++ia;
      } else {
        ++ib;
      }
    }
    return;
  }
  size_t ia = 0, ib = 0;
  bool inA = false, inB = false, in = false;
  int start = 0;
  while (ia < a.size() || ib < b.size()) {
    const int xa = ia < a.size() ? (inA ? a[ia].Right : a[ia].Left) : INT_MAX;
    const int xb = ib < b.size() ? (inB ? b[ib].Right : b[ib].Left) : INT_MAX;
    const int x = std::min(xa, xb);
    // An edge at INT_MAX must not be confused with a used-up operand.
    if (xa == x && ia < a.size()) {
      inA = !inA;
      if (!inA) ++ia;
    }
    if (xb == x && ib < b.size()) {
      inB = !inB;
      if (!inB) ++ib;
    }
    const bool now = (inside >> (2 * inA + inB)) & 1;
    if (now == in) continue;
    if (now)
      start = x;
    else
      out.push_back({start, x});
    in = now;
  }
}

}  // namespace

TRegion::TRegion(const TRect& r) {
  const TRect n = r.Normalized();
  if (n.IsEmpty()) return;
  FRects.push_back(n);
  FExtents = n;
}

TRegion TRegion::FromBands(std::vector<TRect> rects) {
  TRegion result;
  result.FRects = std::move(rects);
  if (result.FRects.empty()) return result;
  TRect e{INT_MAX, result.FRects.front().Top, INT_MIN, result.FRects.back().Bottom};
  for (const TRect& r : result.FRects) {
    e.Left = std::min(e.Left, r.Left);
    e.Right = std::max(e.Right, r.Right);
  }
  result.FExtents = e;
  return result;
}

// One sweep down both band lists: each step takes the y range up to the next
// band edge of either operand and combines the spans active over it.
TRegion TRegion::Combine(const TRegion& other, unsigned inside) const {
  const std::vector<TRect>& a = FRects;
  const std::vector<TRect>& b = other.FRects;
  std::vector<TRect> out;
  out.reserve(a.size() + b.size());
  TBandWriter writer(out);
  std::vector<TSpan> spans;
  size_t ia = 0, ib = 0;
  int y = INT_MIN;
  while (ia < a.size() || ib < b.size()) {
    // Once an operand is used up, only the other's lone states can still count.
    if ((ia == a.size() && !(inside & 0b0010)) || (ib == b.size() && !(inside & 0b0100))) break;
    const size_t ea = ia < a.size() ? BandEnd(a, ia) : ia;
    const size_t eb = ib < b.size() ? BandEnd(b, ib) : ib;
    const int aTop = ia < a.size() ? std::max(a[ia].Top, y) : INT_MAX;
    const int bTop = ib < b.size() ? std::max(b[ib].Top, y) : INT_MAX;
    const int top = std::min(aTop, bTop);
    const bool aOn = aTop == top, bOn = bTop == top;
    const int bottom = std::min(aOn ? a[ia].Bottom : aTop, bOn ? b[ib].Bottom : bTop);
    const auto aBand = aOn ? std::span(a).subspan(ia, ea - ia) : std::span<const TRect>();
    const auto bBand = bOn ? std::span(b).subspan(ib, eb - ib) : std::span<const TRect>();
    CombineSpans(aBand, bBand, inside, spans);
    writer.AddBand(top, bottom, spans);
    y = bottom;
    if (aOn && bottom == a[ia].Bottom) ia = ea;
    if (bOn && bottom == b[ib].Bottom) ib = eb;
  }
  return FromBands(std::move(out));
}

TRegion TRegion::United(const TRegion& other) const {
  if (other.IsEmpty()) return *this;
  if (IsEmpty()) return other;
  return Combine(other, inUnion);
}

TRegion TRegion::Intersected(const TRegion& other) const {
  if (FExtents.Intersected(other.FExtents).IsEmpty()) return {};
  return Combine(other, inIntersection);
}

TRegion TRegion::Xored(const TRegion& other) const {
  if (other.IsEmpty()) return *this;
  if (IsEmpty()) return other;
  return Combine(other, inXor);
}

TRegion TRegion::Subtracted(const TRegion& other) const {
  if (FExtents.Intersected(other.FExtents).IsEmpty()) return *this;
  return Combine(other, inDifference);
}

namespace {

// The union of rectangles sorted by Left, as sorted spans that do not touch,
// in the first `count` entries of `out` (which only grows, so that no entry is
// set twice); the lowest bottom among them lowers `bottom`. One pass.
size_t MergeSorted(const std::vector<TRect>& rects, std::vector<TSpan>& out, int& bottom) {
  if (out.size() < rects.size()) out.resize(rects.size());
  size_t count = 0;
  int lowest = bottom;
  for (const TRect& r : rects) {
    lowest = std::min(lowest, r.Bottom);
    if (count > 0 && r.Left <= out[count - 1].Right)
      out[count - 1].Right = std::max(out[count - 1].Right, r.Right);
    else
      out[count++] = {r.Left, r.Right};
  }
  bottom = lowest;
  return count;
}

bool ByLeft(const TRect& a, const TRect& b) {
  return a.Left < b.Left;
}

// Top, then Left, as one unsigned number, so that sorting compares once.
uint64_t TopLeftKey(const TRect& r) {
  const auto biased = [](int v) { return static_cast<uint32_t>(v) ^ 0x80000000u; };
  return uint64_t{biased(r.Top)} << 32 | biased(r.Left);
}

}  // namespace

// Sweeps down the rectangles sorted by Top, keeping those that cover the
// current y range sorted by Left; each range up to the next top or bottom edge
// becomes one band. The cost grows with the pieces per band, not with the
// square of their number.
TRegion TRegion::FromRects(std::span<const TRect> rects) {
  std::vector<TRect> items;
  items.reserve(rects.size());
  for (const TRect& r : rects) {
    const TRect n = r.Normalized();
    if (!n.IsEmpty()) items.push_back(n);
  }
  if (items.size() <= 1) return items.empty() ? TRegion() : TRegion(items.front());
  const auto byTopLeft = [](const TRect& p, const TRect& q) {
    return TopLeftKey(p) < TopLeftKey(q);
  };
  if (!std::is_sorted(items.begin(), items.end(), byTopLeft))
    std::sort(items.begin(), items.end(), byTopLeft);
  std::vector<TRect> out, active, merged;
  TBandWriter writer(out);
  std::vector<TSpan> spans;
  size_t next = 0;
  int top = items.front().Top;
  while (next < items.size() || !active.empty()) {
    const size_t first = next;
    while (next < items.size() && items[next].Top == top) ++next;
    if (next > first) {
      merged.clear();
      std::merge(active.begin(), active.end(), items.begin() + first, items.begin() + next,
                 std::back_inserter(merged), ByLeft);
      std::swap(active, merged);
    }
    int bottom = next < items.size() ? items[next].Top : INT_MAX;
    const size_t count = MergeSorted(active, spans, bottom);
    writer.AddBand(top, bottom, std::span(spans).first(count));
    std::erase_if(active, [bottom](const TRect& r) { return r.Bottom <= bottom; });
    top = active.empty() && next < items.size() ? items[next].Top : bottom;
  }
  return FromBands(std::move(out));
}

TRegion TRegion::Translated(int dx, int dy) const {
  TRegion result = *this;
  result.Translate(dx, dy);
  return result;
}

void TRegion::Translate(int dx, int dy) {
  if (IsEmpty()) return;
  for (TRect& r : FRects) r.Translate(dx, dy);
  FExtents.Translate(dx, dy);
}

// Bands are sorted and disjoint, so the rectangles that lie wholly above y or
// left of x in y's band form a prefix; the first one after it is the candidate.
bool TRegion::Contains(int x, int y) const {
  if (!FExtents.Contains(x, y)) return false;
  const auto it = std::partition_point(FRects.begin(), FRects.end(), [x, y](const TRect& r) {
    return r.Bottom <= y || (r.Top <= y && r.Right <= x);
  });
  return it != FRects.end() && it->Contains(x, y);
}

bool TRegion::IsValid() const {
  if (FRects.empty()) return FExtents == TRect{};
  size_t prev = 0, start = 0;
  while (start < FRects.size()) {
    const size_t end = BandEnd(FRects, start);
    for (size_t i = start; i < end; ++i) {
      const TRect& r = FRects[i];
      if (r.IsEmpty() || r.Bottom != FRects[start].Bottom) return false;
      if (i > start && r.Left <= FRects[i - 1].Right) return false;
    }
    if (start > 0) {
      const TRect& above = FRects[prev];
      if (above.Bottom > FRects[start].Top) return false;
      const bool sameSpans = std::equal(
          FRects.begin() + prev, FRects.begin() + start, FRects.begin() + start,
          FRects.begin() + end,
          [](const TRect& p, const TRect& q) { return p.Left == q.Left && p.Right == q.Right; });
      if (above.Bottom == FRects[start].Top && sameSpans) return false;
    }
    prev = start;
    start = end;
  }
  return FromBands(FRects).FExtents == FExtents;
}
