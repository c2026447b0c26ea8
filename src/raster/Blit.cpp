#include "raster/Blit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/RegionBands.h"

namespace {

// Calls fn(y, spans, sameAsAbove) for every row of `area` with the spans of that
// row that lie in `clip` (all of the row without a clip). `sameAsAbove` tells
// that row y - 1 was visited with the same spans.
template <class RowFn>
void ForEachClippedRow(const TRegion* clip, const TRect& area, RowFn&& fn) {
  if (area.IsEmpty()) return;
  if (!clip) {
    const TSpan whole{area.Left, area.Right};
    for (int y = area.Top; y < area.Bottom; ++y) fn(y, std::span(&whole, 1), y > area.Top);
    return;
  }
  const std::vector<TRect>& rects = clip->Rects();
  std::vector<TSpan> spans;
  for (size_t i = 0; i < rects.size();) {
    const int top = std::max(rects[i].Top, area.Top);
    const int bottom = std::min(rects[i].Bottom, area.Bottom);
    spans.clear();
    const int bandTop = rects[i].Top;
    for (; i < rects.size() && rects[i].Top == bandTop; ++i) {
      const int left = std::max(rects[i].Left, area.Left);
      const int right = std::min(rects[i].Right, area.Right);
      if (left < right) spans.push_back({left, right});
    }
    if (spans.empty()) continue;
    for (int y = top; y < bottom; ++y) fn(y, std::span<const TSpan>(spans), y > top);
  }
}

// Where the pixels of one axis of a stretch come from: destination coordinate
// First + i samples source coordinate Source[i]. Only destinations that lie in
// the target and sample inside the source are listed.
struct TAxisMap {
  int First = 0;
  std::vector<int> Source;
  // 1 or -1 when neighbours sample neighbours (a plain or mirrored 1:1 copy).
  [[nodiscard]] int Stride() const {
    for (const int stride : {1, -1}) {
      bool all = true;
      for (size_t i = 1; i < Source.size() && all; ++i) all = Source[i] == Source[i - 1] + stride;
      if (all) return stride;
    }
    return 0;
  }
};

// Nearest neighbour by pixel centres: destination pixel j of n samples source
// pixel floor((j + 1/2) * m / n) of m; a mirrored axis reverses j.
TAxisMap MapAxis(int dstStart, int dstLen, int srcStart, int srcLen, bool mirror, int dstLimit,
                 int srcLimit) {
  TAxisMap map;
  const int from = std::max(dstStart, 0), to = std::min(dstStart + dstLen, dstLimit);
  if (from >= to) return map;
  map.First = from;
  map.Source.reserve(to - from);
  for (int x = from; x < to; ++x) {
    const int64_t j = mirror ? dstLen - 1 - (x - dstStart) : x - dstStart;
    map.Source.push_back(srcStart + static_cast<int>((2 * j + 1) * srcLen / (2 * int64_t{dstLen})));
  }
  // The mapping is monotonic, so samples outside the source sit at the ends.
  const auto outside = [srcLimit](int s) { return s < 0 || s >= srcLimit; };
  const auto firstIn = std::find_if_not(map.Source.begin(), map.Source.end(), outside);
  map.First += static_cast<int>(firstIn - map.Source.begin());
  map.Source.erase(map.Source.begin(), firstIn);
  while (!map.Source.empty() && outside(map.Source.back())) map.Source.pop_back();
  return map;
}

}  // namespace

void CopyRect(TBitmap& dst, TPoint dstPos, const TBitmap& src, const TRect& srcRect) {
  // Source pixel (x, y) lands at (x + dx, y + dy).
  const int dx = dstPos.X - srcRect.Left, dy = dstPos.Y - srcRect.Top;
  const TRect d = srcRect.Intersected(src.Bounds()).Translated(dx, dy).Intersected(dst.Bounds());
  if (d.IsEmpty()) return;
  const size_t bytes = static_cast<size_t>(d.Width()) * sizeof(TPixel);
  // Within one bitmap, walk rows away from the overlap; memmove handles the columns.
  const bool upward = &dst == &src && dy > 0;
  for (int i = 0; i < d.Height(); ++i) {
    const int y = upward ? d.Bottom - 1 - i : d.Top + i;
    std::memmove(dst.Row(y) + d.Left, src.Row(y - dy) + (d.Left - dx), bytes);
  }
}

