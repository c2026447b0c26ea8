// The quantities one frame of a transition is built from. They are computed
// afresh for every frame; nothing is carried from one frame to the next.
#pragma once

#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "base/Random.h"
#include "raster/Bitmap.h"
#include "raster/Region.h"

// The sizes every style's geometry is written in. The longer side of the
// picture grows with the progress and the other side follows the aspect ratio.
struct TFrameQuantities {
  int W = 0;  // width and height of the new picture
  int H = 0;
  int P = 0;  // progress 0..100
  int GrowW = 0;
  int GrowH = 0;
  int StepLen = 0;  // how close to full length an interlaced strip snaps to full
  int HalfW = 0;
  int HalfH = 0;
  int HalfGrowW = 0;
  int HalfGrowH = 0;
};

// Squares take the width branch; an empty picture gives -1 for a dependent
// size (the rounding divide's answer to a zero divisor).
[[nodiscard]] TFrameQuantities ComputeFrameQuantities(int width, int height, int progress,
                                                      int step);

// An earlier piece of a multi-piece rectangle style.
struct TPiece {
  TRect Dest;
  TRect Src;
  bool MirrorX = false;
  bool MirrorY = false;
};

// What a style rule reads and writes. A rectangle style leaves its last piece in
// Dest/Src and hands earlier ones to AddPiece; a region style leaves its clip in
// Region; a pixel style rewrites ScreenBitmap itself.
struct TFrameContext : TFrameQuantities {
  TFrameContext(TBitmap& screen, const TBitmap& newBitmap, const TFrameQuantities& q,
                std::vector<TRect>& changed, TRandom& random);

  TBitmap& ScreenBitmap;          // the frame; holds the old picture when the rule runs
  const TBitmap& NewBitmap;       // the new picture, same size
  TRect Dest;                     // in ScreenBitmap coordinates; the whole frame at first
  TRect Src;                      // in NewBitmap coordinates; the whole picture at first
  std::optional<TRegion> Region;  // clip for the new picture; none at first
  std::vector<TRect>& Changed;    // rectangles invalidated so far, in order
  std::vector<TPiece> Pieces;     // earlier pieces, drawn in order before the last
  TRandom& Random;                // the show's generator, for the random styles
  TRect Band;                     // a pixel style writes only here; the whole frame at first
  // When set, ScreenBitmap does not hold the old picture in Band yet: a pixel
  // style reads it from here and writes every pixel of Band, so that the frame
  // is written once instead of copied and then rewritten.
  const TBitmap* OldBitmap = nullptr;

  // Adds the current Dest/Src as an earlier piece, mirrored along the flagged
  // axes, and records Dest as invalidated.
  void AddPiece(bool mirrorX = false, bool mirrorY = false);
  // Draws the earlier pieces over the frame, only inside `clip` when given.
  void DrawPieces(const TRegion* clip = nullptr) const;
};
