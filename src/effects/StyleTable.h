// How a style is found: one rule per style number, taking the frame context.
#pragma once

#include <array>

#include "effects/FrameContext.h"
#include "effects/StyleNames.h"

using TStyleRule = void (*)(TFrameContext&);

// How the new picture reaches the frame for a style number.
enum TDrawMode { dmCustom, dmRectangle, dmRegion, dmPixel, dmNone };

[[nodiscard]] constexpr TDrawMode StyleDrawMode(int style) {
  if (style == 0) return dmCustom;
  if (style >= 1 && style <= 57) return dmRectangle;
  if (style >= 118 && style <= 122) return dmPixel;
  if (style >= 58 && style <= StyleCount) return dmRegion;
  return dmNone;
}

constexpr int FirstRegionStyle = 58;

// Rules of the rectangle styles, index = style number (entry 0 unused).
extern const std::array<TStyleRule, 58> RectangleStyleRules;
// Rules of styles 58..127, index = style number - FirstRegionStyle.
extern const std::array<TStyleRule, StyleCount - FirstRegionStyle + 1> RegionStyleRules;

// The rule for 1..127; null for any other number (or a rule not yet there).
[[nodiscard]] TStyleRule StyleRule(int style);
