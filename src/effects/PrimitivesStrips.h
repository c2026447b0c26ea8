// Region builders for the strip families: interlaced blinds and combs on a
// 10-pixel pitch, and strips with randomly torn ends on a 5-pixel pitch.
//
// Rows are horizontal strips growing along x, columns vertical strips growing
// along y; a reach says how far a strip has grown from its starting edge. A
// kind of 0 makes no strips of that orientation. An empty result means that no
// strip was made (or all strips are empty).
#pragma once

#include "base/Random.h"
#include "raster/Region.h"

// Interlaced 5-pixel strips on a 10-pixel pitch. A reach above the extent is
// the second phase: the first set of strips is full and the in-between strips
// grow by reach - extent. A strip within `snapLen` of full length is made full.
// Kinds: 1 from the right (bottom), 2 from the left (top), 3 even strips from
// the right and odd ones from the left at once (first phase only), 4 from the
// left then from the right, 5 from the right then from the left.
[[nodiscard]] TRegion BuildStripRegion(int rowReach, int columnReach, int width, int height,
                                       int snapLen, int rowKind, int columnKind);

// Strips on a 5-pixel pitch whose ends jitter by up to a seventh of the extent
// (none once the reach is complete). Kinds: 1 from the right (bottom), 2 from
// the left (top), 3 opening from the centre line, 4 (or more) closing toward
// it. Draws from the show's random generator.
[[nodiscard]] TRegion BuildRaggedStripRegion(int rowReach, int columnReach, int width, int height,
                                             int rowKind, int columnKind, TRandom& random);
