#include "effects/ComposeFrame.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "effects/StyleTable.h"
#include "raster/Blit.h"

namespace {

// Copies `srcRect` of `src` to `dstPos` of `dst`, only what lands inside `band`.
void CopyRectWithin(TBitmap& dst, TPoint dstPos, const TBitmap& src, const TRect& srcRect,
                    const TRect& band) {
  const int dx = dstPos.X - srcRect.Left, dy = dstPos.Y - srcRect.Top;
  const TRect s = srcRect.Intersected(band.Translated(-dx, -dy));
  if (!s.IsEmpty()) CopyRect(dst, {s.Left + dx, s.Top + dy}, src, s);
}

// Copies Src of the new picture into Dest, without scaling when the sizes agree.
void CopyPiece(const TFrameContext& c, const TRect& band, const TRegion& bandRegion) {
  if (c.Dest.Width() == c.Src.Width() && c.Dest.Height() == c.Src.Height()) {
    if (!c.Dest.IsEmpty())
      CopyRectWithin(c.ScreenBitmap, {c.Dest.Left, c.Dest.Top}, c.NewBitmap, c.Src, band);
  } else {
    StretchCopy(c.ScreenBitmap, c.Dest, c.NewBitmap, c.Src, &bandRegion);
  }
}

// The old picture everywhere in `band` except `covered`, which the new picture
// is about to overwrite completely: a frame need not pay for pixels it replaces.
void CopyOldAround(TBitmap& screen, const TBitmap& oldBitmap, const TRegion& covered,
                   const TRect& band) {
  if (covered.IsEmpty()) {
    CopyRectWithin(screen, {0, 0}, oldBitmap, oldBitmap.Bounds(), band);
    return;
  }
  CopyThroughRegion(screen, oldBitmap, TRegion(band).Subtracted(covered));
}

// A plain piece writes every pixel of its destination inside the frame when its
// whole source lies inside the picture.
bool CoversDest(const TRect& src, const TBitmap& picture) {
  return !src.IsEmpty() && src.Intersected(picture.Bounds()) == src;
}

// The part of the frame that a rectangle style's pieces write in full.
TRegion PiecesCover(const TFrameContext& c) {
  if (c.P == 100) return TRegion(c.ScreenBitmap.Bounds());
  std::vector<TRect> covered;
  for (const TPiece& p : c.Pieces) {
    if (!p.MirrorX && !p.MirrorY && CoversDest(p.Src, c.NewBitmap)) covered.push_back(p.Dest);
  }
  if (c.P > 0 && CoversDest(c.Src, c.NewBitmap)) covered.push_back(c.Dest);
  return TRegion::FromRects(covered);
}

// The columns [Left, Right) of one band of a region, clipped to the frame.
struct TColumns {
  int Left;
  int Right;
};

// Bands with at least this many spans are laid through a column mask: one
// branch-free pass per row instead of a copy call per span.
constexpr size_t MaskedBandSpans = 16;

void LayRowThroughSpans(TPixel* out, const TPixel* oldRow, const TPixel* newRow, int w,
                        std::span<const TColumns> spans) {
  int x = 0;
  for (const TColumns& sp : spans) {
    std::copy(oldRow + x, oldRow + sp.Left, out + x);
    std::copy(newRow + sp.Left, newRow + sp.Right, out + sp.Left);
    x = sp.Right;
  }
  std::copy(oldRow + x, oldRow + w, out + x);
}

void LayRowThroughMask(TPixel* __restrict out, const TPixel* __restrict oldRow,
                       const TPixel* __restrict newRow, const TPixel* __restrict mask, int w) {
  for (int x = 0; x < w; ++x) out[x] = (newRow[x] & mask[x]) | (oldRow[x] & ~mask[x]);
}

// The first rectangle of a region's sorted bands not above row y: those
// above form a prefix, which a band of the frame drawn on another thread
// need not walk.
size_t FirstRectFrom(const std::vector<TRect>& rects, int y) {
  return static_cast<size_t>(std::partition_point(rects.begin(), rects.end(),
                                                  [y](const TRect& r) { return r.Bottom <= y; }) -
                             rects.begin());
}

// Old picture and new picture side by side in one pass over the rows of
// `band`: the new one inside `region`, the old one elsewhere, each pixel
// written once.
void ComposeThroughRegion(TBitmap& screen, const TBitmap& oldBitmap, const TBitmap& newBitmap,
                          const TRegion& region, const TRect& band) {
  const int w = screen.Width(), h = band.Bottom;
  const std::vector<TRect>& rects = region.Rects();
  std::vector<TColumns> spans;
  std::vector<TPixel> mask;
  int y = band.Top;
  const size_t first = FirstRectFrom(rects, y);
  for (size_t i = first; i < rects.size() && y < h;) {
    const int top = rects[i].Top, bottom = std::min(rects[i].Bottom, h);
    spans.clear();
    for (; i < rects.size() && rects[i].Top == top; ++i) {
      const int left = std::clamp(rects[i].Left, 0, w), right = std::clamp(rects[i].Right, 0, w);
      if (left < right) spans.push_back({left, right});
    }
    if (bottom <= y) continue;
    CopyRect(screen, {0, y}, oldBitmap, {0, y, w, std::min(std::max(y, top), h)});
    y = std::max(y, top);
    if (y >= bottom) continue;
    const bool masked = spans.size() >= MaskedBandSpans;
    if (masked) {
      mask.assign(w, 0);
      for (const TColumns& sp : spans)
        std::fill(mask.begin() + sp.Left, mask.begin() + sp.Right, ~0u);
    }
    for (; y < bottom; ++y) {
      if (masked) {
        LayRowThroughMask(screen.Row(y), oldBitmap.Row(y), newBitmap.Row(y), mask.data(), w);
      } else {
        LayRowThroughSpans(screen.Row(y), oldBitmap.Row(y), newBitmap.Row(y), w, spans);
      }
    }
  }
  if (y < h) CopyRect(screen, {0, y}, oldBitmap, {0, y, w, h});
}

// Style 0: the handler shapes the reveal with a clip; without one the new
// picture shows at once and the transition is complete.
void ApplyCustom(TFrameContext& c, const TFrameHooks& hooks, TFrameResult& result) {
  if (hooks.CustomDraw) {
    hooks.CustomDraw(c.NewBitmap, c.ScreenBitmap, c.Region);
    return;
  }
  result.ProgressSetTo100 = true;
  c.P = 100;
}

// Lays the part of the new picture the style chose over the rows of `band`.
void LayNewPicture(const TFrameContext& c, TDrawMode mode, bool hasRule, const TRect& band,
                   const TRegion& bandRegion) {
  if (c.P == 100) {
    CopyRectWithin(c.ScreenBitmap, {0, 0}, c.NewBitmap, c.NewBitmap.Bounds(), band);
    return;
  }
  if (c.P == 0) return;
  if (mode == dmRectangle) {
    CopyPiece(c, band, bandRegion);
  } else if (mode == dmCustom || (mode == dmRegion && hasRule)) {
    if (c.Region) {
      CopyThroughRegion(c.ScreenBitmap, c.NewBitmap, c.Region->Intersected(bandRegion));
    } else {
      CopyRectWithin(c.ScreenBitmap, {0, 0}, c.NewBitmap, c.NewBitmap.Bounds(), band);
    }
  }
}

// The part of the frame a rectangle style's pieces write, as drawn: a
// mirrored piece runs from its far side + 1 to its near side - 1.
TRect PiecesDrawn(const TFrameContext& c) {
  TRect drawn;
  const TRect frame = c.ScreenBitmap.Bounds();
  for (const TPiece& p : c.Pieces) {
    TRect d = p.Dest;
    if (p.MirrorX) d = {d.Left - 1, d.Top, d.Right + 1, d.Bottom};
    if (p.MirrorY) d = {d.Left, d.Top - 1, d.Right, d.Bottom + 1};
    drawn = drawn.United(d.Normalized().Intersected(frame));
  }
  if (c.P > 0) drawn = drawn.United(c.Dest.Normalized().Intersected(frame));
  return drawn.IsEmpty() ? TRect() : drawn;
}

// Where a region style's frame shows the new picture, as far as it lies in
// the frame; the old one elsewhere. Takes the style's region.
TRegion TakeNewPictureArea(TFrameContext& c) {
  if (c.P == 0) return TRegion();
  if (c.P == 100 || !c.Region) return TRegion(c.ScreenBitmap.Bounds());
  return std::move(*c.Region);
}

// The columns of a region on one row, clipped to [0, w), and the first row
// below it where they may change.
struct TRowColumns {
  std::vector<TColumns> Columns;
  int End = 0;
};

// Reads row y of a region's rectangles, sorted in bands; `i` carries the
// first band not above y from one call to the next, as y grows.
void ColumnsOnRow(const std::vector<TRect>& rects, size_t& i, int y, int w, TRowColumns& out) {
  while (i < rects.size() && rects[i].Bottom <= y) ++i;
  out.Columns.clear();
  if (i == rects.size() || rects[i].Top > y) {
    out.End = i == rects.size() ? std::numeric_limits<int>::max() : rects[i].Top;
    return;
  }
  out.End = rects[i].Bottom;
  for (size_t j = i; j < rects.size() && rects[j].Top == rects[i].Top; ++j) {
    const int left = std::clamp(rects[j].Left, 0, w), right = std::clamp(rects[j].Right, 0, w);
    if (left < right) out.Columns.push_back({left, right});
  }
}

// The columns of `a` outside those of `b`; both sorted and disjoint.
void ColumnsOutside(std::span<const TColumns> a, std::span<const TColumns> b,
                    std::vector<TColumns>& out) {
  out.clear();
  size_t k = 0;
  for (const TColumns& span : a) {
    while (k < b.size() && b[k].Right <= span.Left) ++k;
    int left = span.Left;
    for (size_t m = k; left < span.Right; ++m) {
      if (m == b.size() || b[m].Left >= span.Right) {
        out.push_back({left, span.Right});
        break;
      }
      if (b[m].Left > left) out.push_back({left, b[m].Left});
      left = std::max(left, b[m].Right);
    }
  }
}

// Two regions read together row by row, downward from a row: for each run of
// rows where neither changes, the columns of the first and the columns of
// each outside the other.
class TTwoRegionRows {
 public:
  TTwoRegionRows(const std::vector<TRect>& a, const std::vector<TRect>& b, int top, int width)
      : FA(a), FB(b), FI(FirstRectFrom(a, top)), FK(FirstRectFrom(b, top)), FWidth(width) {}
  // Reads the run that starts at row y, cut at `limit`; returns its end.
  int Read(int y, int limit) {
    ColumnsOnRow(FA, FI, y, FWidth, FRowA);
    ColumnsOnRow(FB, FK, y, FWidth, FRowB);
    ColumnsOutside(FRowA.Columns, FRowB.Columns, OnlyA);
    ColumnsOutside(FRowB.Columns, FRowA.Columns, OnlyB);
    return std::min({FRowA.End, FRowB.End, limit});
  }
  [[nodiscard]] const std::vector<TColumns>& ColumnsA() const { return FRowA.Columns; }

