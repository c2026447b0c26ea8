// The display's power saving (DPMS) kept on schedule while the saver holds
// the X server's screen saver off.
#pragma once

#include <X11/Xlib.h>

// Forces the level the server's DPMS timeouts call for after the current
// idle time, when it is deeper than the monitor's level now. Nothing when
// the server has no DPMS or it is disabled (xset -dpms).
void KeepPowerSchedule(Display* x);
