/*
 * Returns the deepest due level: it checks Off, then Suspend, then Standby, and skips any level
 * whose timeout is 0. For example, with Standby 600, Off 1200 and 900 idle seconds, the result is
 * plStandby.
 */
#include "platform/DpmsSchedule.h"

TPowerLevel DuePowerLevel(const TPowerTimeouts& timeouts, uint64_t idleSeconds) {
  const struct {
    TPowerLevel Level;
    uint32_t After;
  } levels[] = {
      {plOff, timeouts.Off}, {plSuspend, timeouts.Suspend}, {plStandby, timeouts.Standby}};
  for (const auto& l : levels) {
    if (l.After > 0 && idleSeconds >= l.After) return l.Level;
  }
  return plOn;
}
