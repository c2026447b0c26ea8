#include "platform/sdl/SdlFormHost.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdl/SdlFormWindow.h"
#include "platform/sdl/X11Errors.h"
#include "platform/sdl/X11Power.h"

namespace {

// Sets an environment variable for as long as it lives, then puts back what
// was there.
class TScopedVariable {
 public:
  TScopedVariable(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    setenv(name, value, 1);
  }
  ~TScopedVariable() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  TScopedVariable(const TScopedVariable&) = delete;
  TScopedVariable& operator=(const TScopedVariable&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

// How often the host looks at its own X connection for a foreign parent
// that went away.
constexpr uint32_t WatchIntervalMs = 100;
// DPMS timeouts are whole seconds.
constexpr uint32_t PowerIntervalMs = 1000;

[[noreturn]] void ThrowSdlError(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// SDL names its connection only through a window.
Display* SdlDisplay() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (probe == nullptr) ThrowSdlError("SDL window");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  const bool ok = SDL_GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11;
  SDL_DestroyWindow(probe);
  if (!ok) throw std::runtime_error("SDL does not run on X11");
  return info.info.x11.display;
}

// The X window behind an SDL window; 0 when SDL does not say.
uint64_t XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
             ? info.info.x11.window
             : 0;
}

// The monitors as the X server lays them out, the primary one first:
// RandR's monitors (1.5 and later), or Xinerama's heads (the first counts as
// primary) when Xinerama knows more of them, as it does for screens joined
// by Xinerama, where RandR sees the first one only. Empty when neither says.
std::vector<TRect> XMonitors(Display* x) {
  std::vector<TRect> monitors;
  int event = 0, error = 0, major = 0, minor = 0;
  if (XRRQueryExtension(x, &event, &error) && XRRQueryVersion(x, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(x, DefaultRootWindow(x), True, &count);
    for (int i = 0; i < count; ++i) {
      const TRect r = TRect::FromSize(info[i].x, info[i].y, info[i].width, info[i].height);
      if (info[i].primary)
        monitors.insert(monitors.begin(), r);
      else
        monitors.push_back(r);
    }
    if (info != nullptr) XRRFreeMonitors(info);
  }
  if (XineramaQueryExtension(x, &event, &error) && XineramaIsActive(x)) {
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(x, &count);
    if (count > static_cast<int>(monitors.size())) {
      monitors.clear();
      for (int i = 0; i < count; ++i)
        monitors.push_back(
            TRect::FromSize(heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height));
    }
    if (heads != nullptr) XFree(heads);
  }
  return monitors;
}

// The window named by `property` on `window`; 0 when there is none.
Window WindowProperty(Display* x, Window window, const char* property) {
  TX11ErrorTrap trap(x);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(x, window, XInternAtom(x, property, False), 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    named = static_cast<Window>(*reinterpret_cast<const long*>(data));
  if (data != nullptr) XFree(data);
  return trap.Failed() ? 0 : named;
}

// Whether a window manager of the usual kind runs: it names its check window
// on the root window, and the check window names itself.
bool WindowManagerRuns(Display* x) {
  const char* check = "_NET_SUPPORTING_WM_CHECK";
  const Window w = WindowProperty(x, DefaultRootWindow(x), check);
  return w != 0 && WindowProperty(x, w, check) == w;
}

// A borderless window above all others over `bounds`. With a window
// manager, the window asks for the full-screen state before it is mapped
// where SDL knows a display of exactly that size (the manager then keeps
// panels and decorations off it); otherwise the window is simply placed and
// sized there. SDL's own full-screen flag is not used: SDL would ask for the
// state again once the window is mapped and wait up to 100 ms for the window
// to change (it never does, being at that place and size already, and without
// a manager nobody answers at all), then make the window's surface anew.
SDL_Window* CreateCover(const std::string& caption, const SDL_Rect& bounds, bool managed) {
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
  bool fullscreen = false;
  for (int i = 0; managed && i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) == 0 && SDL_RectEquals(&b, &bounds)) fullscreen = true;
  }
  SDL_Window* w = SDL_CreateWindow(caption.c_str(), bounds.x, bounds.y, bounds.w, bounds.h, flags);
  if (w == nullptr) ThrowSdlError("SDL window");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (fullscreen && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* d = info.info.x11.display;
    const Atom state = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(d, info.info.x11.window, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeAppend, reinterpret_cast<const unsigned char*>(&state), 1);
    XFlush(d);
  }
  return w;
}

}  // namespace

struct TSdlFormHost::TState {
  TSdlLoop& Loop;
  Display* X = nullptr;
  // SDL's own connection: a window that SDL draws into must be made there,
  // or SDL's wake-ups (sent to the window's creator) reach the wrong client.
  Display* SdlX = nullptr;
  std::map<uint32_t, TSdlFormWindow*> Windows;  // by SDL window id
  int CursorCount = 0;
  bool ScreenSaverExtension = false;
  // A preview inside a foreign window: its parent and the timer that
  // watches it.
  Window WatchedParent = 0;
  std::unique_ptr<TTimer> Watch;
  // While the X server's saver is suspended: keeps the power saving on time.
  std::unique_ptr<TTimer> Power;
  // Hosted: the host's window (0 until HostIn) and the child shown in it.
  bool Hosted = false;
  Window HostWindow = 0;
  TSdlFormWindow* HostedChild = nullptr;

