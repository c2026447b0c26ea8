/*
 * Keeps one process-wide Xlib error handler. While any TX11ErrorTrap lives, it swallows every
 * error and sets TrapFailed. Otherwise it drops errors about forgiven resources and passes the
 * rest to the handler it replaced. A trap syncs on entry and on exit, so only errors from its own
 * requests land inside it.
 */
#include "platform/sdl/X11Errors.h"

#include <algorithm>
#include <vector>

namespace {

// Main thread only, like every X call of the saver.
XErrorHandler PreviousHandler = nullptr;
int TrapDepth = 0;
bool TrapFailed = false;
std::vector<XID> Forgiven;

int HandleError(Display* display, XErrorEvent* error) {
  if (TrapDepth > 0) {
    TrapFailed = true;
    return 0;
  }
  if (std::find(Forgiven.begin(), Forgiven.end(), error->resourceid) != Forgiven.end()) return 0;
  return PreviousHandler != nullptr ? PreviousHandler(display, error) : 0;
}

}  // namespace

void InstallX11ErrorHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  PreviousHandler = XSetErrorHandler(HandleError);
}

void ForgiveX11Window(XID window) {
  if (std::find(Forgiven.begin(), Forgiven.end(), window) == Forgiven.end())
    Forgiven.push_back(window);
}

TX11ErrorTrap::TX11ErrorTrap(Display* display) : FDisplay(display) {
  InstallX11ErrorHandler();
  XSync(FDisplay, False);  // earlier errors are not ours
  ++TrapDepth;
  TrapFailed = false;
}

TX11ErrorTrap::~TX11ErrorTrap() {
  XSync(FDisplay, False);
  --TrapDepth;
}

bool TX11ErrorTrap::Failed() {
  XSync(FDisplay, False);
  return TrapFailed;
}
