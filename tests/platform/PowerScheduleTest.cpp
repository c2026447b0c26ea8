/*
 * Table test of DuePowerLevel: each row pairs three timeouts and an idle time with the expected
 * level, and a failure prints the triple and the idle time.
 */
#include <gtest/gtest.h>

#include "platform/DpmsSchedule.h"

namespace {

// The deepest level whose timeout has passed; 0 turns a level off.
TEST(PowerSchedule, DeepestDueLevel) {
  const struct {
    TPowerTimeouts Timeouts;
    uint64_t Idle;
    TPowerLevel Due;
  } cases[] = {
      {{600, 600, 600}, 0, plOn},       {{600, 600, 600}, 599, plOn},
      {{600, 600, 600}, 600, plOff},    {{60, 120, 600}, 90, plStandby},
      {{60, 120, 600}, 120, plSuspend}, {{60, 120, 600}, 7200, plOff},
      {{0, 0, 600}, 300, plOn},         {{0, 0, 600}, 600, plOff},
      {{60, 0, 0}, 7200, plStandby},    {{0, 0, 0}, 7200, plOn},
  };
  for (const auto& c : cases) {
    // Reaching a timeout counts: with 600/600/600, idle 599 stays plOn and idle 600 gives plOff.
    EXPECT_EQ(DuePowerLevel(c.Timeouts, c.Idle), c.Due)
        << c.Timeouts.Standby << "/" << c.Timeouts.Suspend << "/" << c.Timeouts.Off << " after "
        << c.Idle;
  }
}

}  // namespace