  explicit TState(TSdlLoop& loop) : Loop(loop) {}
  void OnEvent(const SDL_Event& event);
  void PollX();
  std::unique_ptr<TFormWindow> CreateTopLevel(const std::string& caption, const TRect& outer);
  std::unique_ptr<TFormWindow> CreateChild(const std::string& caption, const TRect& outer,
                                           Window parent);
  // A child window of `parent` made on SDL's connection; 0 when the parent
  // does not exist. A child of the root window is kept from the window
  // manager.
  Window MakeChild(Window parent, const TRect& outer);
  std::unique_ptr<TFormWindow> Adopt(SDL_Window* window, uint64_t handle,
                                     std::function<void(const TRect&)> moveChild,
                                     std::function<void()> release);
};

void TSdlFormHost::TState::OnEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    // SIGTERM or SIGINT: the system closes the windows.
    std::vector<TSdlFormWindow*> open;
    for (const auto& [id, window] : Windows) open.push_back(window);
    for (TSdlFormWindow* window : open) {
      if (window->OnCloseRequest) window->OnCloseRequest();
    }
    return;
  }
  if (event.type != SDL_WINDOWEVENT) return;
  const auto it = Windows.find(event.window.windowID);
  if (it != Windows.end()) it->second->HandleWindowEvent(event.window);
}

// The host's own connection hears of the foreign parent's end.
void TSdlFormHost::TState::PollX() {
  while (XPending(X) > 0) {
    XEvent e;
    XNextEvent(X, &e);
    if (e.type == DestroyNotify && e.xdestroywindow.window == WatchedParent)
      Loop.Quit();  // the show has nowhere to be shown any more
    // A host's window changed size: the show fills it again.
    if (e.type == ConfigureNotify && e.xconfigure.window == WatchedParent &&
        HostedChild != nullptr &&
        (e.xconfigure.width != HostedChild->ClientWidth() ||
         e.xconfigure.height != HostedChild->ClientHeight())) {
      HostedChild->SetBounds(TRect::FromSize(0, 0, e.xconfigure.width, e.xconfigure.height));
      HostedChild->Update();
    }
  }
}

std::unique_ptr<TFormWindow> TSdlFormHost::TState::Adopt(
    SDL_Window* window, uint64_t handle, std::function<void(const TRect&)> moveChild,
    std::function<void()> release) {
  auto form = std::make_unique<TSdlFormWindow>(
      window, handle, std::move(moveChild),
      [this, id = SDL_GetWindowID(window), release = std::move(release)] {
        Windows.erase(id);
        if (release) release();
      });
  Windows[form->SdlId()] = form.get();
  return form;
}

