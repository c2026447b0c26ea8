// Interlaced strips (60..64, 71..75, 86..99) and ragged strips (65..68,
// 76..79, 100..109). Each style is one line of arguments for its builder.
#include "effects/PrimitivesStrips.h"
#include "effects/RegionStyles.h"

namespace {

// How far a strip has grown: none, the grown size, or twice it (the strips at
// offsets 0, 10, ... fill in the first half, those at 5, 15, ... in the second).
enum TReach { rcNone, rcGrow, rcDouble };
// Whether a strip within StepLen of full length is made full.
enum TSnap { snNone, snStep };

// Turns a reach into pixels: with grow 120, rcNone gives 0, rcGrow 120 and rcDouble 240.
int Reach(TReach reach, int grow) {
  return reach == rcNone ? 0 : reach == rcGrow ? grow : 2 * grow;
}

// Rows take their reach from GrowW and columns from GrowH; snStep passes StepLen as the snapping
// distance and snNone passes 0. Returns the region instead of storing it so that
// StyleLatticeIntersection can combine two of them.
TRegion Interlaced(const TFrameContext& c, TReach rows, TReach columns, TSnap snap, int rowKind,
                   int columnKind) {
  return BuildStripRegion(Reach(rows, c.GrowW), Reach(columns, c.GrowH), c.W, c.H,
                          snap == snStep ? c.StepLen : 0, rowKind, columnKind);
}

// Stores one interlaced region as this frame's clip; every strip style except the intersection
// goes through here.
void Strips(TFrameContext& c, TReach rows, TReach columns, TSnap snap, int rowKind,
            int columnKind) {
  c.Region = Interlaced(c, rows, columns, snap, rowKind, columnKind);
}

// Ragged strips have no snapping and take c.Random, so a new edge is drawn each frame; every call
// here uses rcGrow for an active axis and rcNone with kind 0 for an idle one.
void Ragged(TFrameContext& c, TReach rows, TReach columns, int rowKind, int columnKind) {
  c.Region = BuildRaggedStripRegion(Reach(rows, c.GrowW), Reach(columns, c.GrowH), c.W, c.H,
                                    rowKind, columnKind, c.Random);
}

}  // namespace

// clang-format off
void StyleBlindsFromRight(TFrameContext& c)            { Strips(c, rcDouble, rcNone, snStep, 1, 0); }
// Blinds double their reach and snap near full length; kinds 1, 2, 4 and 5 pick the direction,
// with rcNone and kind 0 on the idle axis.
void StyleBlindsFromLeft(TFrameContext& c)             { Strips(c, rcDouble, rcNone, snStep, 2, 0); }
void StyleBlindsLeftThenRight(TFrameContext& c)        { Strips(c, rcDouble, rcNone, snStep, 4, 0); }
void StyleBlindsRightThenLeft(TFrameContext& c)        { Strips(c, rcDouble, rcNone, snStep, 5, 0); }
// A comb uses only the plain grown size and no snapping, where blinds use twice it and snStep.
void StyleCombHorizontal(TFrameContext& c)             { Strips(c, rcGrow, rcNone, snNone, 3, 0); }
void StyleBlindsFromBottom(TFrameContext& c)           { Strips(c, rcNone, rcDouble, snStep, 0, 1); }
void StyleBlindsFromTop(TFrameContext& c)              { Strips(c, rcNone, rcDouble, snStep, 0, 2); }
void StyleBlindsTopThenBottom(TFrameContext& c)        { Strips(c, rcNone, rcDouble, snStep, 0, 4); }
void StyleBlindsBottomThenTop(TFrameContext& c)        { Strips(c, rcNone, rcDouble, snStep, 0, 5); }
void StyleCombVertical(TFrameContext& c)               { Strips(c, rcNone, rcGrow, snNone, 0, 3); }
// Lattices run blinds on both axes, each at double reach; the two kinds pick the row and column
// directions.
void StyleLatticeRightBottom(TFrameContext& c)         { Strips(c, rcDouble, rcDouble, snStep, 1, 1); }
void StyleLatticeRightTop(TFrameContext& c)            { Strips(c, rcDouble, rcDouble, snStep, 1, 2); }
void StyleLatticeLeftBottom(TFrameContext& c)          { Strips(c, rcDouble, rcDouble, snStep, 2, 1); }
void StyleLatticeLeftTop(TFrameContext& c)             { Strips(c, rcDouble, rcDouble, snStep, 2, 2); }
void StyleLatticeAlternateA(TFrameContext& c)          { Strips(c, rcDouble, rcDouble, snStep, 4, 4); }
void StyleLatticeAlternateB(TFrameContext& c)          { Strips(c, rcDouble, rcDouble, snStep, 4, 5); }
void StyleLatticeAlternateC(TFrameContext& c)          { Strips(c, rcDouble, rcDouble, snStep, 5, 4); }
void StyleLatticeAlternateD(TFrameContext& c)          { Strips(c, rcDouble, rcDouble, snStep, 5, 5); }
// Blinds crossed with a comb use rcGrow on both axes, so their blinds reach half as far as the
// pure blinds above, yet still snap.
void StyleBlindsRightCombVertical(TFrameContext& c)    { Strips(c, rcGrow, rcGrow, snStep, 1, 3); }
void StyleBlindsLeftCombVertical(TFrameContext& c)     { Strips(c, rcGrow, rcGrow, snStep, 2, 3); }
void StyleCombHorizontalBlindsBottom(TFrameContext& c) { Strips(c, rcGrow, rcGrow, snStep, 3, 1); }
void StyleCombHorizontalBlindsTop(TFrameContext& c)    { Strips(c, rcGrow, rcGrow, snStep, 3, 2); }
// Both axes are combs here, hence snNone.
void StyleCombCross(TFrameContext& c)                  { Strips(c, rcGrow, rcGrow, snNone, 3, 3); }

