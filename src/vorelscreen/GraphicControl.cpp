/*
 * Ties a windowless control to its parent window: it takes over the parent's paint callback,
 * invalidates the old and new places when its bounds change, follows the parent's client size when
 * client-aligned, and forwards input to the handlers only while enabled.
 */
#include "vorelscreen/GraphicControl.h"

TGraphicControl::TGraphicControl() = default;

TGraphicControl::~TGraphicControl() {
  // Unhooks the parent's paint callback, whose lambda holds this pointer, so the parent never
  // paints a destroyed control.
  if (FParent) FParent->OnPaint = nullptr;
}

void TGraphicControl::SetParent(TWindow* parent) {
  if (parent == FParent) return;
  // Any OnPaint the parent had is replaced; the old parent is unhooked first.
  if (FParent) FParent->OnPaint = nullptr;
  FParent = parent;
  if (!FParent) return;
  FParent->OnPaint = [this](const TRect& dirty) { HandlePaint(dirty); };
  if (FAlign == alClient) ParentResized();
  Invalidate();
}

void TGraphicControl::SetBounds(int left, int top, int width, int height) {
  // Negative sizes clamp to zero: SetBounds(0, 0, -5, 10) stores width 0.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  const bool resized = width != FWidth || height != FHeight;
  // The old place must be repainted by the parent too.
  Invalidate();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  // Resized runs only when the size changes, and after the new bounds are stored.
  if (resized) Resized();
  Invalidate();
}

void TGraphicControl::SetAlign(TAlign value) {
  if (value == FAlign) return;
  FAlign = value;
  if (FAlign == alClient) ParentResized();
}

void TGraphicControl::ParentResized() {
  if (FAlign == alClient && FParent)
    SetBounds(0, 0, FParent->ClientWidth(), FParent->ClientHeight());
}

void TGraphicControl::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Invalidate();
}

void TGraphicControl::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  Invalidate();
}

void TGraphicControl::Invalidate() {
  if (FParent && !FDestroying) FParent->Invalidate(BoundsRect());
}

void TGraphicControl::Update() {
  if (FParent) FParent->Update();
}

void TGraphicControl::HandlePaint(const TRect& dirty) {
  if (!FVisible) return;
  // Paint draws the whole control; if the dirty part misses the control, painting is skipped.
  FPaintClip = dirty.Intersected(BoundsRect());
  if (FPaintClip.IsEmpty()) return;
  Paint();
}

void TGraphicControl::MouseEnter() {}
void TGraphicControl::MouseLeave() {}

void TGraphicControl::MouseDown(TMouseButton button, int x, int y) {
  if (FEnabled && OnMouseDown) OnMouseDown(*this, button, x, y);
}

void TGraphicControl::MouseMove(int x, int y) {
  if (FEnabled && OnMouseMove) OnMouseMove(*this, x, y);
}

void TGraphicControl::MouseUp(TMouseButton button, int x, int y) {
  if (FEnabled && OnMouseUp) OnMouseUp(*this, button, x, y);
}

void TGraphicControl::Click() {
  if (FEnabled && OnClick) OnClick(*this);
}

void TGraphicControl::DblClick() {
  if (FEnabled && OnDblClick) OnDblClick(*this);
}
