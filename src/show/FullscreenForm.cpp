#include "show/FullscreenForm.h"

#include <algorithm>

#include "base/Diagnostics.h"
#include "base/StrUtil.h"
#include "shell/Settings.h"
#include "system/Registry.h"

namespace {

constexpr const char* FormCaption = "Screen Show";

// What an input message does while the saver is visible.
enum TInputAction {
  iaRequestExit,
  iaNothing,
  iaCountMove,  // spend one unit of grace, or request the exit when none is left
};

struct TInputRule {
  TInputKind Kind;
  bool (*Applies)(const TSaverSetting& s);
  TInputAction Action;
  bool Handled;  // the message goes no further
};

bool KeyboardExit(const TSaverSetting& s) {
  return s.KeyboardPress;
}
bool Always(const TSaverSetting&) {
  return true;
}
bool MouseMoveExit(const TSaverSetting& s) {
  return s.MouseMove && !s.ShowCursor;
}
bool MousePressExit(const TSaverSetting& s) {
  return s.MousePress && !s.ShowCursor;
}

// Every other message, the middle button and the wheel included, passes
// untouched. A click that ends the show does not reach it; a key does.
constexpr TInputRule InputRules[] = {
    {ikKeyDown, KeyboardExit, iaRequestExit, false},
    {ikSysKeyDown, KeyboardExit, iaRequestExit, false},
    {ikStartSaver, Always, iaNothing, true},  // no second saver over this one
    // Whatever the input settings: the user would type blind into a window
    // hidden behind the topmost saver.
    {ikDeactivate, Always, iaRequestExit, true},
    {ikMouseMove, MouseMoveExit, iaCountMove, false},
    {ikLButtonDown, MousePressExit, iaRequestExit, true},
    {ikRButtonDown, MousePressExit, iaRequestExit, true},
};

// The user's "password protected" switch; any doubt about it means none.
bool PasswordSet() {
  const std::string key = "Control Panel\\desktop";
  if (!RegistryKeyExists(key)) return false;
  const std::optional<std::string> value = ReadRegistryString(key, "ScreenSaveUsePassword");
  if (!value) return false;
  const std::optional<int32_t> n = ParseInt32(*value);
  return n && *n != 0;
}

}  // namespace

bool VerifySaverPassword(TFormHost& host, uint64_t window, bool cursor) {
  try {
    if (!PasswordSet()) return true;
    if (cursor) host.ShowCursor(true);  // visible while the dialog asks
    bool result = true;
    try {
      result = host.VerifyScreenSavePassword(window).value_or(true);
    } catch (...) {
      ReportCaughtFailure("VerifyPassword");
      result = true;
    }
    if (cursor) host.ShowCursor(false);
    return result;
  } catch (...) {
    ReportCaughtFailure("VerifyPassword");
    return true;
  }
}

void SetSaverRunning(TFormHost& host, bool stop, bool cursor) {
  host.SetScreenSaverRunning(!stop);
  if (cursor) host.ShowCursor(stop);
}

TFullscreenForm::TFullscreenForm(TFormHost& host, const TSaverSetting& settings, TEventLoop& loop)
    : FHost(host),
      FSettings(settings),
      FLoop(loop),
      FMusic(loop, FRandom),
      FWindow(host.CreateFullScreenWindow(FormCaption)),
      FMouseTimer(loop),
      FReserveTimer(loop) {
  FMouseTimer.SetInterval(MouseTimerInterval);
  FMouseTimer.OnTimer = [this] { MouseTimerTimer(); };
  FMouseTimer.SetEnabled(true);
  FReserveTimer.SetInterval(1);
  FReserveTimer.OnTimer = [this] { ReserveTimerTimer(); };
  FWindow->OnCloseRequest = [this] { Close(); };
  FWindow->OnResize = [this] {
    if (FSlideshow && FSlideshow->Viewer()) FSlideshow->Viewer()->ParentResized();
  };
  FLoop.InputHook = [this](const TInputMessage& msg) { return ApplicationEvents1Message(msg); };
  for (const TRect& r : CoverRects()) AddCover(r);
  FHost.OnMonitorsChanged = [this] { FollowMonitors(); };
  FormCreate();
}

// A screen saver never leaves part of the desktop in view.
std::vector<TRect> TFullscreenForm::CoverRects() const {
  const std::vector<TRect> monitors = FHost.Monitors();
  std::vector<TRect> rects;
  for (size_t i = 1; i < monitors.size(); ++i) {
    // A monitor that shows part of another one (mirrored screens) needs no
    // window of its own, which might hide the show.
    bool inside = false;
    for (size_t j = 0; j < i && !inside; ++j)
      inside = monitors[i].Intersected(monitors[j]) == monitors[i];
    if (!inside) rects.push_back(monitors[i]);
  }
  return rects;
}

void TFullscreenForm::AddCover(const TRect& monitor) {
  std::unique_ptr<TFormWindow> window = FHost.CreateCoverWindow(FormCaption, monitor);
  if (!window) return;
  TFormWindow& w = *window;
  w.OnCloseRequest = [this] { Close(); };
  FCovers.push_back({std::move(window), nullptr, nullptr});
  w.OnResize = [this, &w] {
    for (TCover& c : FCovers) {
      if (c.Window.get() == &w && c.Slideshow && c.Slideshow->Viewer())
        c.Slideshow->Viewer()->ParentResized();
    }
  };
  // Black until a show paints it.
  w.OnPaint = [&w](const TRect& dirty) { w.Surface().FillRect(dirty, 0); };
}

