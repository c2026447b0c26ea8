// A small X client for the real-window tests.
//   test_window window W H TITLE   maps a plain W x H window, prints its id
//                                  and keeps it until killed (the server
//                                  destroys it with the connection)
//   test_window cursor             prints "visible" or "hidden": whether the
//                                  current cursor image has an opaque pixel
//   test_window active             prints the window manager's active window
//   test_window blank-after S      has the X server blank the screen after S
//                                  idle seconds (0: never)
//   test_window monitors WxH+X+Y... replaces the server's monitors (RandR)
//                                  with these (the first is the primary
//                                  one), prints "ready" and keeps them until
//                                  killed (the server forgets them when its
//                                  last client leaves)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int MakeWindow(Display* d, int w, int h, const char* title) {
  const int s = DefaultScreen(d);
  const Window win =
      XCreateSimpleWindow(d, RootWindow(d, s), 40, 40, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), 0, WhitePixel(d, s), WhitePixel(d, s));
  XStoreName(d, win, title);
  // A fixed size, so that a window manager keeps it as asked.
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = w;
  hints->min_height = hints->max_height = h;
  XSetWMNormalHints(d, win, hints);
  XFree(hints);
  XSelectInput(d, win, StructureNotifyMask);
  // A window manager that is still starting may lose the request to map:
  // it is asked again every half second until the window is mapped.
  for (bool mapped = false; !mapped;) {
    XMapWindow(d, win);
    XFlush(d);
    for (int waited = 0; !mapped && waited < 500; waited += 10) {
      while (!mapped && XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        mapped = e.type == MapNotify;
      }
      if (!mapped) usleep(10'000);
    }
  }
  std::printf("%lu\n", win);
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

int CursorShown(Display* d) {
  int event = 0, error = 0;
  if (!XFixesQueryExtension(d, &event, &error)) return 2;
  XFixesCursorImage* image = XFixesGetCursorImage(d);
  if (image == nullptr) return 2;
  bool opaque = false;
  for (int i = 0; i < image->width * image->height && !opaque; ++i)
    opaque = (image->pixels[i] >> 24) != 0;
  XFree(image);
  std::puts(opaque ? "visible" : "hidden");
  return 0;
}

int Active(Display* d) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  if (XGetWindowProperty(d, DefaultRootWindow(d), active, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) != Success ||
      count != 1 || data == nullptr)
    return 2;
  std::printf("%lu\n", *reinterpret_cast<Window*>(data));
  XFree(data);
  return 0;
}

// Monitors as xrandr --setmonitor makes them. The first takes the screen's
// one output, so that the server's own monitor for it gives way.
int SetMonitors(Display* d, int count, char** specs) {
  const Window root = DefaultRootWindow(d);
  int n = 0;
  XRRMonitorInfo* old = XRRGetMonitors(d, root, False, &n);
  for (int i = 0; i < n; ++i) {
    if (!old[i].automatic) XRRDeleteMonitor(d, root, old[i].name);
  }
  if (old != nullptr) XRRFreeMonitors(old);
  XRRScreenResources* resources = XRRGetScreenResources(d, root);
  const RROutput output =
      resources != nullptr && resources->noutput > 0 ? resources->outputs[0] : None;
  if (resources != nullptr) XRRFreeScreenResources(resources);
  for (int i = 0; i < count; ++i) {
    int w = 0, h = 0, x = 0, y = 0;
    if (std::sscanf(specs[i], "%dx%d+%d+%d", &w, &h, &x, &y) != 4) return 2;
    XRRMonitorInfo* m = XRRAllocateMonitor(d, i == 0 && output != None ? 1 : 0);
    if (m->noutput == 1) m->outputs[0] = output;
    const std::string name = "TEST-" + std::to_string(i);
    m->name = XInternAtom(d, name.c_str(), False);
    m->primary = i == 0;
    m->x = x;
    m->y = y;
    m->width = w;
    m->height = h;
    m->mwidth = w / 4;
    m->mheight = h / 4;
    XRRSetMonitor(d, root, m);
    XRRFreeMonitors(m);
  }
  XSync(d, False);
  std::puts("ready");
  std::fflush(stdout);
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fputs("test_window: no display\n", stderr);
    return 2;
  }
  if (argc == 5 && std::strcmp(argv[1], "window") == 0)
    return MakeWindow(d, std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  if (argc == 2 && (std::strcmp(argv[1], "cursor") == 0 || std::strcmp(argv[1], "active") == 0)) {
    const int rc = argv[1][0] == 'c' ? CursorShown(d) : Active(d);
    XCloseDisplay(d);
    return rc;
  }
  if (argc == 3 && std::strcmp(argv[1], "blank-after") == 0) {
    XSetScreenSaver(d, std::atoi(argv[2]), 0, DontPreferBlanking, AllowExposures);
    XCloseDisplay(d);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "monitors") == 0) {
    return SetMonitors(d, argc - 2, argv + 2);
  }
  std::fputs(
      "usage: test_window window W H TITLE | cursor | active | blank-after S | monitors ...\n",
      stderr);
  return 2;
}
