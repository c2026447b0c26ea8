/*
 * Reads the server's DPMS timeouts and the idle time from the screen saver extension, and asks
 * DuePowerLevel which level that idle time calls for. It forces that level only when it is deeper
 * than the current one. A missing extension, disabled DPMS or any failed query leaves the monitor
 * alone.
 */
#include "platform/sdl/X11Power.h"

#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>

#include "platform/DpmsSchedule.h"

void KeepPowerSchedule(Display* x) {
  int event = 0, error = 0;
  if (!DPMSQueryExtension(x, &event, &error) || !DPMSCapable(x)) return;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  if (!DPMSInfo(x, &level, &enabled) || !enabled) return;
  CARD16 standby = 0, suspend = 0, off = 0;
  if (!DPMSGetTimeouts(x, &standby, &suspend, &off)) return;
  // The idle time counts from the last input, suspended screen saver or not.
  const std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
  if (!info || !XScreenSaverQueryInfo(x, DefaultRootWindow(x), info.get())) return;
  // Idle time is in milliseconds and the timeouts are in seconds: 125400 ms idle is passed as 125.
  const TPowerLevel due = DuePowerLevel({standby, suspend, off}, info->idle / 1000);
  if (due > level) {
    DPMSForceLevel(x, static_cast<CARD16>(due));
    XFlush(x);
  }
}
