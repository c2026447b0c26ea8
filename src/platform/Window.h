// A window as the core sees it: a client-size surface bitmap that holds
// exactly what is on screen, rectangles marked invalid, and an update that
// repaints the invalid part at once and presents it.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

#include "base/Geometry.h"
#include "raster/Bitmap.h"

class TWindow {
 public:
  virtual ~TWindow() = default;

  [[nodiscard]] virtual int ClientWidth() const = 0;
  [[nodiscard]] virtual int ClientHeight() const = 0;
  [[nodiscard]] TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

  // The pixels on screen. Painting writes here, then the front-end presents
  // the rectangles that changed.
  virtual TBitmap& Surface() = 0;

  // Marks `r` for repainting later. Callable from any thread (a paint that
  // arrives off the main thread puts its area back).
  void Invalidate(const TRect& r);
  // Paints the invalid part now (OnPaint with its bounds) and presents it.
  // The area is taken before painting, as a platform's begin-paint validates
  // it: a painter that cannot paint now marks it invalid again.
  void Update();
  // The bounds of what is marked invalid, clipped to the client area.
  [[nodiscard]] TRect InvalidBounds() const;
  // Forgets what was marked invalid without painting it.
  void Validate();
  // Shows what changed in `r` of the surface without repainting it (for
  // drawing done straight onto the surface, such as the caption).
  virtual void Present(const TRect& r) = 0;
  // Presents asked for between these are made together at the last release,
  // so that a write in between need not wait for the window system to take
  // what was presented before it. Main thread.
  virtual void HoldPresents() {}
  virtual void ReleasePresents() {}

  // A second client-size bitmap that can trade places with the surface, so
  // that a frame is drawn there while the system still shows the surface;
  // null when the window has none. The system no longer reads it when this
  // returns. Main thread.
  virtual TBitmap* BackSurface() { return nullptr; }
  // Makes the back surface ahead of its first use, whose memory costs most
  // when it is first touched, and returns without waiting for the system:
  // for a wait before the first frames. Main thread.
  virtual void PrepareBackSurface() {}
  // The back surface becomes the surface and the surface the back one; the
  // screen changes where presented next. The system no longer reads the new
  // back surface when this returns. Main thread.
  virtual void FlipSurfaces() {}

  // Paints the surface inside `dirty`; set by the window's owner.
  std::function<void(const TRect& dirty)> OnPaint;
  // Runs before the memory of the surface and of the back surface goes (a
  // resize, the window's end), for a user that draws into them in place;
  // once: the user sets it again when it draws in place again.
  std::function<void()> OnSurfacesLost;

  // The surface's canvas lock: held while one drawing step writes the
  // surface, so that a thread can tell the canvas is busy (try_lock).
  [[nodiscard]] std::recursive_mutex& CanvasLock() { return FCanvasLock; }

 protected:
  // For the implementations: the surfaces' memory is about to go.
  void LoseSurfaces() {
    if (auto lost = std::exchange(OnSurfacesLost, nullptr)) lost();
  }

 private:
  std::recursive_mutex FCanvasLock;
  mutable std::mutex FInvalidLock;  // invalidation may come from any thread
  TRect FInvalid;
};

// Holds a window's presents while it lives.
class TPresentHold {
 public:
  explicit TPresentHold(TWindow& window) : FWindow(window) { FWindow.HoldPresents(); }
  ~TPresentHold() { FWindow.ReleasePresents(); }
  TPresentHold(const TPresentHold&) = delete;
  TPresentHold& operator=(const TPresentHold&) = delete;

 private:
  TWindow& FWindow;
};
