#include "platform/sdl/SdlFormWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>

#include "platform/sdl/X11Errors.h"
#include "platform/sdl/X11ShmImage.h"
#include "raster/Blit.h"

TSdlFormWindow::TSdlFormWindow(SDL_Window* window, uint64_t handle,
                               std::function<void(const TRect&)> moveChild,
                               std::function<void()> release)
    : FWindow(window),
      FHandle(handle),
      FMoveChild(std::move(moveChild)),
      FRelease(std::move(release)) {
  SyncSize();
}

TSdlFormWindow::~TSdlFormWindow() {
  // A request in flight may still name the window once it is gone, such as
  // the wake-up that SDL sends to one of its windows from another thread
  // (a transition's worker); its error must not end the saver.
  ForgiveX11Window(FHandle);
  LoseSurfaces();
  FBackImage.reset();
  FImage.reset();
  SDL_DestroyWindow(FWindow);
  if (FRelease) FRelease();
}

uint32_t TSdlFormWindow::SdlId() const {
  return SDL_GetWindowID(FWindow);
}

void TSdlFormWindow::SyncSize() {
  int w = 0, h = 0;
  SDL_GetWindowSize(FWindow, &w, &h);
  if (FShared) {
    if (FImage && w == FImage->Width() && h == FImage->Height()) return;
    std::lock_guard lock(CanvasLock());
    LoseSurfaces();
    FBack = TBitmap();
    FBackImage.reset();
    FBackRefused = false;
    FShared = ShareImage(w, h);
  }
  if (!FShared) {
    // SDL frees its window surface when it makes a new one, which it does
    // here after a resize; the surface bitmap must not point at the old one.
    SDL_Surface* screen = SDL_GetWindowSurface(FWindow);
    const bool renewed =
        screen != FScreen || (screen != nullptr && screen->pixels != FScreenPixels);
    if (!renewed && w == FSurface.Width() && h == FSurface.Height()) return;
    std::lock_guard lock(CanvasLock());
    FScreen = screen;
    FScreenPixels = screen != nullptr ? screen->pixels : nullptr;
    if (!BorrowScreen() && (w != FSurface.Width() || h != FSurface.Height() || FSurface.Borrowed()))
      FSurface.SetSize(w, h);
  }
  Invalidate(ClientRect());
  if (OnResize) OnResize();
}

bool TSdlFormWindow::ShareImage(int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(FWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // The surface leaves the old image before it goes; a put of it still
  // outstanding reads the server's own mapping, kept until the detach.
  std::unique_ptr<TX11ShmImage> image =
      TX11ShmImage::Create(info.info.x11.display, info.info.x11.window, width, height);
  if (!image) {
    FImage.reset();
    FSurface.SetSize(0, 0);
    return false;
  }
  // A new segment comes zero-filled: black until painted.
  FSurface.Borrow(image->Pixels(), width, height);
  FImage = std::move(image);
  return true;
}

bool TSdlFormWindow::BorrowScreen() {
  // The usual 24-bit X visual holds our 0x00RRGGBB words as they are.
  SDL_Surface* s = FScreen;
  if (s == nullptr || s->format->format != SDL_PIXELFORMAT_RGB888 ||
      s->pitch != s->w * static_cast<int>(sizeof(TPixel)) || SDL_MUSTLOCK(s))
    return false;
  FSurface.Borrow(static_cast<TPixel*>(s->pixels), s->w, s->h);
  FSurface.FillRect(FSurface.Bounds(), 0);  // black until painted
  return true;
}

bool TSdlFormWindow::MakeBackImage(bool touch) {
  if (!FImage || FBackRefused) return false;
  if (FBackImage) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(FWindow, &info) && info.subsystem == SDL_SYSWM_X11)
    FBackImage = TX11ShmImage::Create(info.info.x11.display, info.info.x11.window, FImage->Width(),
                                      FImage->Height());
  if (!FBackImage) {
    FBackRefused = true;
    return false;
  }
  FBack.Borrow(FBackImage->Pixels(), FBackImage->Width(), FBackImage->Height());
  if (touch) {
    // Both this process and the server meet each page of a new segment for
    // the first time when they touch it, at a cost beside which a frame's
    // copy is small. Ahead of the first frames they touch them all: the
    // image takes what the window shows and is put whole, which changes
    // nothing on the screen.
    CopyRect(FBack, {0, 0}, Surface(), FBack.Bounds());
    FBackImage->Put(std::array{FBack.Bounds()});
  }
  return true;
}

TBitmap* TSdlFormWindow::BackSurface() {
  if (!MakeBackImage(false)) return nullptr;
  FBackImage->WaitPut();
  return &FBack;
}

void TSdlFormWindow::PrepareBackSurface() {
  MakeBackImage(true);
}

// The new back surface was put a frame ago, so the wait for the server's
// copy of it is mostly over; the copy of the surface put next overlaps the
// drawing of the frame after it.
void TSdlFormWindow::FlipSurfaces() {
  if (!FBackImage) return;
  std::lock_guard lock(CanvasLock());
  std::swap(FImage, FBackImage);
  std::swap(FSurface, FBack);
  FBackImage->WaitPut();
}

