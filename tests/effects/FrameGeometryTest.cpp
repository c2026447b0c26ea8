// The per-frame sizes and the rectangles the rectangle styles produce.
#include <gtest/gtest.h>

#include <vector>

#include "base/Random.h"
#include "effects/FrameContext.h"
#include "effects/StyleTable.h"

namespace {

// Checks ComputeFrameQuantities against fixed sizes. The size along the longer side grows with P,
// and the other size is scaled from it. For example, 300x401 at P=50 gives GrowH 201 and GrowW
// 150.
TEST(FrameQuantities, LongerSideGrowsAndTheOtherFollows) {
  struct TCase {
    // Inputs: the frame width and height, the progress P and the step.
    int W, H, P, Step;
    // Expected outputs. The two half fields are not listed because the loop derives them from
    // these values.
    int GrowW, GrowH, StepLen;
  };
  const TCase cases[] = {
      {300, 401, 50, 4, 150, 201, 18},  // portrait: 200.5 rounds up, width follows
      {401, 300, 50, 4, 201, 150, 18},  // landscape mirror image of it
      {64, 64, 33, 4, 21, 21, 3},       // a square takes the width branch
      {800, 600, 1, 4, 8, 6, 36},      {800, 600, 100, 100, 800, 600, 889},
      {0, 0, 50, 4, 0, -1, 0},  // empty: the dependent size comes out as -1
  };
  // Each case is checked field by field, so a failure names the exact field that differs.
  for (const TCase& c : cases) {
    const TFrameQuantities q = ComputeFrameQuantities(c.W, c.H, c.P, c.Step);
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " P=" << c.P);
    EXPECT_EQ(q.GrowW, c.GrowW);
    EXPECT_EQ(q.GrowH, c.GrowH);
    EXPECT_EQ(q.StepLen, c.StepLen);
    // HalfGrowW must be GrowW halved with integer division; for example, 201 gives 100.
    EXPECT_EQ(q.HalfGrowW, c.GrowW / 2);
    // HalfW depends only on the frame width, not on P; for example, 401 gives 200.
    EXPECT_EQ(q.HalfW, c.W / 2);
  }
}

// Runs a rectangle style's rule on quantities set by hand and returns every
// piece: the earlier ones from what it invalidated, the last from Dest/Src.
struct TRuleRun {
  // The rectangles the rule added to the changed list before it set Dest and Src, in the order it
  // added them.
  std::vector<TRect> Earlier;
  // The destination and source of the final copy, as the rule left them in the context.
  TRect Dest, Src;
};

// Builds a context around 1x1 bitmaps and the given quantities, then runs the style's rule once.
// The rule never has to draw here, so the result is only the geometry it recorded.
TRuleRun RunRule(int style, TFrameQuantities q) {
  TBitmap screen(1, 1), picture(1, 1);  // only the rectangles matter here
  std::vector<TRect> changed;
  TRandom random;
  TFrameContext c(screen, picture, q, changed, random);
  // StyleRule gives back a callable that writes its rectangles into the context.
  StyleRule(style)(c);
  // The context holds a reference to changed, so reading changed after the rule runs returns
  // everything the rule invalidated.
  return {changed, c.Dest, c.Src};
}

// Fixes the step at 4 so the cases differ only in size and progress.
TFrameQuantities Quantities(int w, int h, int p) {
  return ComputeFrameQuantities(w, h, p, 4);
}

// Starts from the P=0 quantities and overrides only GrowW. This lets the roll cases choose the
// folded width directly.
TFrameQuantities WithGrowW(int w, int h, int growW) {
  TFrameQuantities q = Quantities(w, h, 0);
  q.GrowW = growW;
  // HalfGrowW is kept as GrowW / 2, the same relation ComputeFrameQuantities is tested to keep.
  q.HalfGrowW = growW / 2;
  return q;
}

