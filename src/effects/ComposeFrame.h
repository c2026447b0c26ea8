// One frame of a transition: the old picture with the part of the new one that
// belongs to the progress laid over it according to the style. Callable
// without the component; the component adds invalidation, repaint, the
// after-frame event and the caption.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "base/Random.h"
#include "base/WorkerPool.h"
#include "raster/Bitmap.h"
#include "raster/Region.h"

struct TFrameHooks {
  // Runs once the frame holds the old picture, before the style draws.
  std::function<void(const TBitmap& newBitmap, TBitmap& screen)> BeforeNewFrame;
  // Style 0's handler. It may draw into the frame and may set `clip`: for
  // progress strictly between 0 and 100 the whole new picture is then drawn
  // through that clip (or unclipped when it leaves none).
  std::function<void(const TBitmap& newBitmap, TBitmap& screen, std::optional<TRegion>& clip)>
      CustomDraw;
};

// What a frame left in the bitmap it was composed into, told against the two
// pictures it was composed from, so that a later frame of the same pictures
// composed into that bitmap need write only where the two frames differ.
struct TFrameTrace {
  // Outside it the frame is the old picture.
  TRect Drawn;
  // When known: the frame is the new picture here and the old one elsewhere.
  std::optional<TRegion> NewArea;
};

struct TFrameResult {
  // False only for a style number above 127: the frame stays the old picture
  // and the caller fires no after-frame event, invalidates nothing and does
  // not redraw the caption.
  bool Composed = false;
  // Style 0 without a handler shows the new picture at once; the caller stores
  // 100 as the progress.
  bool ProgressSetTo100 = false;
  // What to invalidate, in drawing order, in frame coordinates. A rectangle may
  // reach past the frame (a picture sliding in); only its part inside counts.
  std::vector<TRect> Changed;
  // Where the frame may differ from the old picture, inside the frame: what
  // the pieces write (a mirrored piece reaches a pixel past its rectangle)
  // or the whole frame. Two frames of one transition differ only inside the
  // union of theirs.
  TRect Drawn;
  // What `screen` holds now; none when a hook may have drawn into it or the
  // two pictures differ in size.
  std::optional<TFrameTrace> Trace;
};

// Where two frames of the same two pictures may differ, told by their
// traces: a few rectangles inside `frame`, each a run of rows with the
// columns from the first to the last pixel that differs there. None when a
// trace does not say where its frame shows the new picture. With a pool the
// rows are read side by side; the rectangles are the same.
[[nodiscard]] std::optional<std::vector<TRect>> WhereFramesDiffer(const TFrameTrace& a,
                                                                  const TFrameTrace& b,
                                                                  const TRect& frame,
                                                                  TWorkerPool* pool = nullptr);

// Rebuilds `screen` (resized to the new picture when needed) from `oldBitmap`
// and `newBitmap`. `progress` 0..100, `step` 1..100 (values outside are clamped);
// the random styles draw from `random`, the show's generator, on the calling
// thread. With a pool the pixels are drawn in horizontal bands side by side:
// `bands` of them, or with 0 as many as the pool and the frame's size make
// worthwhile. The frame is the same whatever the bands; the hooks run on the
// calling thread. `held`, when given, is the trace of the frame `screen`
// holds, composed earlier from the same two pictures: the region and
// rectangle styles then rewrite only where the two frames may differ. The
// frame is the same either way.
TFrameResult ComposeFrame(TBitmap& screen, const TBitmap& oldBitmap, const TBitmap& newBitmap,
                          int progress, int style, int step, TRandom& random,
                          const TFrameHooks& hooks = {}, TWorkerPool* pool = nullptr, int bands = 0,
                          const TFrameTrace* held = nullptr);