  std::vector<TColumns> OnlyA, OnlyB;

 private:
  const std::vector<TRect>& FA;
  const std::vector<TRect>& FB;
  size_t FI, FK;
  int FWidth;
  TRowColumns FRowA, FRowB;
};

// A region style's frame over the frame `held` in the same bitmap, in the
// rows of `band`: only the pixels that change sides (old or new picture)
// are written. Walks both regions row by row, without building their
// difference, which for the ragged styles' tens of thousands of rectangles
// would cost more than the pixels it spares.
void RelayNewArea(TBitmap& screen, const TBitmap& oldBitmap, const TBitmap& newBitmap,
                  const TRegion& newArea, const TFrameTrace& held, const TRect& band) {
  // Inside a held frame's drawn part without a known new area, every pixel
  // is rewritten.
  const TRegion drawn = held.NewArea ? TRegion() : TRegion(held.Drawn);
  TTwoRegionRows rows(newArea.Rects(), held.NewArea ? held.NewArea->Rects() : drawn.Rects(),
                      band.Top, screen.Width());
  for (int y = band.Top; y < band.Bottom;) {
    const int end = rows.Read(y, band.Bottom);
    const std::vector<TColumns>& toNew = held.NewArea ? rows.OnlyA : rows.ColumnsA();
    const std::vector<TColumns>& toOld = rows.OnlyB;
    if (toNew.empty() && toOld.empty()) {
      y = end;
      continue;
    }
    for (; y < end; ++y) {
      TPixel* out = screen.Row(y);
      for (const TColumns& c : toNew)
        std::copy(newBitmap.Row(y) + c.Left, newBitmap.Row(y) + c.Right, out + c.Left);
      for (const TColumns& c : toOld)
        std::copy(oldBitmap.Row(y) + c.Left, oldBitmap.Row(y) + c.Right, out + c.Left);
    }
  }
}

// Rows are taken in groups, so that a region of many small steps gives a
// few rectangles to present, not one per row.
constexpr int DifferGroupRows = 32;

// Adds a run of rows to `runs`, joined to the last one when it continues it.
void AddRun(std::vector<TRect>& runs, const TRect& r) {
  if (r.IsEmpty()) return;
  if (!runs.empty()) {
    TRect& last = runs.back();
    if (last.Left == r.Left && last.Right == r.Right && last.Bottom == r.Top) {
      last.Bottom = r.Bottom;
      return;
    }
  }
  runs.push_back(r);
}

// WhereFramesDiffer inside `rows`, whose top starts a group.
void GroupsThatDiffer(const TRegion& a, const TRegion& b, const TRect& rows,
                      std::vector<TRect>& runs) {
  TTwoRegionRows both(a.Rects(), b.Rects(), rows.Top, rows.Right);
  TRect group;
  for (int y = rows.Top; y < rows.Bottom;) {
    const int groupEnd = rows.Top + ((y - rows.Top) / DifferGroupRows + 1) * DifferGroupRows;
    const int end = both.Read(y, std::min(groupEnd, rows.Bottom));
    for (const auto* only : {&both.OnlyA, &both.OnlyB}) {
      for (const TColumns& c : *only)
        group = group.United({std::max(c.Left, rows.Left), y, c.Right, end});
    }
    y = end;
    if (y == groupEnd || y == rows.Bottom) {
      AddRun(runs, group);
      group = TRect();
    }
  }
}

}  // namespace

