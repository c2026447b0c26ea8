// Internal to the region code: writes banded rectangle lists one band at a time.
#pragma once

#include <span>
#include <vector>

#include "base/Geometry.h"

struct TSpan {
  int Left;
  int Right;
};

// Appends bands of sorted, non-touching spans and merges each band into the one
// above when they touch and hold the same spans, so the list stays coalesced.
class TBandWriter {
 public:
  explicit TBandWriter(std::vector<TRect>& out) : FOut(out), FPrevStart(out.size()) {}

  void AddBand(int top, int bottom, std::span<const TSpan> spans) {
    if (spans.empty() || bottom <= top) return;
    if (ExtendsPrevious(top, spans)) {
      for (size_t i = FPrevStart; i < FOut.size(); ++i) FOut[i].Bottom = bottom;
      return;
    }
    FPrevStart = FOut.size();
    FOut.resize(FPrevStart + spans.size());
    TRect* out = FOut.data() + FPrevStart;
    for (const TSpan& s : spans) *out++ = {s.Left, top, s.Right, bottom};
  }

 private:
  bool ExtendsPrevious(int top, std::span<const TSpan> spans) const {
    const size_t count = FOut.size() - FPrevStart;
    if (count != spans.size() || FOut[FPrevStart].Bottom != top) return false;
    for (size_t i = 0; i < count; ++i) {
      const TRect& r = FOut[FPrevStart + i];
      if (r.Left != spans[i].Left || r.Right != spans[i].Right) return false;
    }
    return true;
  }

  std::vector<TRect>& FOut;
  size_t FPrevStart;  // first rectangle of the last band written
};