// Worked examples for single styles, with every rectangle given explicitly as {Left, Top, Right,
// Bottom}.
TEST(RectangleStyles, WorkedExamples) {
  struct TCase {
    const char* What;
    int Style;
    TFrameQuantities Q;
    std::vector<TRect> Earlier;
    TRect Dest, Src;
  };
  const TCase cases[] = {
      {"slide from the right starts outside",
       ssSlideFromRight,
       Quantities(800, 600, 0),
       {},
       {800, 0, 1600, 600},
       {0, 0, 800, 600}},
      {"unstretch: 8 columns over 1592",
       ssUnstretchFromLeft,
       Quantities(800, 600, 1),
       {},
       {0, 0, 1592, 600},
       {0, 0, 8, 600}},
      {"roll fold, first rule",
       ssRollFromLeft,
       WithGrowW(800, 600, 100),
       {{100, 0, 150, 600}},
       {0, 0, 100, 600},
       {0, 0, 100, 600}},
      {"roll fold, third rule",
       ssRollFromLeft,
       WithGrowW(800, 600, 400),
       {{400, 0, 480, 600}},
       {0, 0, 400, 600},
       {0, 0, 400, 600}},
      {"roll fold, second rule",
       ssRollFromLeft,
       WithGrowW(800, 600, 700),
       {{700, 0, 750, 600}},
       {0, 0, 700, 600},
       {0, 0, 700, 600}},
      {"roll from the right",
       ssRollFromRight,
       WithGrowW(800, 600, 400),
       {{320, 0, 400, 600}},
       {400, 0, 800, 600},
       {400, 0, 800, 600}},
      {"smear: 40 columns over 400",
       ssSmearFromLeft,
       Quantities(800, 600, 50),
       {{0, 0, 400, 600}},
       {400, 0, 800, 600},
       {400, 0, 440, 600}},
      {"quarters at P=0",
       ssQuartersSlideIn,
       Quantities(800, 600, 0),
       {{-400, 0, 1, 301}, {399, -300, 800, 1}, {800, 299, 1200, 600}},
       {0, 600, 401, 900},
       {0, 301, 401, 600}},
      {"negative halves truncate",
       ssQuartersSlideIn,
       Quantities(801, 601, 0),
       {{-400, 0, 1, 301}, {399, -300, 801, 1}, {801, 299, 1201, 601}},
       {0, 601, 401, 901},
       {0, 301, 401, 601}},
      {"wipe to the centre line: one column each",
       ssWipeToVCenter,
       Quantities(800, 600, 0),
       {{0, 0, 1, 600}},
       {799, 0, 800, 600},
       {799, 0, 800, 600}},
      {"corners at P=0",
       ssCornersWipeToCenter,
       Quantities(800, 600, 0),
       {{0, 0, 1, 1}, {0, 599, 1, 600}, {799, 599, 800, 600}},
       {799, 0, 800, 1},
       {799, 0, 800, 1}},
      {"box wipe to the centre: no extra pixel",
       ssBoxWipeToCenter,
       Quantities(800, 600, 50),
       {{0, 0, 800, 150}, {0, 450, 800, 600}, {0, 0, 200, 600}},
       {600, 0, 800, 600},
       {600, 0, 800, 600}},
      {"vertical twin of the roll",
       ssRollFromTop,
       Quantities(600, 800, 50),
       {{0, 400, 600, 480}},
       {0, 0, 600, 400},
       {0, 0, 600, 400}},
      {"unstretch about the centre",
       ssUnstretchFromCenter,
       Quantities(800, 600, 50),
       {},
       {-400, -300, 1200, 900},
       {200, 150, 600, 450}},
      {"slide from the bottom-left",
       ssSlideFromBottomLeft,
       Quantities(800, 600, 25),
       {},
       {-600, 450, 200, 1050},
       {0, 0, 800, 600}},
  };
  // SCOPED_TRACE attaches each case's description to any failure. Earlier is compared as a whole
  // vector, so both the order and the count of the pieces must match.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TRuleRun run = RunRule(c.Style, c.Q);
    EXPECT_EQ(run.Earlier, c.Earlier);
    EXPECT_EQ(run.Dest, c.Dest);
    EXPECT_EQ(run.Src, c.Src);
  }
}

// No rule ever hands the copy a rectangle with its sides swapped, and at 100
// every single-piece style maps the whole picture onto the whole frame.
TEST(RectangleStyles, RectanglesAreNeverInverted) {
  // The sizes cover landscape, portrait, odd dimensions where halves truncate, and frames only a
  // few pixels wide.
  const std::pair<int, int> sizes[] = {{800, 600}, {600, 800}, {801, 601}, {7, 5}, {2, 3}, {1, 1}};
  for (const auto& [w, h] : sizes) {
    // Every style number from 1 to 57 is run at every progress from 0 to 100 against each size.
    for (int style = 1; style <= 57; ++style) {
      for (int p = 0; p <= 100; ++p) {
        const TRuleRun run = RunRule(style, Quantities(w, h, p));
        SCOPED_TRACE(testing::Message() << "style " << style << " " << w << "x" << h << " P=" << p);
        // ASSERT stops the test at the first inverted rectangle instead of reporting thousands of
        // failures.
        for (const TRect& r : run.Earlier) ASSERT_TRUE(r.Left <= r.Right && r.Top <= r.Bottom);
        ASSERT_TRUE(run.Dest.Left <= run.Dest.Right && run.Dest.Top <= run.Dest.Bottom);
        ASSERT_TRUE(run.Src.Left <= run.Src.Right && run.Src.Top <= run.Src.Bottom);
        // Only styles that produced no earlier pieces must cover the full frame at 100. Styles
        // that produce several pieces are checked only for orientation.
        if (p == 100 && run.Earlier.empty()) {
          ASSERT_EQ(run.Dest, (TRect{0, 0, w, h}));
          ASSERT_EQ(run.Src, (TRect{0, 0, w, h}));
        }
      }
    }
  }
}

}  // namespace
