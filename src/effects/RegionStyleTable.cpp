#include "effects/StyleTable.h"

// Filled in as the region and pixel styles are written; a null entry shows the
// old picture until the transition completes.
const std::array<TStyleRule, StyleCount - FirstRegionStyle + 1> RegionStyleRules = {};
