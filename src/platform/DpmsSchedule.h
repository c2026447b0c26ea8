// The monitor's power level that a display's power settings call for after
// a time without input. A saver that holds the screen saver of its display
// off (which holds power saving off too) forces this level itself, so the
// monitor still powers down on time behind the show.
#pragma once

#include <cstdint>

// Ordered as the levels deepen (the X DPMS levels' values).
enum TPowerLevel { plOn = 0, plStandby = 1, plSuspend = 2, plOff = 3 };

// Seconds of idle time after which each level is due; 0: never.
struct TPowerTimeouts {
  uint32_t Standby = 0;
  uint32_t Suspend = 0;
  uint32_t Off = 0;
};

[[nodiscard]] TPowerLevel DuePowerLevel(const TPowerTimeouts& timeouts, uint64_t idleSeconds);
