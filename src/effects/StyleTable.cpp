/*
 * Looks up a style's rule: rectangle table below FirstRegionStyle, region table up to StyleCount,
 * otherwise null.
 */
#include "effects/StyleTable.h"

TStyleRule StyleRule(int style) {
  if (style >= 1 && style < FirstRegionStyle) return RectangleStyleRules[style];
  if (style >= FirstRegionStyle && style <= StyleCount) {
    return RegionStyleRules[style - FirstRegionStyle];
  }
  return nullptr;
}
