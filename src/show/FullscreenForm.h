// The full-screen saver window: covers the primary monitor in black, tells
// the system that a saver runs, hides the cursor, runs one slideshow over its
// client area, starts the music and ends on the input the settings allow,
// after the system's password check where the user has a password. Every
// other monitor gets a black window of its own (with EveryMonitor a show of
// its own too, without music); input on any of them counts. When the
// displays change, the windows follow them and the shows go on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "music/MusicSet.h"
#include "platform/EventLoop.h"
#include "platform/FormHost.h"
#include "show/RunVorelscreen.h"

// Mouse-move messages ignored before one starts an exit attempt.
constexpr int32_t MouseMoveGraceRearm = 6;
constexpr uint32_t MouseTimerInterval = 2000;

// True when the saver may close: no password set, no password dialog on
// this platform, any failure on the way, or the dialog accepted. With
// `cursor` the cursor is shown while the dialog is up.
[[nodiscard]] bool VerifySaverPassword(TFormHost& host, uint64_t window, bool cursor);
// Sets the system's saver-running flag (stop false) or clears it (stop
// true); with `cursor` hides, respectively shows, the cursor as well.
void SetSaverRunning(TFormHost& host, bool stop, bool cursor);

class TFullscreenForm {
 public:
  // Creates the hidden window and runs FormCreate. Closing the form quits
  // `loop`: it is the application's main window. `settings` must outlive
  // the form.
  TFullscreenForm(TFormHost& host, const TSaverSetting& settings, TEventLoop& loop);
  // The music and its players go with the form.
  ~TFullscreenForm();
  TFullscreenForm(const TFullscreenForm&) = delete;
  TFullscreenForm& operator=(const TFullscreenForm&) = delete;

  // Makes the form visible: FormShow, then the window appears.
  void Show();
  // FormClose, then the window disappears and the loop ends. Once only.
  void Close();

  void FormCreate();
  void FormShow();
  void FormClose();
  void MouseTimerTimer();
  void ReserveTimerTimer();
  // The application-wide message hook; true marks `msg` handled.
  bool ApplicationEvents1Message(const TInputMessage& msg);
  void RequestExit();

  [[nodiscard]] bool Visible() const { return FVisible; }
  [[nodiscard]] TFormWindow& Window() const { return *FWindow; }
  [[nodiscard]] TRunVorelscreen* Slideshow() const { return FSlideshow.get(); }
  [[nodiscard]] const TTimer& MouseTimer() const { return FMouseTimer; }
  // The generator of the form's show and music; a repeatable run sets its
  // seed before Show.
  [[nodiscard]] TRandom& Random() { return FRandom; }
  // The form's music; a headless front-end sets its output and observers
  // before Show.
  [[nodiscard]] TBackgroundMusic& Music() { return FMusic; }
  // Mouse-move messages still to be ignored before one starts an exit
  // attempt.
  [[nodiscard]] int32_t MouseMoveGrace() const { return FMouseMoveGrace; }
  // Places the windows over the monitors as they are now: the form's over
  // the primary one, covers over the others (made or dropped as monitors
  // come and go).
  void FollowMonitors();
  // The windows over the other monitors and, with EveryMonitor, their shows.
  struct TCover {
    std::unique_ptr<TFormWindow> Window;
    std::unique_ptr<TRandom> Random;  // the cover's show's own
    std::unique_ptr<TRunVorelscreen> Slideshow;
  };
  [[nodiscard]] const std::vector<TCover>& Covers() const { return FCovers; }

 private:
  // What each cover window must cover: the monitors after the primary one
  // that no earlier one contains.
  [[nodiscard]] std::vector<TRect> CoverRects() const;
  void AddCover(const TRect& monitor);
  // What a cover needs once the form shows: no taskbar entry, with
  // EveryMonitor a show of its own.
  void ShowCover(TCover& c);

  TFormHost& FHost;
  const TSaverSetting& FSettings;
  TEventLoop& FLoop;
  TRandom FRandom;
  // The only place of the saver that plays music: on the sound device, on
  // this form's loop.
  TBackgroundMusic FMusic;
  std::unique_ptr<TFormWindow> FWindow;
  TTimer FMouseTimer;
  // Declared after the window: the show's component paints into it.
  std::unique_ptr<TRunVorelscreen> FSlideshow;
  std::vector<TCover> FCovers;
  // Once the form shows: the shows' components make their first
  // transition's memory while they wait for their first picture, a bitmap
  // at a time, as long as that does not hold up the first picture's tick.
  TTimer FReserveTimer;
  uint64_t FReserveUntil = 0;   // the first tick, on the loop's clock
  uint64_t FReserveStepMs = 0;  // the longest step so far
  int32_t FMouseMoveGrace = MouseMoveGraceRearm;
  bool FVisible = false;
  bool FClosed = false;
};
