// A form's window on SDL2. On a local X server with MIT-SHM and the usual
// 24-bit visual, the surface bitmap draws straight into a shared-memory
// image of the window's own: a present only asks the server to copy it and
// does not wait, and the next write to the surface waits for the copy, so
// the server copies one frame while the next is composed. Otherwise the
// surface draws on SDL's window surface when its pixels are ours as they
// are (0x00RRGGBB words, rows without padding), so presenting is SDL's
// update alone, or keeps pixels of its own, converted into SDL's surface
// when presented. Top-level windows are SDL's own; a child of a foreign
// window is an X window that the host made and SDL draws into.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/FormHost.h"

struct SDL_Surface;
struct SDL_Window;
struct SDL_WindowEvent;
class TX11ShmImage;

class TSdlFormWindow final : public TFormWindow {
 public:
  // Takes ownership of `window`. `moveChild` is set for a child window: it
  // moves and sizes the X window in its parent. `release` runs after the SDL
  // window is destroyed.
  TSdlFormWindow(SDL_Window* window, uint64_t handle, std::function<void(const TRect&)> moveChild,
                 std::function<void()> release);
  ~TSdlFormWindow() override;
  TSdlFormWindow(const TSdlFormWindow&) = delete;
  TSdlFormWindow& operator=(const TSdlFormWindow&) = delete;

  [[nodiscard]] int ClientWidth() const override { return FSurface.Width(); }
  [[nodiscard]] int ClientHeight() const override { return FSurface.Height(); }
  // Waits until the server has copied what was presented from the shared
  // image: callers write the surface.
  TBitmap& Surface() override;
  void Present(const TRect& r) override;
  // A second shared image, made at the first ask; none on SDL's surface.
  TBitmap* BackSurface() override;
  void PrepareBackSurface() override;
  void FlipSurfaces() override;
  void HoldPresents() override { ++FHeld; }
  void ReleasePresents() override;

  [[nodiscard]] uint64_t Handle() const override { return FHandle; }
  void Show() override;
  void Hide() override;
  [[nodiscard]] int OuterWidth() const override;
  [[nodiscard]] int OuterHeight() const override;
  void SetBounds(const TRect& outer) override;
  void HideTaskbarEntry() override;

  [[nodiscard]] uint32_t SdlId() const;
  // Window events of this window, from the loop.
  void HandleWindowEvent(const SDL_WindowEvent& event);
  // Shows the whole surface again (after the window was uncovered).
  void PresentAll() { Present(ClientRect()); }

 private:
  // Takes the client size that SDL reports now, with a shared image of that
  // size or SDL's window surface when SDL made a new one (after a resize).
  void SyncSize();
  // A shared image of the client size for the surface; false when the
  // server cannot share one (the window then stays on SDL's surface).
  bool ShareImage(int width, int height);
  void PresentNow(std::span<const TRect> rects);
  // Points the surface bitmap at SDL's window surface when it can; true when
  // it does.
  bool BorrowScreen();
  // The back surface's image, made on first use, with every page touched
  // by both sides when `touch`; false when the server will not share a
  // second one.
  bool MakeBackImage(bool touch);
  void GetBorders(int& top, int& left, int& bottom, int& right) const;

  SDL_Window* FWindow;
  uint64_t FHandle;
  std::function<void(const TRect&)> FMoveChild;
  std::function<void()> FRelease;
  TBitmap FSurface;
  // The shared image, while the surface draws into it.
  std::unique_ptr<TX11ShmImage> FImage;
  // The back surface's shared image, and the surface bitmap's twin on it.
  std::unique_ptr<TX11ShmImage> FBackImage;
  TBitmap FBack;
  bool FBackRefused = false;  // the server would not share a second image
  bool FShared = true;        // until the server cannot share an image
  int FHeld = 0;              // HoldPresents not yet released
  std::vector<TRect> FHeldRects;
  // SDL's window surface as last got: SDL frees it when it makes the next.
  SDL_Surface* FScreen = nullptr;
  void* FScreenPixels = nullptr;
  TRect FOuterWanted;  // the outer rectangle last asked for a top-level window
};
