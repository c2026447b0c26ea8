#include <gtest/gtest.h>

#include "raster/Blend.h"

namespace {

TEST(BlendPixel, EachColourByteRoundsToNearestAndTheTopByteDrops) {
  struct TCase {
    TPixel Over, Under;
    uint32_t Alpha;
    TPixel Expected;
  };
  const TCase cases[] = {
      {0xFF00FF00, 0x00123456, 0, 0x123456},    // no coverage keeps what is under
      {0xFFABCDEF, 0xFF123456, 255, 0xABCDEF},  // full coverage gives the colour
      {0xFFFFFF, 0x000000, 128, 0x808080},      // 255*128/255 = 128
      {0xFFFFFF, 0x000000, 1, 0x010101},        // 1.0 rounds to 1
      {0x000001, 0x000000, 127, 0x000000},      // 0.498 rounds down
      {0x000001, 0x000000, 128, 0x000001},      // 0.502 rounds up
      {0x102030, 0x302010, 51, 0x2A2016},       // each byte on its own
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(BlendPixel(c.Over, c.Under, c.Alpha), c.Expected)
        << std::hex << c.Over << " over " << c.Under << " at " << std::dec << c.Alpha;
  }
}

}  // namespace
