// The slideshow controller: turns the settings and the picture list into a
// running show inside a host window. One timer paces it: each tick chooses
// and loads the next picture, picks a transition style and starts the
// transition; the transition's completion arms the timer again (a tick that
// started none arms it itself, so the next entry gets its turn). The picture
// is decoded on a worker while the loop goes on; the tick takes up its steps
// again when the picture is back, in the same order as if it had waited.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Random.h"
#include "platform/EventLoop.h"
#include "platform/Window.h"
#include "shell/Settings.h"
#include "show/PictureLoader.h"
#include "vorelscreen/Vorelscreen.h"

// How a transition runs at an EffectSpeed of 1 to 5: progress per frame and
// the pause between frames.
struct TSpeedTiming {
  int Step;
  uint16_t Delay;  // milliseconds between frames
};
// The timing of `effectSpeed`; nothing outside 1..5, which leaves the
// component's own timing.
[[nodiscard]] const TSpeedTiming* SpeedTiming(int effectSpeed);

// True when no two entries of `list` differ (so also for zero or one entry).
[[nodiscard]] bool AllPicturesEqual(const TStringList& list);

// What the show does, for the companion tool's log and for tests; each
// member is optional. The saver itself leaves them unset.
struct TShowTrace {
  std::function<void(const std::string& path, bool loaded)> Picture;
  // How long a picture that loaded took, from its file to the component.
  std::function<void(std::chrono::steady_clock::duration load)> PictureLoadTime;
  std::function<void(const std::string& text)> Caption;
  std::function<void(TShowStyle style, bool reverse)> Transition;
  // A running transition was abandoned (a new tick found it busy, or the
  // host stopped the show).
  std::function<void(uint8_t progress)> Stop;
  // On the loading worker, before a picture's decode starts.
  std::function<void(const std::string& path)> DecodeStarts;
};

class TRunVorelscreen {
 public:
  // Creates the component over `host`'s client area, configures it from
  // `settings` and draws from `random` (both must outlive the show), and
  // starts the timer: the first picture comes 100 ms
  // later. A failure on the way is swallowed; the steps after it do not happen.
  TRunVorelscreen(TWindow& host, const TSaverSetting& settings, TRandom& random, bool previewMode,
                  TEventLoop& loop);
  TRunVorelscreen(const TRunVorelscreen&) = delete;
  TRunVorelscreen& operator=(const TRunVorelscreen&) = delete;

  // What comes after a step that may wait for a picture's load.
  using TThen = std::function<void()>;

  void ApplySettings();
  // Does nothing while the tick before still waits for its picture.
  void ShowTimerTick();
  // Both may leave a picture loading; `then` runs once it is in (or at once
  // when nothing was loaded).
  void ChooseAndLoadPicture(const TThen& then = {});
  void StartNextTransition(const TThen& then = {});
  void ComposeCaption();
  void TransitionComplete();

  // What a host does when it closes: stop the running transition and
  // disable the timer.
  void StopShow();

  // The component and the timer, for the host window; null only when the
  // construction failed before creating them.
  [[nodiscard]] TVorelscreen* Viewer() const { return FViewer.get(); }
  [[nodiscard]] TTimer* ShowTimer() const { return FShowTimer.get(); }
  [[nodiscard]] const std::string& CurrentPicture() const { return FCurrentPicture; }
  [[nodiscard]] int32_t LastIndex() const { return FLastIndex; }
  [[nodiscard]] bool PreviewMode() const { return FPreviewMode; }
  // A picture is being decoded; the tick that asked for it goes on when it is in.
  [[nodiscard]] bool Loading() const { return FLoader.Loading(); }

  TShowTrace Trace;

 private:
  void Construct(TWindow& host, bool previewMode);
  void StopRunningTransition();
  // The rest of a tick once its picture is in.
  void FinishTick();
  void LoadCurrentPicture(const TThen& then);
  void PictureLoaded(TPictureLoad& load, std::chrono::steady_clock::duration decodeTime,
                     const TThen& then);
  // The style and direction drawn, and the transition started.
  void StartChosenTransition();
  [[nodiscard]] int ChooseIndex();
  // With no picture to show at all, one line on the background says so.
  void ShowNothingToShow();

  TEventLoop& FLoop;
  const TSaverSetting& FSettings;
  TRandom& FRandom;
  // The component lives as long as the controller, which its host window
  // owns; the timer goes first, so no tick reaches a dead component.
  std::unique_ptr<TVorelscreen> FViewer;
  std::unique_ptr<TTimer> FShowTimer;
  std::string FCurrentPicture;
  int32_t FLastIndex = -1;
  bool FPreviewMode = false;
  bool FLoadedAny = false;
  size_t FFailedLoads = 0;  // before the first picture that loaded
  // Last, so it goes first: no load's result reaches a controller that is gone.
  TPictureLoader FLoader{FLoop};
};

// The line a show with no picture at all shows.
inline constexpr const char* NothingToShowText =
    "No pictures to show: choose them in this saver's settings.";