TSdlFormHost::TSdlFormHost(TSdlLoop& loop) : F(std::make_unique<TState>(loop)) {
  InstallX11ErrorHandler();
  F->X = XOpenDisplay(nullptr);
  if (F->X == nullptr) throw std::runtime_error("cannot open the X display");
  // The saver tells the X server itself whether a saver runs (only the
  // full-screen window does), and no window of it ever minimises.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Plain X images, not an OpenGL texture: the windows only show bitmaps.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A click that activates the window is a click all the same.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  bool started = false;
  {
    // SDL's start opens libX11's input method, which reads the locale's
    // compose table (some 12 ms); the saver's windows take no text.
    const TScopedVariable noCompose("XCOMPOSEFILE", "/dev/null");
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (!started) {
    XCloseDisplay(F->X);
    ThrowSdlError("SDL video");
  }
  try {
    F->SdlX = SdlDisplay();
  } catch (...) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    XCloseDisplay(F->X);
    throw;
  }
  int event = 0, error = 0;
  F->ScreenSaverExtension = XScreenSaverQueryExtension(F->X, &event, &error) != 0;
  loop.OnEvent = [state = F.get()](const SDL_Event& e) { state->OnEvent(e); };
}

TSdlFormHost::~TSdlFormHost() {
  F->Watch.reset();
  F->Power.reset();
  F->Loop.OnEvent = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  XCloseDisplay(F->X);
}

void TSdlFormHost::HostIn(uint64_t window) {
  F->Hosted = true;
  F->HostWindow = window != 0 ? static_cast<Window>(window) : DefaultRootWindow(F->SdlX);
}

std::unique_ptr<TFormWindow> TSdlFormHost::CreateFullScreenWindow(const std::string& caption) {
  if (F->Hosted) {
    const std::optional<TRect> host = WindowScreenRect(F->HostWindow);
    std::unique_ptr<TFormWindow> form =
        host ? F->CreateChild(caption, TRect::FromSize(0, 0, host->Width(), host->Height()),
                              F->HostWindow)
             : nullptr;
    if (!form)
      throw std::runtime_error("no window " + std::to_string(F->HostWindow) + " to show in");
    F->HostedChild = static_cast<TSdlFormWindow*>(form.get());
    return form;
  }
  // The primary monitor; with one monitor, SDL's display (the first when
  // the server names no monitor).
  SDL_Rect bounds{0, 0, 640, 480};
  SDL_GetDisplayBounds(0, &bounds);
  if (const std::vector<TRect> monitors = Monitors(); !monitors.empty()) {
    const TRect& m = monitors.front();
    bounds = SDL_Rect{m.Left, m.Top, m.Width(), m.Height()};
  }
  SDL_Window* w = CreateCover(caption, bounds, WindowManagerRuns(F->X));
  return F->Adopt(w, XWindowOf(w), nullptr, nullptr);
}

// Hosted, the show has one window, the host's.
std::vector<TRect> TSdlFormHost::Monitors() {
  return F->Hosted ? std::vector<TRect>{} : XMonitors(F->X);
}

std::unique_ptr<TFormWindow> TSdlFormHost::CreateCoverWindow(const std::string& caption,
                                                             const TRect& monitor) {
  SDL_Window* w =
      CreateCover(caption, SDL_Rect{monitor.Left, monitor.Top, monitor.Width(), monitor.Height()},
                  WindowManagerRuns(F->X));
  return F->Adopt(w, XWindowOf(w), nullptr, nullptr);
}

std::unique_ptr<TFormWindow> TSdlFormHost::CreateFormWindow(const std::string& caption,
                                                            const TRect& outer, uint64_t parent) {
  return parent == 0 ? F->CreateTopLevel(caption, outer)
                     : F->CreateChild(caption, outer, static_cast<Window>(parent));
}

std::unique_ptr<TFormWindow> TSdlFormHost::TState::CreateTopLevel(const std::string& caption,
                                                                  const TRect& outer) {
  SDL_Window* w = SDL_CreateWindow(caption.c_str(), outer.Left, outer.Top, outer.Width(),
                                   outer.Height(), SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (w == nullptr) ThrowSdlError("SDL window");
  auto form = Adopt(w, XWindowOf(w), nullptr, nullptr);
  form->SetBounds(outer);  // the frame, once known, comes off the client size
  return form;
}

Window TSdlFormHost::TState::MakeChild(Window parent, const TRect& outer) {
  Window child = 0;
  {
    TX11ErrorTrap trap(SdlX);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(SdlX, parent, &attributes) || trap.Failed()) return 0;
    const unsigned long black = BlackPixel(SdlX, DefaultScreen(SdlX));
    child = XCreateSimpleWindow(
        SdlX, parent, outer.Left, outer.Top, static_cast<unsigned>(std::max(1, outer.Width())),
        static_cast<unsigned>(std::max(1, outer.Height())), 0, black, black);
    if (trap.Failed()) return 0;
    if (parent == attributes.root) {
      XSetWindowAttributes unmanaged;
      unmanaged.override_redirect = True;
      XChangeWindowAttributes(SdlX, child, CWOverrideRedirect, &unmanaged);
    }
  }
  TX11ErrorTrap trap(X);
  XSelectInput(X, parent, StructureNotifyMask);  // to hear of its end
  if (!trap.Failed()) return child;
  XDestroyWindow(SdlX, child);
  return 0;
}

