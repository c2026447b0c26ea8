/*
 * Derives a frame's sizes from the picture, the progress and the step, and sets up the context a
 * style rule fills in. AddPiece stores the current Dest/Src as a piece and logs Dest in the
 * caller's invalidation list, and DrawPieces later draws those pieces, optionally clipped.
 */
#include "effects/FrameContext.h"

#include "base/Arith.h"
#include "effects/PrimitivesShapes.h"
#include "raster/Blit.h"

TFrameQuantities ComputeFrameQuantities(int width, int height, int progress, int step) {
  TFrameQuantities q;
  q.W = width;
  q.H = height;
  q.P = progress;
  // The longer side grows with progress; for example, 200x100 at progress 50 gives GrowW 100 and
  // GrowH 50.
  if (height > width) {
    q.GrowH = MulDiv(height, progress, 100);
    q.GrowW = MulDiv(q.GrowH, width, height);
    q.StepLen = MulDiv(height, step, 90);
  } else {
    q.GrowW = MulDiv(width, progress, 100);
    q.GrowH = MulDiv(q.GrowW, height, width);
    q.StepLen = MulDiv(width, step, 90);
  }
  q.HalfW = Div(width, 2);
  q.HalfH = Div(height, 2);
  q.HalfGrowW = Div(q.GrowW, 2);
  q.HalfGrowH = Div(q.GrowH, 2);
  return q;
}

TFrameContext::TFrameContext(TBitmap& screen, const TBitmap& newBitmap, const TFrameQuantities& q,
                             std::vector<TRect>& changed, TRandom& random)
    : TFrameQuantities(q),
      ScreenBitmap(screen),
      NewBitmap(newBitmap),
      Dest{0, 0, q.W, q.H},
      Src{0, 0, q.W, q.H},
      Changed(changed),
      Random(random),
      Band(screen.Bounds()) {}

void TFrameContext::AddPiece(bool mirrorX, bool mirrorY) {
  Pieces.push_back({Dest, Src, mirrorX, mirrorY});
  Changed.push_back(Dest);
}

// Pieces are drawn in the order they were added, so a later piece overwrites an earlier one where
// they overlap.
void TFrameContext::DrawPieces(const TRegion* clip) const {
  for (const TPiece& p : Pieces) {
    if (p.MirrorX || p.MirrorY) {
      MirrorStretchCopy(ScreenBitmap, p.Dest, NewBitmap, p.Src, p.MirrorX, p.MirrorY, clip);
    } else {
      StretchCopy(ScreenBitmap, p.Dest, NewBitmap, p.Src, clip);
    }
  }
}
