// The rules of the region and pixel styles 58..127, one per style, named after
// the style constants. A region rule leaves its clip in TFrameContext::Region
// (Dest stays the whole frame); a pixel rule rewrites ScreenBitmap itself.
#pragma once

#include "effects/FrameContext.h"

// Declared in style-number order, 58 at the top to 127 at the bottom, the order RegionStyleRules
// is indexed by. The curve rules set Region to one rounded rectangle whose moving edge lies at
// 2*GrowW or 2*GrowH from its side; with W 800 and GrowW 100 the left curve's front is at x 200.
void StyleCurveFromLeft(TFrameContext& c);
void StyleCurveFromRight(TFrameContext& c);
// Blinds and combs build interlaced strips through Strips; the ragged ones go through Ragged,
// which draws from c.Random and so changes every frame.
void StyleBlindsFromRight(TFrameContext& c);
void StyleBlindsFromLeft(TFrameContext& c);
void StyleBlindsLeftThenRight(TFrameContext& c);
void StyleBlindsRightThenLeft(TFrameContext& c);
void StyleCombHorizontal(TFrameContext& c);
void StyleRaggedFromRight(TFrameContext& c);
void StyleRaggedFromLeft(TFrameContext& c);
void StyleRaggedFromVCenter(TFrameContext& c);
void StyleRaggedToVCenter(TFrameContext& c);
void StyleCurveFromTop(TFrameContext& c);
void StyleCurveFromBottom(TFrameContext& c);
void StyleBlindsFromBottom(TFrameContext& c);
void StyleBlindsFromTop(TFrameContext& c);
void StyleBlindsTopThenBottom(TFrameContext& c);
void StyleBlindsBottomThenTop(TFrameContext& c);
void StyleCombVertical(TFrameContext& c);
void StyleRaggedFromBottom(TFrameContext& c);
void StyleRaggedFromTop(TFrameContext& c);
void StyleRaggedFromHCenter(TFrameContext& c);
void StyleRaggedToHCenter(TFrameContext& c);
void StyleCurveFromTopLeft(TFrameContext& c);
void StyleCurveFromTopRight(TFrameContext& c);
void StyleCurveFromBottomLeft(TFrameContext& c);
void StyleCurveFromBottomRight(TFrameContext& c);
// IrisOpen grows a rounded rectangle from the centre; IrisClose sets Region to the frame XOR a
// shrinking rounded opening.
void StyleIrisOpen(TFrameContext& c);
void StyleIrisClose(TFrameContext& c);
void StyleLatticeRightBottom(TFrameContext& c);
void StyleLatticeRightTop(TFrameContext& c);
void StyleLatticeLeftBottom(TFrameContext& c);
void StyleLatticeLeftTop(TFrameContext& c);
void StyleLatticeAlternateA(TFrameContext& c);
void StyleLatticeAlternateB(TFrameContext& c);
void StyleLatticeAlternateC(TFrameContext& c);
void StyleLatticeAlternateD(TFrameContext& c);
void StyleBlindsRightCombVertical(TFrameContext& c);
void StyleBlindsLeftCombVertical(TFrameContext& c);
void StyleCombHorizontalBlindsBottom(TFrameContext& c);
void StyleCombHorizontalBlindsTop(TFrameContext& c);
void StyleCombCross(TFrameContext& c);
// Region where the right-bottom and left-top lattices both cover.
void StyleLatticeIntersection(TFrameContext& c);
void StyleRaggedRightBottom(TFrameContext& c);
void StyleRaggedRightTop(TFrameContext& c);
void StyleRaggedLeftBottom(TFrameContext& c);
void StyleRaggedLeftTop(TFrameContext& c);
void StyleRaggedRightHCenter(TFrameContext& c);
void StyleRaggedLeftHCenter(TFrameContext& c);
void StyleRaggedVCenterBottom(TFrameContext& c);
void StyleRaggedVCenterTop(TFrameContext& c);
void StyleRaggedFromCenter(TFrameContext& c);
void StyleRaggedToCenter(TFrameContext& c);
// The triangle rules unite triangles with corners on the frame's edges or centre; TriangleGrid
// repeats one triangle over a 10 by 10 grid.
void StyleTriangleFromTopLeft(TFrameContext& c);
void StyleTriangleFromTopRight(TFrameContext& c);
void StyleTriangleFromBottomLeft(TFrameContext& c);
void StyleTriangleFromBottomRight(TFrameContext& c);
void StyleScissorsFromSides(TFrameContext& c);
void StyleScissorsFromTopBottom(TFrameContext& c);
void StylePinwheel(TFrameContext& c);
void StyleTriangleGrid(TFrameContext& c);
// This and the four swings below, 118..122, are the pixel styles by StyleDrawMode; every other
// rule here is a region style.
void StyleCrossFade(TFrameContext& c);
void StyleSwingTopLeft(TFrameContext& c);
void StyleSwingBottomLeft(TFrameContext& c);
void StyleSwingTopRight(TFrameContext& c);
void StyleSwingBottomRight(TFrameContext& c);
// The sparkle edges differ only in the direction pair they pass: (1,0), (2,0), (0,1), (0,2) in
// this order.
void StyleSparkleFromRight(TFrameContext& c);
void StyleSparkleFromLeft(TFrameContext& c);
void StyleSparkleFromBottom(TFrameContext& c);
void StyleSparkleFromTop(TFrameContext& c);
// Uses c.P and c.Random, so its blocks differ every frame.
void StyleRandomBlocks(TFrameContext& c);
