// Sparkling edges (123..126) and random blocks (127): a new random pattern in
// every frame.
#include "effects/PrimitivesScatter.h"
#include "effects/RegionStyles.h"

void StyleSparkleFromRight(TFrameContext& c) {
  c.Region = BuildSparkleEdgeRegion(c.GrowW, c.GrowH, c.W, c.H, 1, 0, c.Random);
}

void StyleSparkleFromLeft(TFrameContext& c) {
  c.Region = BuildSparkleEdgeRegion(c.GrowW, c.GrowH, c.W, c.H, 2, 0, c.Random);
}

void StyleSparkleFromBottom(TFrameContext& c) {
  c.Region = BuildSparkleEdgeRegion(c.GrowW, c.GrowH, c.W, c.H, 0, 1, c.Random);
}

void StyleSparkleFromTop(TFrameContext& c) {
  c.Region = BuildSparkleEdgeRegion(c.GrowW, c.GrowH, c.W, c.H, 0, 2, c.Random);
}

// When no grid point happens to be drawn the frame shows no block at all,
// rather than the whole new picture.
void StyleRandomBlocks(TFrameContext& c) {
  c.Region = BuildBlockDissolveRegion(c.W, c.H, c.P, c.Random);
}
