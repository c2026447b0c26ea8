/*
 * Reports which top-level window is active and brings a given window to the front, over a private
 * Xlib connection. Both calls first read _NET_ACTIVE_WINDOW on the root window through
 * ManagerTracksActive. When that property is absent, they fall back to the input focus, or to
 * raising and focusing the window directly. Without a display every call returns 0 or does
 * nothing.
 */
#include "platform/sdl/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/sdl/X11Errors.h"

namespace {

class TX11Desktop final : public TDesktop {
 public:
  TX11Desktop() : FDisplay(XOpenDisplay(nullptr)) {
    if (FDisplay != nullptr) FActiveAtom = XInternAtom(FDisplay, "_NET_ACTIVE_WINDOW", False);
  }
  ~TX11Desktop() override {
    if (FDisplay != nullptr) XCloseDisplay(FDisplay);
  }
  TX11Desktop(const TX11Desktop&) = delete;
  TX11Desktop& operator=(const TX11Desktop&) = delete;

  uint64_t ForegroundWindow() override;
  void SetForegroundWindow(uint64_t window) override;

 private:
  // True when a window manager keeps _NET_ACTIVE_WINDOW on the root window.
  bool ManagerTracksActive(Window& active);

  Display* FDisplay;
  Atom FActiveAtom = 0;
};

bool TX11Desktop::ManagerTracksActive(Window& active) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  active = 0;
  // Only one 32-bit item is requested; anything but exactly one window in format 32 counts as no
  // manager. A manager that reports window 0 still counts, and ForegroundWindow then returns 0.
  if (XGetWindowProperty(FDisplay, DefaultRootWindow(FDisplay), FActiveAtom, 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) != Success)
    return false;
  const bool found = type == XA_WINDOW && format == 32 && count == 1 && data != nullptr;
  if (found) active = *reinterpret_cast<Window*>(data);
  if (data != nullptr) XFree(data);
  return found;
}

uint64_t TX11Desktop::ForegroundWindow() {
  if (FDisplay == nullptr) return 0;
  Window active = 0;
  if (ManagerTracksActive(active)) return active;
  int revert = 0;
  XGetInputFocus(FDisplay, &active, &revert);
  // None and PointerRoot name no program's window, so both become 0.
  return active == None || active == PointerRoot ? 0 : active;
}

void TX11Desktop::SetForegroundWindow(uint64_t window) {
  if (FDisplay == nullptr || window == 0) return;
  TX11ErrorTrap trap(FDisplay);  // the window may be gone by now
  Window current = 0;
  if (ManagerTracksActive(current)) {
    // Source 2 (a pager's request): the user had this window in front, and
    // managers honour such a request without focus-stealing checks.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = FActiveAtom;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;
    e.xclient.data.l[1] = CurrentTime;
    // The request goes to the root window with these masks so that the window manager, which
    // redirects substructure requests there, receives it.
    XSendEvent(FDisplay, DefaultRootWindow(FDisplay), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    XRaiseWindow(FDisplay, window);
    XSetInputFocus(FDisplay, window, RevertToPointerRoot, CurrentTime);
  }
  XSync(FDisplay, False);
}

}  // namespace

std::unique_ptr<TDesktop> CreateX11Desktop() {
  return std::make_unique<TX11Desktop>();
}