void StretchCopy(TBitmap& dst, const TRect& dstRect, const TBitmap& src, const TRect& srcRect,
                 const TRegion* clip) {
  if (&dst == &src) {
    const TBitmap copy = src;
    StretchCopy(dst, dstRect, copy, srcRect, clip);
    return;
  }
  const TRect d = dstRect.Normalized(), s = srcRect.Normalized();
  if (d.IsEmpty() || s.IsEmpty()) return;
  const bool mirrorX = (dstRect.Width() < 0) != (srcRect.Width() < 0);
  const bool mirrorY = (dstRect.Height() < 0) != (srcRect.Height() < 0);
  const TAxisMap xs =
      MapAxis(d.Left, d.Width(), s.Left, s.Width(), mirrorX, dst.Width(), src.Width());
  const TAxisMap ys =
      MapAxis(d.Top, d.Height(), s.Top, s.Height(), mirrorY, dst.Height(), src.Height());
  const TRect area{xs.First, ys.First, xs.First + static_cast<int>(xs.Source.size()),
                   ys.First + static_cast<int>(ys.Source.size())};
  const int* column = xs.Source.data() - xs.First;
  const int* row = ys.Source.data() - ys.First;
  const int stride = xs.Stride();
  ForEachClippedRow(clip, area, [&](int y, std::span<const TSpan> spans, bool sameAsAbove) {
    TPixel* out = dst.Row(y);
    // Enlarged rows repeat: copy the row above instead of sampling again.
    if (sameAsAbove && row[y] == row[y - 1]) {
      for (const TSpan& sp : spans)
        std::memcpy(out + sp.Left, dst.Row(y - 1) + sp.Left, (sp.Right - sp.Left) * sizeof(TPixel));
      return;
    }
    const TPixel* in = src.Row(row[y]);
    for (const TSpan& sp : spans) {
      const TPixel* from = in + column[sp.Left];
      const int n = sp.Right - sp.Left;
      if (stride == 1)
        std::memcpy(out + sp.Left, from, n * sizeof(TPixel));
      else if (stride == -1)
        std::reverse_copy(from - n + 1, from + 1, out + sp.Left);
      else
        for (int x = sp.Left; x < sp.Right; ++x) out[x] = in[column[x]];
    }
  });
}

void CopyThroughRegion(TBitmap& dst, const TBitmap& src, const TRegion& region, TPoint srcOffset) {
  if (&dst == &src && (srcOffset.X != 0 || srcOffset.Y != 0)) {
    const TBitmap copy = src;
    CopyThroughRegion(dst, copy, region, srcOffset);
    return;
  }
  const TRect area = dst.Bounds().Intersected(src.Bounds().Translated(-srcOffset.X, -srcOffset.Y));
  ForEachClippedRow(&region, area, [&](int y, std::span<const TSpan> spans, bool) {
    TPixel* out = dst.Row(y);
    const TPixel* in = src.Row(y + srcOffset.Y) + srcOffset.X;
    for (const TSpan& sp : spans)
      std::memmove(out + sp.Left, in + sp.Left, (sp.Right - sp.Left) * sizeof(TPixel));
  });
}

void FillRegion(TBitmap& dst, const TRegion& region, TPixel p) {
  ForEachClippedRow(&region, dst.Bounds(), [&](int y, std::span<const TSpan> spans, bool) {
    TPixel* out = dst.Row(y);
    for (const TSpan& sp : spans) std::fill(out + sp.Left, out + sp.Right, p);
  });
}
