// A windowless control: no window of its own, it paints into its host
// window's surface within its bounds and marks parts of the host invalid.
#pragma once

#include <algorithm>
#include <functional>

#include "base/Color.h"
#include "base/Geometry.h"
#include "platform/Window.h"

enum TAlign { alNone, alClient };
enum TMouseButton { mbLeft, mbRight, mbMiddle };

class TGraphicControl;
using TNotifyEvent = std::function<void(TGraphicControl& sender)>;
using TMouseEvent = std::function<void(TGraphicControl& sender, TMouseButton button, int x, int y)>;
using TMouseMoveEvent = std::function<void(TGraphicControl& sender, int x, int y)>;

class TGraphicControl {
 public:
  TGraphicControl();
  virtual ~TGraphicControl();
  TGraphicControl(const TGraphicControl&) = delete;
  TGraphicControl& operator=(const TGraphicControl&) = delete;

  // Hosts the control in `parent` (or none). The control paints when the
  // parent's OnPaint runs, so this installs the parent's OnPaint; a host with
  // its own OnPaint calls HandlePaint from it instead.
  void SetParent(TWindow* parent);
  [[nodiscard]] TWindow* Parent() const { return FParent; }

  [[nodiscard]] int Left() const { return FLeft; }
  [[nodiscard]] int Top() const { return FTop; }
  [[nodiscard]] int Width() const { return FWidth; }
  [[nodiscard]] int Height() const { return FHeight; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  // The client area in the control's own coordinates.
  [[nodiscard]] TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
  // The control's place on the parent's surface.
  [[nodiscard]] TRect BoundsRect() const { return TRect::FromSize(FLeft, FTop, FWidth, FHeight); }

  [[nodiscard]] TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);
  // The host calls this after its client area changed size.
  void ParentResized();

  // Background colour (0x00BBGGRR); every fill of the control uses it.
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor value);
  [[nodiscard]] bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  [[nodiscard]] bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }

  // Marks the whole control for repainting.
  void Invalidate();
  // Paints the invalid parts of the parent now.
  void Update();
  void Repaint() {
    Invalidate();
    Update();
  }

  // The paint message for the part `dirty` of the parent's surface.
  virtual void HandlePaint(const TRect& dirty);
  // Input routed to the control by its host, in control coordinates.
  virtual void MouseEnter();
  virtual void MouseLeave();
  void MouseDown(TMouseButton button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(TMouseButton button, int x, int y);
  void Click();
  void DblClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

 protected:
  // Draws the whole control; the part inside the paint's dirty rectangle
  // reaches the surface.
  virtual void Paint() = 0;
  // The size message: runs after the bounds changed size.
  virtual void Resized() {}
  // While true no event fires and nothing is invalidated.
  [[nodiscard]] bool Destroying() const { return FDestroying; }
  void BeginDestroy() { FDestroying = true; }
  // The part of the parent's surface that the current paint may write.
  [[nodiscard]] const TRect& PaintClip() const { return FPaintClip; }

 private:
  TWindow* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  TColor FColor = clBlack;
  bool FVisible = true;
  bool FEnabled = true;
  bool FDestroying = false;
  TRect FPaintClip;
};