// Rows only, with row kinds 1 to 4; the column-only set below mirrors it with column kinds 1 to 4.
void StyleRaggedFromRight(TFrameContext& c)            { Ragged(c, rcGrow, rcNone, 1, 0); }
void StyleRaggedFromLeft(TFrameContext& c)             { Ragged(c, rcGrow, rcNone, 2, 0); }
void StyleRaggedFromVCenter(TFrameContext& c)          { Ragged(c, rcGrow, rcNone, 3, 0); }
void StyleRaggedToVCenter(TFrameContext& c)            { Ragged(c, rcGrow, rcNone, 4, 0); }
void StyleRaggedFromBottom(TFrameContext& c)           { Ragged(c, rcNone, rcGrow, 0, 1); }
void StyleRaggedFromTop(TFrameContext& c)              { Ragged(c, rcNone, rcGrow, 0, 2); }
void StyleRaggedFromHCenter(TFrameContext& c)          { Ragged(c, rcNone, rcGrow, 0, 3); }
void StyleRaggedToHCenter(TFrameContext& c)            { Ragged(c, rcNone, rcGrow, 0, 4); }
// Both axes ragged at once; RaggedToCenter alone uses kind 4 on both.
void StyleRaggedRightBottom(TFrameContext& c)          { Ragged(c, rcGrow, rcGrow, 1, 1); }
void StyleRaggedRightTop(TFrameContext& c)             { Ragged(c, rcGrow, rcGrow, 1, 2); }
void StyleRaggedLeftBottom(TFrameContext& c)           { Ragged(c, rcGrow, rcGrow, 2, 1); }
void StyleRaggedLeftTop(TFrameContext& c)              { Ragged(c, rcGrow, rcGrow, 2, 2); }
void StyleRaggedRightHCenter(TFrameContext& c)         { Ragged(c, rcGrow, rcGrow, 1, 3); }
void StyleRaggedLeftHCenter(TFrameContext& c)          { Ragged(c, rcGrow, rcGrow, 2, 3); }
void StyleRaggedVCenterBottom(TFrameContext& c)        { Ragged(c, rcGrow, rcGrow, 3, 1); }
void StyleRaggedVCenterTop(TFrameContext& c)           { Ragged(c, rcGrow, rcGrow, 3, 2); }
void StyleRaggedFromCenter(TFrameContext& c)           { Ragged(c, rcGrow, rcGrow, 3, 3); }
void StyleRaggedToCenter(TFrameContext& c)             { Ragged(c, rcGrow, rcGrow, 4, 4); }
// clang-format on

// Only where both lattices, right-and-bottom and left-and-top, cover.
void StyleLatticeIntersection(TFrameContext& c) {
  // Built into a local first because it is needed as the argument of Intersected; a pixel stays in
  // Region only if both lattices cover it, so the result never covers more than either lattice
  // alone.
  const TRegion first = Interlaced(c, rcDouble, rcDouble, snStep, 1, 1);
  c.Region = Interlaced(c, rcDouble, rcDouble, snStep, 2, 2).Intersected(first);
}