std::optional<std::vector<TRect>> WhereFramesDiffer(const TFrameTrace& a, const TFrameTrace& b,
                                                    const TRect& frame, TWorkerPool* pool) {
  if (!a.NewArea || !b.NewArea) return std::nullopt;
  // The groups are shared out among the pool's threads by the rectangles
  // they hold, which crowd where a region's edge is ragged; each part starts
  // on a group's first row, so the runs are the same whatever the parts.
  const std::vector<TRect>& many = a.NewArea->Rects().size() >= b.NewArea->Rects().size()
                                       ? a.NewArea->Rects()
                                       : b.NewArea->Rects();
  const int groups = (std::max(frame.Height(), 0) + DifferGroupRows - 1) / DifferGroupRows;
  const int parts =
      pool && !many.empty() ? std::min(groups, 2 * pool->Threads()) : std::min(groups, 1);
  std::vector<int> starts{frame.Top};
  for (int i = 1; i < parts; ++i) {
    const TRect& at = many[many.size() * static_cast<size_t>(i) / static_cast<size_t>(parts)];
    const int group = (std::clamp(at.Top, frame.Top, frame.Bottom) - frame.Top) / DifferGroupRows;
    starts.push_back(std::max(starts.back(), frame.Top + group * DifferGroupRows));
  }
  starts.push_back(frame.Bottom);
  std::vector<std::vector<TRect>> found(static_cast<size_t>(parts));
  const auto part = [&](int i) {
    const auto k = static_cast<size_t>(i);
    GroupsThatDiffer(*a.NewArea, *b.NewArea, {frame.Left, starts[k], frame.Right, starts[k + 1]},
                     found[k]);
  };
  if (parts > 1) {
    pool->Run(parts, part);
  } else if (parts == 1) {
    part(0);
  }
  std::vector<TRect> differ;
  for (const std::vector<TRect>& runs : found)
    for (const TRect& r : runs) AddRun(differ, r);
  return differ;
}

