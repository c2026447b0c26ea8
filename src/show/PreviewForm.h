// The preview window: a child of the window that the system's display
// settings pass on the command line, covering it, with one slideshow in
// preview mode. No music, no caption, no cursor or saver-flag changes, no
// input handling, no password.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Geometry.h"
#include "platform/EventLoop.h"
#include "platform/FormHost.h"
#include "show/RunVorelscreen.h"

// The window as designed: outer size and place of a free-standing preview.
constexpr TRect PreviewDesignBounds = TRect::FromSize(235, 129, 517, 392);

class TPreviewForm {
 public:
  // Creates the window with the creation parameters (a child of `parent`,
  // or top-level when `parent` is 0) and runs FormCreate. Closing the form
  // quits `loop`. Throws when the window cannot be created (the parent does
  // not exist). `settings` must outlive the form.
  TPreviewForm(TFormHost& host, const TSaverSetting& settings, uint64_t parent, TEventLoop& loop);
  TPreviewForm(const TPreviewForm&) = delete;
  TPreviewForm& operator=(const TPreviewForm&) = delete;

  // FormShow, then the window appears.
  void Show();
  // The window disappears and the loop ends.
  void Close();

  void FormCreate();
  void FormShow();

  [[nodiscard]] TFormWindow& Window() const { return *FWindow; }
  [[nodiscard]] TRunVorelscreen* Slideshow() const { return FSlideshow.get(); }
  // The show's generator; a repeatable run sets its seed before Show.
  [[nodiscard]] TRandom& Random() { return FRandom; }

 private:
  TFormHost& FHost;
  const TSaverSetting& FSettings;
  TEventLoop& FLoop;
  uint64_t FParent;
  TRandom FRandom;
  std::unique_ptr<TFormWindow> FWindow;
  std::unique_ptr<TRunVorelscreen> FSlideshow;
  bool FClosed = false;
};
