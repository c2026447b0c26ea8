#include "effects/ComposeFrame.h"

#include <algorithm>
#include <span>
#include <vector>

#include "effects/StyleTable.h"
#include "raster/Blit.h"

namespace {

// Copies Src of the new picture into Dest, without scaling when the sizes agree.
void CopyPiece(TFrameContext& c) {
  if (c.Dest.Width() == c.Src.Width() && c.Dest.Height() == c.Src.Height()) {
    if (!c.Dest.IsEmpty()) CopyRect(c.ScreenBitmap, {c.Dest.Left, c.Dest.Top}, c.NewBitmap, c.Src);
  } else {
    StretchCopy(c.ScreenBitmap, c.Dest, c.NewBitmap, c.Src);
  }
}

void CopyOld(TBitmap& screen, const TBitmap& oldBitmap, const TRect& r) {
  CopyRect(screen, {r.Left, r.Top}, oldBitmap, r);
}

// The old picture everywhere except `covered`, which the new picture is about
// to overwrite completely: a frame need not pay for pixels it replaces.
void CopyOldAround(TBitmap& screen, const TBitmap& oldBitmap, const TRegion& covered) {
  if (covered.IsEmpty()) {
    CopyOld(screen, oldBitmap, oldBitmap.Bounds());
    return;
  }
  CopyThroughRegion(screen, oldBitmap, TRegion(screen.Bounds()).Subtracted(covered));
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

// Old picture and new picture side by side in one pass over the frame: the
// new one inside `region`, the old one elsewhere, each pixel written once.
void ComposeThroughRegion(TBitmap& screen, const TBitmap& oldBitmap, const TBitmap& newBitmap,
                          const TRegion& region) {
  const int w = screen.Width(), h = screen.Height();
  const std::vector<TRect>& rects = region.Rects();
  std::vector<TColumns> spans;
  std::vector<TPixel> mask;
  int y = 0;
  for (size_t i = 0; i < rects.size() && y < h;) {
    const int top = rects[i].Top, bottom = std::min(rects[i].Bottom, h);
    spans.clear();
    for (; i < rects.size() && rects[i].Top == top; ++i) {
      const int left = std::clamp(rects[i].Left, 0, w), right = std::clamp(rects[i].Right, 0, w);
      if (left < right) spans.push_back({left, right});
    }
    CopyOld(screen, oldBitmap, {0, y, w, std::max(y, top)});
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
  CopyOld(screen, oldBitmap, {0, y, w, h});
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

// Lays the part of the new picture the style chose over the frame.
void LayNewPicture(TFrameContext& c, TDrawMode mode, bool hasRule) {
  if (c.P == 100) {
    CopyRect(c.ScreenBitmap, {0, 0}, c.NewBitmap, c.NewBitmap.Bounds());
    return;
  }
  if (c.P == 0) return;
  if (mode == dmRectangle) {
    CopyPiece(c);
  } else if (mode == dmCustom || (mode == dmRegion && hasRule)) {
    if (c.Region) {
      CopyThroughRegion(c.ScreenBitmap, c.NewBitmap, *c.Region);
    } else {
      CopyRect(c.ScreenBitmap, {0, 0}, c.NewBitmap, c.NewBitmap.Bounds());
    }
  }
}

}  // namespace

TFrameResult ComposeFrame(TBitmap& screen, const TBitmap& oldBitmap, const TBitmap& newBitmap,
                          int progress, int style, int step, TRandom& random,
                          const TFrameHooks& hooks) {
  TFrameResult result;
  if (screen.Width() != newBitmap.Width() || screen.Height() != newBitmap.Height()) {
    screen.SetSize(newBitmap.Width(), newBitmap.Height());
  }
  const TDrawMode mode = StyleDrawMode(style);
  // A rectangle style's geometry does not depend on the frame's pixels, so
  // unless a hook wants to see the old picture first, the old picture is
  // copied only where the new one will not cover it.
  // A region style's region does not either, so the old and the new picture
  // can be laid in one pass, row by row, when they have the same size.
  const bool sameSize =
      oldBitmap.Width() == newBitmap.Width() && oldBitmap.Height() == newBitmap.Height();
  const bool regionPass =
      mode == dmRegion && StyleRule(style) && progress > 0 && progress < 100 && sameSize;
  const bool oldFirst = (mode != dmRectangle && !regionPass) || hooks.BeforeNewFrame;
  if (oldFirst) {
    CopyRect(screen, {0, 0}, oldBitmap, oldBitmap.Bounds());
    if (hooks.BeforeNewFrame) hooks.BeforeNewFrame(newBitmap, screen);
  }
  const TFrameQuantities q =
      ComputeFrameQuantities(newBitmap.Width(), newBitmap.Height(), std::clamp(progress, 0, 100),
                             std::clamp(step, 1, 100));
  if (mode == dmNone) return result;
  result.Composed = true;
  TFrameContext c(screen, newBitmap, q, result.Changed, random);
  const TStyleRule rule = StyleRule(style);
  if (mode == dmCustom) {
    ApplyCustom(c, hooks, result);
  } else if (rule) {
    rule(c);
  }
  if (!oldFirst && regionPass) {
    if (c.Region) {
      ComposeThroughRegion(screen, oldBitmap, newBitmap, *c.Region);
    } else {
      CopyRect(screen, {0, 0}, newBitmap, newBitmap.Bounds());
    }
  } else {
    if (!oldFirst) CopyOldAround(screen, oldBitmap, PiecesCover(c));
    c.DrawPieces();
    LayNewPicture(c, mode, rule != nullptr);
  }
  result.Changed.push_back(c.Dest);
  return result;
}
