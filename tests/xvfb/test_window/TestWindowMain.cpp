// A small X client for the real-window tests.
//   test_window window W H TITLE   maps a plain W x H window, prints its id
//                                  and keeps it until killed (the server
//                                  destroys it with the connection)
//   test_window cursor             prints "visible" or "hidden": whether the
//                                  current cursor image has an opaque pixel
//   test_window active             prints the window manager's active window
//   test_window blank-after S      has the X server blank the screen after S
//                                  idle seconds (0: never)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  std::fputs("usage: test_window window W H TITLE | cursor | active | blank-after S\n", stderr);
  return 2;
}