void TFullscreenForm::ShowCover(TCover& c) {
  c.Window->HideTaskbarEntry();
  if (FSettings.EveryMonitor && !c.Slideshow) {
    c.Random = std::make_unique<TRandom>();
    c.Slideshow = std::make_unique<TRunVorelscreen>(*c.Window, FSettings, *c.Random, false, FLoop);
    // Its generator is its own, so its frames are composed on its worker,
    // beside the main thread's frames of the other monitors.
    if (c.Slideshow->Viewer()) c.Slideshow->Viewer()->SetComposeOnWorker(true);
  }
}

// A monitor that wakes up or joins later must not show the desktop, and one
// that went away takes its show with it.
void TFullscreenForm::FollowMonitors() {
  if (FClosed) return;
  const std::vector<TRect> monitors = FHost.Monitors();
  if (monitors.empty()) return;
  FWindow->SetBounds(monitors.front());
  const std::vector<TRect> rects = CoverRects();
  while (FCovers.size() > rects.size()) {
    if (FCovers.back().Slideshow) FCovers.back().Slideshow->StopShow();
    FCovers.pop_back();
  }
  for (size_t i = 0; i < FCovers.size(); ++i) FCovers[i].Window->SetBounds(rects[i]);
  const size_t kept = FCovers.size();
  for (size_t i = kept; i < rects.size(); ++i) AddCover(rects[i]);
  if (!FVisible || FCovers.size() == kept) return;
  for (size_t i = kept; i < FCovers.size(); ++i) {
    ShowCover(FCovers[i]);
    FCovers[i].Window->Show();
  }
  FWindow->Show();  // the front, and with it the keys, back to the form
}

TFullscreenForm::~TFullscreenForm() {
  FLoop.InputHook = nullptr;
  FHost.OnMonitorsChanged = nullptr;
}

void TFullscreenForm::FormCreate() {
  FRandom.Randomize();
  FMouseMoveGrace = MouseMoveGraceRearm;
}

void TFullscreenForm::Show() {
  if (FVisible || FClosed) return;
  FVisible = true;
  FormShow();
  for (TCover& c : FCovers) c.Window->Show();
  FWindow->Show();
  FReserveTimer.SetEnabled(true);
}

void TFullscreenForm::FormShow() {
  FWindow->HideTaskbarEntry();
  SetSaverRunning(FHost, false, !FSettings.ShowCursor);
  if (!FSlideshow) {
    FSlideshow = std::make_unique<TRunVorelscreen>(*FWindow, FSettings, FRandom, false, FLoop);
    if (const TTimer* tick = FSlideshow->ShowTimer())
      FReserveUntil = FLoop.TickCount() + tick->Interval();
  } else if (FSlideshow->Viewer()) {
    FSlideshow->Viewer()->StartTransition();
  }
  try {
    FMusic.StartBackgroundMusic(FSettings);
  } catch (...) {  // the show runs on without music
    ReportCaughtFailure("StartMusic");
  }
  if (FSlideshow->Viewer()) FSlideshow->Viewer()->Repaint();
  for (TCover& c : FCovers) ShowCover(c);
}

void TFullscreenForm::Close() {
  if (FClosed) return;
  FClosed = true;
  FormClose();
  FVisible = false;
  for (TCover& c : FCovers) c.Window->Hide();
  FWindow->Hide();
  FLoop.Quit();
}

void TFullscreenForm::FormClose() {
  FMusic.StopBackgroundMusic();
  if (FSlideshow) FSlideshow->StopShow();
  for (TCover& c : FCovers) {
    if (c.Slideshow) c.Slideshow->StopShow();
  }
  SetSaverRunning(FHost, true, true);
}

void TFullscreenForm::MouseTimerTimer() {
  FMouseMoveGrace = MouseMoveGraceRearm;
}

void TFullscreenForm::ReserveTimerTimer() {
  const uint64_t start = FLoop.TickCount();
  const bool due = start + FReserveStepMs >= FReserveUntil;
  std::vector<TRunVorelscreen*> shows{FSlideshow.get()};
  for (TCover& c : FCovers) shows.push_back(c.Slideshow.get());
  for (TRunVorelscreen* show : shows) {
    // Once a picture loads, the memory is made as it is needed.
    if (due || (show && show->Loading())) break;
    if (show && show->Viewer() && show->Viewer()->ReserveTransitionBitmap()) {
      FReserveStepMs = std::max(FReserveStepMs, FLoop.TickCount() - start);
      return;
    }
  }
  FReserveTimer.SetEnabled(false);
}

bool TFullscreenForm::ApplicationEvents1Message(const TInputMessage& msg) {
  if (!FVisible) return false;
  for (const TInputRule& rule : InputRules) {
    if (rule.Kind != msg.Kind) continue;
    if (!rule.Applies(FSettings)) return false;
    switch (rule.Action) {
      case iaRequestExit:
        RequestExit();
        break;
      case iaCountMove:
        if (FMouseMoveGrace > 0)
          --FMouseMoveGrace;
        else
          RequestExit();
        break;
      case iaNothing:
        break;
    }
    return rule.Handled;
  }
  return false;
}

void TFullscreenForm::RequestExit() {
  if (VerifySaverPassword(FHost, FWindow->Handle(), true)) Close();
  FMouseMoveGrace = MouseMoveGraceRearm;
}