TFrameResult ComposeFrame(TBitmap& screen, const TBitmap& oldBitmap, const TBitmap& newBitmap,
                          int progress, int style, int step, TRandom& random,
                          const TFrameHooks& hooks, TWorkerPool* pool, int bands,
                          const TFrameTrace* held) {
  TFrameResult result;
  const bool screenFits =
      screen.Width() == newBitmap.Width() && screen.Height() == newBitmap.Height();
  if (!screenFits) screen.SetSize(newBitmap.Width(), newBitmap.Height());
  const TDrawMode mode = StyleDrawMode(style);
  const TStyleRule rule = StyleRule(style);
  // A rectangle style's geometry does not depend on the frame's pixels, so
  // unless a hook wants to see the old picture first, the old picture is
  // copied only where the new one will not cover it.
  // A region style's region does not either, so the old and the new picture
  // can be laid in one pass, row by row, when they have the same size.
  const bool sameSize =
      oldBitmap.Width() == newBitmap.Width() && oldBitmap.Height() == newBitmap.Height();
  // A hook may draw anything; the frame is then not told by its trace.
  const bool traced = sameSize && !hooks.BeforeNewFrame && !hooks.CustomDraw;
  const TFrameTrace* from = traced && screenFits ? held : nullptr;
  const bool onePass = mode == dmRegion && rule && progress > 0 && progress < 100 && sameSize &&
                       !hooks.BeforeNewFrame;
  // A pixel style can read the old picture itself and write each pixel once.
  const bool pixelsFromOld = mode == dmPixel && rule && sameSize && !hooks.BeforeNewFrame;
  const bool oldFirst = (mode != dmRectangle && !onePass && !pixelsFromOld) || hooks.BeforeNewFrame;
  // The hooks see the whole frame holding the old picture, on this thread.
  const bool oldAtOnce =
      hooks.BeforeNewFrame || mode == dmNone || (mode == dmCustom && hooks.CustomDraw);
  if (oldAtOnce) {
    CopyRect(screen, {0, 0}, oldBitmap, oldBitmap.Bounds());
    if (hooks.BeforeNewFrame) hooks.BeforeNewFrame(newBitmap, screen);
  }
  const TFrameQuantities q =
      ComputeFrameQuantities(newBitmap.Width(), newBitmap.Height(), std::clamp(progress, 0, 100),
                             std::clamp(step, 1, 100));
  if (mode == dmNone) {
    if (traced) result.Trace = TFrameTrace{};
    return result;
  }
  result.Composed = true;
  // The geometry is made once, here (the random styles draw from the show's
  // generator on this thread); the bands only draw it. A pixel style's rule
  // is its drawing, so it runs in every band.
  TFrameContext c(screen, newBitmap, q, result.Changed, random);
  if (mode == dmCustom) {
    ApplyCustom(c, hooks, result);
  } else if (rule && mode != dmPixel) {
    rule(c);
  }
  const TRegion cover = oldFirst || onePass || pixelsFromOld ? TRegion() : PiecesCover(c);
  result.Changed.push_back(c.Dest);
  result.Drawn =
      mode == dmRectangle && c.P < 100 && !hooks.BeforeNewFrame ? PiecesDrawn(c) : screen.Bounds();
  const bool regionStyle = mode == dmRegion && rule;
  // What a region style's frame leaves: the new picture through its area.
  const auto regionTrace = [&] {
    TRegion area = TakeNewPictureArea(c);
    const TRect drawn = area.Extents().Intersected(screen.Bounds());
    return TFrameTrace{drawn, std::move(area)};
  };
  if (from && regionStyle) {
    result.Trace = regionTrace();
    TWorkerPool::RunInBands(pool, screen.Bounds(), bands, [&](const TRect& band) {
      RelayNewArea(screen, oldBitmap, newBitmap, *result.Trace->NewArea, *from, band);
    });
    return result;
  }
  if (from && mode == dmRectangle && rule) {
    // Outside both frames' drawn parts the bitmap holds the old picture already.
    const TRegion oldArea = TRegion(from->Drawn).United(TRegion(result.Drawn)).Subtracted(cover);
    TWorkerPool::RunInBands(pool, screen.Bounds(), bands, [&](const TRect& band) {
      const TRegion bandRegion(band);
      CopyThroughRegion(screen, oldBitmap, oldArea.Intersected(bandRegion));
      c.DrawPieces(&bandRegion);
      LayNewPicture(c, mode, true, band, bandRegion);
    });
    result.Trace = TFrameTrace{result.Drawn, {}};
    return result;
  }
  TWorkerPool::RunInBands(pool, screen.Bounds(), bands, [&](const TRect& band) {
    if (oldFirst && !oldAtOnce) CopyRectWithin(screen, {0, 0}, oldBitmap, oldBitmap.Bounds(), band);
    if (onePass) {
      if (c.Region) {
        ComposeThroughRegion(screen, oldBitmap, newBitmap, *c.Region, band);
      } else {
        CopyRectWithin(screen, {0, 0}, newBitmap, newBitmap.Bounds(), band);
      }
      return;
    }
    if (mode == dmPixel && rule) {
      std::vector<TRect> unused;
      TFrameContext part(screen, newBitmap, q, unused, random);
      part.Band = band;
      if (pixelsFromOld) part.OldBitmap = &oldBitmap;
      rule(part);
    }
    const TRegion bandRegion(band);
    if (!oldFirst && !pixelsFromOld) CopyOldAround(screen, oldBitmap, cover, band);
    c.DrawPieces(&bandRegion);
    LayNewPicture(c, mode, rule != nullptr, band, bandRegion);
  });
  if (traced) result.Trace = regionStyle ? regionTrace() : TFrameTrace{result.Drawn, {}};
  return result;
}
