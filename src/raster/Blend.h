// Alpha blending of one pixel: pictures with transparency, masks and glyphs.
#pragma once

#include <cstdint>

#include "base/Color.h"

// `over` laid on `under` with coverage `alpha` (0 keeps `under`, 255 gives
// `over`), each colour byte rounded to nearest; the top byte comes out 0.
[[nodiscard]] constexpr TPixel BlendPixel(TPixel over, TPixel under, uint32_t alpha) {
  TPixel out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t o = (over >> shift) & 0xFF;
    const uint32_t u = (under >> shift) & 0xFF;
    out |= ((o * alpha + u * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}
