// Region builders that scatter square cells at random: a solid strip front with
// a fringe of cells ahead of it, and a dissolve of random squares on a grid.
// Both draw from the show's random generator.
#pragma once

#include "base/Random.h"
#include "raster/Region.h"

// Solid strips growing from one edge (kind 1: right or bottom, any other
// non-zero kind: left or top) with cells set ahead of the front, likelier
// near it. The fringe is a tenth of the extent deep and vanishes once the
// reach is complete. A kind of 0 makes nothing for that orientation.
[[nodiscard]] TRegion BuildSparkleEdgeRegion(int rowReach, int columnReach, int width, int height,
                                             int rowKind, int columnKind, TRandom& random);

// Squares twice the grid pitch wide centred on grid points, each set with
// probability `percent` / 100; the pitch grows with `percent`.
[[nodiscard]] TRegion BuildBlockDissolveRegion(int width, int height, int percent, TRandom& random);