std::unique_ptr<TFormWindow> TSdlFormHost::TState::CreateChild(const std::string& caption,
                                                               const TRect& outer, Window parent) {
  const Window child = MakeChild(parent, outer);
  if (child == 0) return nullptr;
  // Either may vanish whenever the parent's owner likes.
  ForgiveX11Window(parent);
  ForgiveX11Window(child);
  SDL_Window* w = SDL_CreateWindowFrom(reinterpret_cast<const void*>(child));
  if (w == nullptr) {
    XDestroyWindow(SdlX, child);
    ThrowSdlError("SDL window");
  }
  SDL_SetWindowTitle(w, caption.c_str());
  // SDL listens to a window it did not make only for what is asked here:
  // exposures, and its size. Input stays the parent's.
  XSelectInput(SdlX, child, ExposureMask | StructureNotifyMask);
  auto move = [x = SdlX, child](const TRect& r) {
    TX11ErrorTrap trap(x);
    XMoveResizeWindow(x, child, r.Left, r.Top, static_cast<unsigned>(r.Width()),
                      static_cast<unsigned>(r.Height()));
  };
  auto release = [this, child] {
    TX11ErrorTrap trap(SdlX);
    XDestroyWindow(SdlX, child);
    Watch.reset();
    WatchedParent = 0;
    HostedChild = nullptr;
  };
  auto form = Adopt(w, child, move, release);
  WatchedParent = parent;
  Watch = std::make_unique<TTimer>(Loop);
  Watch->SetInterval(WatchIntervalMs);
  Watch->OnTimer = [this] { PollX(); };
  Watch->SetEnabled(true);
  return form;
}

std::optional<TRect> TSdlFormHost::WindowScreenRect(uint64_t window) {
  Display* x = F->X;
  TX11ErrorTrap trap(x);
  XWindowAttributes a;
  if (!XGetWindowAttributes(x, window, &a) || trap.Failed()) return std::nullopt;
  int sx = 0, sy = 0;
  Window ignored = 0;
  XTranslateCoordinates(x, window, a.root, 0, 0, &sx, &sy, &ignored);
  if (trap.Failed()) return std::nullopt;
  return TRect::FromSize(sx, sy, a.width, a.height);
}

int TSdlFormHost::ShowCursor(bool show) {
  F->CursorCount += show ? 1 : -1;
  SDL_ShowCursor(F->CursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return F->CursorCount;
}

// The X server's own screen saver stays off while ours runs; the suspension
// belongs to this connection. It holds the server's power saving off too, so
// a timer forces the monitor's power level when the server's DPMS timeouts
// call for it (input wakes the monitor and ends the show). A host keeps the
// server's saver as it likes (its own blanking and power saving).
void TSdlFormHost::SetScreenSaverRunning(bool running) {
  if (!F->ScreenSaverExtension || F->Hosted) return;
  XScreenSaverSuspend(F->X, running ? True : False);
  XFlush(F->X);
  F->Power.reset();
  if (!running) return;
  F->Power = std::make_unique<TTimer>(F->Loop);
  F->Power->SetInterval(PowerIntervalMs);
  F->Power->OnTimer = [x = F->X] { KeepPowerSchedule(x); };
  F->Power->SetEnabled(true);
}

// Linux has no screen-saver password library; locking the session is the
// desktop's own locker's job.
std::optional<bool> TSdlFormHost::VerifyScreenSavePassword(uint64_t) {
  return std::nullopt;
}
