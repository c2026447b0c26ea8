/*
 * Table checks of MulDiv, which rounds a product over a divisor with halves going away from zero,
 * and of Div, which truncates.
 */
#include <gtest/gtest.h>

#include "base/Arith.h"

namespace {

struct TMulDivCase {
  int A, B, C, Expected;
};

// 401 * 50 / 100 = 200.5 gives 201. Negating any one operand flips the sign; negating two cancels
// out. 2000000000 * 3 exceeds 32 bits, yet the result is 1500000000. Any zero divisor gives -1,
// whatever the numerator.
TEST(MulDiv, RoundsHalvesAwayFromZero) {
  const TMulDivCase cases[] = {
      {401, 50, 100, 201},             // 200.5 rounds up
      {-401, 50, 100, -201},           // and down when negative
      {401, -50, 100, -201},           // sign from either factor
      {401, 50, -100, -201},           // or from the divisor
      {-401, -50, -100, -201},         //
      {-401, -50, 100, 201},           //
      {7, 1, 3, 2},                    // 2.33
      {8, 1, 3, 3},                    // 2.67
      {-8, 1, 3, -3},                  //
      {1, 1, 2, 1},                    // 0.5
      {-1, 1, 2, -1},                  //
      {1, 1, 3, 0},                    //
      {0, 5, 7, 0},                    //
      {2000000000, 3, 4, 1500000000},  // product past 32 bits
      {5, 7, 0, -1},                   // zero divisor
      {0, 0, 0, -1},                   //
      {-5, 7, 0, -1},                  //
  };
  for (const TMulDivCase& c : cases)
    EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << " * " << c.B << " / " << c.C;
}

// -7 / 2 = -3.5 gives -3, not the floor -4. -801 / 2 = -400.5 gives -400, where MulDiv's rounding
// would give -401.
TEST(Div, TruncatesTowardZero) {
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(Div(7, -2), -3);
  EXPECT_EQ(Div(-7, -2), 3);
  EXPECT_EQ(Div(7, 2), 3);
  EXPECT_EQ(Div(0 - 801, 2), -400);
}

}  // namespace