TBitmap& TSdlFormWindow::Surface() {
  if (FImage) FImage->WaitPut();
  return FSurface;
}

void TSdlFormWindow::Present(const TRect& r) {
  if (FHeld > 0) {
    FHeldRects.push_back(r);
    return;
  }
  PresentNow({&r, 1});
}

void TSdlFormWindow::ReleasePresents() {
  if (FHeld == 0 || --FHeld > 0) return;
  const std::vector<TRect> rects = std::move(FHeldRects);
  FHeldRects.clear();
  PresentNow(rects);
}

void TSdlFormWindow::PresentNow(std::span<const TRect> rects) {
  if (FImage) {
    FImage->Put(rects);
    return;
  }
  if (FScreen == nullptr) return;
  std::vector<SDL_Rect> shown;
  for (const TRect& r : rects) {
    // During a resize SDL's surface and ours may differ for a moment.
    const TRect c = r.Intersected(ClientRect()).Intersected({0, 0, FScreen->w, FScreen->h});
    if (c.IsEmpty()) continue;
    if (!FSurface.Borrowed()) {
      if (SDL_MUSTLOCK(FScreen)) SDL_LockSurface(FScreen);
      auto* target = static_cast<uint8_t*>(FScreen->pixels) +
                     static_cast<ptrdiff_t>(c.Top) * FScreen->pitch +
                     c.Left * FScreen->format->BytesPerPixel;
      SDL_ConvertPixels(c.Width(), c.Height(), SDL_PIXELFORMAT_RGB888, &FSurface.At(c.Left, c.Top),
                        FSurface.Width() * static_cast<int>(sizeof(TPixel)),
                        FScreen->format->format, target, FScreen->pitch);
      if (SDL_MUSTLOCK(FScreen)) SDL_UnlockSurface(FScreen);
    }
    shown.push_back({c.Left, c.Top, c.Width(), c.Height()});
  }
  if (!shown.empty())
    SDL_UpdateWindowSurfaceRects(FWindow, shown.data(), static_cast<int>(shown.size()));
}

void TSdlFormWindow::Show() {
  SDL_ShowWindow(FWindow);
  if (FMoveChild) return;
  SDL_RaiseWindow(FWindow);
  // A window manager frames a window only when it is mapped: the outer size
  // asked for before is met now.
  if (!FOuterWanted.IsEmpty()) SetBounds(FOuterWanted);
}

void TSdlFormWindow::Hide() {
  SDL_HideWindow(FWindow);
}

// The frame as the window manager reports it (_NET_FRAME_EXTENTS, read here
// because SDL learns of it only later from its event queue); none without a
// manager or before the window was first mapped.
void TSdlFormWindow::GetBorders(int& top, int& left, int& bottom, int& right) const {
  top = left = bottom = right = 0;
  if (FMoveChild) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(FWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* d = info.info.x11.display;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  if (XGetWindowProperty(d, info.info.x11.window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4) {
    const auto* v = reinterpret_cast<const long*>(data);
    left = static_cast<int>(v[0]);
    right = static_cast<int>(v[1]);
    top = static_cast<int>(v[2]);
    bottom = static_cast<int>(v[3]);
  }
  if (data != nullptr) XFree(data);
}

int TSdlFormWindow::OuterWidth() const {
  int top, left, bottom, right;
  GetBorders(top, left, bottom, right);
  return ClientWidth() + left + right;
}

int TSdlFormWindow::OuterHeight() const {
  int top, left, bottom, right;
  GetBorders(top, left, bottom, right);
  return ClientHeight() + top + bottom;
}

void TSdlFormWindow::SetBounds(const TRect& outer) {
  if (!FMoveChild) FOuterWanted = outer;
  int top, left, bottom, right;
  GetBorders(top, left, bottom, right);
  const int w = std::max(1, outer.Width() - left - right);
  const int h = std::max(1, outer.Height() - top - bottom);
  if (!FMoveChild) SDL_SetWindowPosition(FWindow, outer.Left + left, outer.Top + top);
  SDL_SetWindowSize(FWindow, w, h);
  // SDL moves a window it did not make back to where it found it when
  // sizing it, so the child is placed after SDL has sized it.
  if (FMoveChild) FMoveChild(TRect::FromSize(outer.Left, outer.Top, w, h));
  SyncSize();
}

// _NET_WM_STATE_SKIP_TASKBAR: on the property while the window is not
// mapped, by a request to the window manager once it is.
void TSdlFormWindow::HideTaskbarEntry() {
  if (FMoveChild) return;  // a child has no taskbar entry
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(FWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* d = info.info.x11.display;
  const Window w = info.info.x11.window;
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom skip = XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False);
  if ((SDL_GetWindowFlags(FWindow) & SDL_WINDOW_SHOWN) == 0) {
    XChangeProperty(d, w, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&skip), 1);
  } else {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // add
    e.xclient.data.l[1] = static_cast<long>(skip);
    e.xclient.data.l[3] = 1;  // a normal application
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
  }
  XFlush(d);
}

void TSdlFormWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      PresentAll();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      SyncSize();
      Update();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      if (OnCloseRequest) OnCloseRequest();
      break;
    default:
      break;
  }
}
