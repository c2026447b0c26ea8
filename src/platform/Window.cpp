/*
 * Invalid areas merge into one bounding rectangle guarded by a mutex. Update takes that rectangle
 * and clears it before painting, then presents it.
 */
#include "platform/Window.h"

void TWindow::Invalidate(const TRect& r) {
  const TRect c = r.Intersected(ClientRect());
  if (c.IsEmpty()) return;
  std::lock_guard lock(FInvalidLock);
  FInvalid = FInvalid.United(c);
}

TRect TWindow::InvalidBounds() const {
  std::lock_guard lock(FInvalidLock);
  return FInvalid;
}

void TWindow::Validate() {
  std::lock_guard lock(FInvalidLock);
  FInvalid = {};
}

void TWindow::Update() {
  TRect dirty;
  {
    std::lock_guard lock(FInvalidLock);
    dirty = FInvalid;
    FInvalid = {};
  }
  // OnPaint runs outside the lock, so it may call Invalidate without deadlocking on the
  // non-recursive mutex.
  if (dirty.IsEmpty()) return;
  if (OnPaint) OnPaint(dirty);
  Present(dirty);
}
