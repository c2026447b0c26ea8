#include "show/RunVorelscreen.h"

#include "base/Diagnostics.h"
#include "base/Paths.h"
#include "system/Files.h"

namespace {

// Frame step and pause per effect speed 1 (fastest) to 5 (slowest).
constexpr TSpeedTiming Speeds[] = {{10, 1}, {6, 20}, {4, 30}, {2, 30}, {1, 30}};

constexpr uint32_t FirstTickMs = 100;
// The pause before trying the next entry when no transition could start and
// the interval (0) would never fire.
constexpr uint32_t RetryMs = 1000;

// The style to show next: uniform over the enabled styles 1..127, or 0 when
// none of them is enabled.
TShowStyle ChooseStyle(const TTransitionSet& set, TRandom& random) {
  bool any = false;
  for (int s = 1; s <= 127 && !any; ++s) any = set.test(static_cast<size_t>(s));
  if (!any) return 0;
  int s = 0;
  do {
    s = random.Next(127) + 1;
  } while (!set.test(static_cast<size_t>(s)));
  return static_cast<TShowStyle>(s);
}

}  // namespace

bool AllPicturesEqual(const TStringList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t j = i + 1; j < list.size(); ++j) {
      if (list[i] != list[j]) return false;
    }
  }
  return true;
}

TRunVorelscreen::TRunVorelscreen(TWindow& host, const TSaverSetting& settings, TRandom& random,
                                 bool previewMode, TEventLoop& loop)
    : FLoop(loop), FSettings(settings), FRandom(random) {
  try {
    Construct(host, previewMode);
  } catch (...) {  // the host runs on without a show
    ReportCaughtFailure("StartShow");
  }
}

void TRunVorelscreen::Construct(TWindow& host, bool previewMode) {
  FViewer = std::make_unique<TVorelscreen>(FLoop, FRandom);
  TVorelscreen& v = *FViewer;
  v.SetParent(&host);
  v.SetColor(clBlack);
  v.SetAlign(alClient);
  v.SetAutoSize(false);
  v.SetBgMode(bmNone);
  v.SetCenter(true);
  v.SetStretch(false);
  v.SetStretchFine(false);
  ApplySettings();
  FPreviewMode = previewMode;
  v.SetShrinkToFit(true);
  if (FPreviewMode) v.SetPadToClient(true);
  v.OnComplete = [this](TCustomVorelscreen&) { TransitionComplete(); };
  FCurrentPicture.clear();
  FLastIndex = -1;
  FShowTimer = std::make_unique<TTimer>(FLoop);
  FShowTimer->OnTimer = [this] { ShowTimerTick(); };
  FShowTimer->SetInterval(FirstTickMs);
  FShowTimer->SetEnabled(true);
}

const TSpeedTiming* SpeedTiming(int effectSpeed) {
  if (effectSpeed < 1 || effectSpeed > 5) return nullptr;
  return &Speeds[effectSpeed - 1];
}

void TRunVorelscreen::ApplySettings() {
  if (!FViewer) return;
  TVorelscreen& v = *FViewer;
  v.SetEnlargeToFit(FSettings.StetchImage);
  v.SetSmoothStretch(FSettings.SmoothStretch);
  v.SetColor(FSettings.BackgroundColor);
  if (const TSpeedTiming* speed = SpeedTiming(FSettings.EffectSpeed)) {
    v.SetStep(speed->Step);
    v.SetDelay(speed->Delay);
  }
  v.CaptionPosition = FSettings.Position;
  v.CaptionX = FSettings.X;
  v.CaptionY = FSettings.Y;
  auto& font = v.CaptionFont;  // every field set: the style starts empty
  font.Name = FSettings.FontName;
  font.Size = FSettings.FontSize;
  font.Color = FSettings.FontColor;
  font.Bold = FSettings.FontBold;
  font.Italic = FSettings.FontItalic;
  font.Underline = FSettings.FontUnderline;
  font.StrikeOut = FSettings.FontStrikeout;
}

void TRunVorelscreen::ShowTimerTick() {
  if (FLoader.Loading()) return;
  FShowTimer->SetEnabled(false);
  // The product wraps as a 32-bit signed multiplication would.
  FShowTimer->SetInterval(static_cast<uint32_t>(FSettings.ImageInterval) * 1000u);
  ChooseAndLoadPicture([this] { StartNextTransition([this] { FinishTick(); }); });
}

void TRunVorelscreen::FinishTick() {
  const TStringList& list = FSettings.PictureList;
  if (!FLoadedAny && FFailedLoads >= list.size()) ShowNothingToShow();
  // No transition started (nothing has loaded yet, or the start failed): the
  // completion will not arm the timer, so this tick does, and the next tick
  // tries the next entry instead of the show stopping for good.
  if (FSettings.PictureList.empty() || !FViewer || FViewer->Busy() || FShowTimer->Enabled()) return;
  if (FShowTimer->Interval() == 0) FShowTimer->SetInterval(RetryMs);
  FShowTimer->SetEnabled(true);
}

void TRunVorelscreen::TransitionComplete() {
  // A tick waiting for its picture arms the timer itself once it has started
  // the next transition.
  if (FShowTimer && !FLoader.Loading()) FShowTimer->SetEnabled(true);
}

int TRunVorelscreen::ChooseIndex() {
  const TStringList& list = FSettings.PictureList;
  const int count = static_cast<int>(list.size());
  if (AllPicturesEqual(list)) return 0;
  if (FSettings.RandomImage) {
    // Ends: the list holds two different entries, so one differs from the last.
    int index = 0;
    do {
      index = FRandom.Next(count);
    } while (count > 1 && list[static_cast<size_t>(index)] == FCurrentPicture);
    return index;
  }
  ++FLastIndex;
  if (FLastIndex > count - 1) FLastIndex = 0;
  return FLastIndex;
}

void TRunVorelscreen::ChooseAndLoadPicture(const TThen& then) {
  if (FViewer) {
    try {
      const TStringList& list = FSettings.PictureList;
      if (!list.empty()) FCurrentPicture = list[static_cast<size_t>(ChooseIndex())];
      if (!FileExists(FCurrentPicture)) {
        if (!list.empty()) {
          if (Trace.Picture) Trace.Picture(FCurrentPicture, false);
          ReportFailure("LoadPicture", FCurrentPicture + ": no such file");
          ++FFailedLoads;
        }
      } else if (const std::string problem = FileReadProblem(FCurrentPicture); !problem.empty()) {
        // A named pipe or a device is refused before any decoder sees it.
        if (Trace.Picture) Trace.Picture(FCurrentPicture, false);
        ReportFailure("LoadPicture", FCurrentPicture + ": " + problem);
      } else {
        LoadCurrentPicture(then);
        return;
      }
    } catch (...) {  // the component keeps the picture it had
      ReportCaughtFailure("ChoosePicture");
    }
  }
  if (then) then();
}

void TRunVorelscreen::LoadCurrentPicture(const TThen& then) {
  FLoader.Start(
      FViewer->PreparePictureLoad(FCurrentPicture),
      [this, then](TPictureLoad& load, std::chrono::steady_clock::duration decodeTime) {
        PictureLoaded(load, decodeTime, then);
      },
      Trace.DecodeStarts);
}

void TRunVorelscreen::PictureLoaded(TPictureLoad& load,
                                    std::chrono::steady_clock::duration decodeTime,
                                    const TThen& then) {
  try {
    if (!FViewer->PictureLoadCurrent(load)) {
      // The window changed size meanwhile: fitted anew, so the picture fills
      // the window as it is now.
      LoadCurrentPicture(then);
      return;
    }
    const auto finishStart = std::chrono::steady_clock::now();
    const std::string failure = FViewer->FinishPictureLoad(load);
    if (failure.empty() && Trace.PictureLoadTime)
      Trace.PictureLoadTime(decodeTime + (std::chrono::steady_clock::now() - finishStart));
    if (Trace.Picture) Trace.Picture(FCurrentPicture, failure.empty());
    if (!failure.empty()) {
      ReportFailure("LoadPicture", FCurrentPicture + ": " + failure);
      ++FFailedLoads;
    } else {
      FLoadedAny = true;
    }
    ComposeCaption();
  } catch (...) {  // the component keeps the picture it had
    ReportCaughtFailure("ChoosePicture");
  }
  if (then) then();
}

void TRunVorelscreen::ShowNothingToShow() {
  if (!FViewer) return;
  TVorelscreen& v = *FViewer;
  v.CaptionText = NothingToShowText;
  v.CaptionPosition = 1;  // centred, just below the middle of the empty picture
  // Readable on the background: white on dark colours, black on light ones.
  const TPixel back = ColorToPixel(FSettings.BackgroundColor);
  const int luma = ((back >> 16) & 0xFF) * 3 + ((back >> 8) & 0xFF) * 6 + (back & 0xFF);
  v.CaptionFont = TFontSpec{};
  v.CaptionFont.Size = FPreviewMode ? 6 : 14;
  v.CaptionFont.Color = luma < 128 * 10 ? clWhite : clBlack;
  if (Trace.Caption) Trace.Caption(NothingToShowText);
  v.DrawCaption();
}

void TRunVorelscreen::StopRunningTransition() {
  const uint8_t progress = FViewer->Progress();
  FViewer->StopTransition();
  if (Trace.Stop) Trace.Stop(progress);
}

void TRunVorelscreen::StartNextTransition(const TThen& then) {
  if (!FSettings.PictureList.empty() && FViewer) {
    try {
      if (FViewer->Busy()) {
        StopRunningTransition();
        ChooseAndLoadPicture([this, then] {
          StartChosenTransition();
          if (then) then();
        });
        return;
      }
      StartChosenTransition();
    } catch (...) {  // the next tick tries again
      ReportCaughtFailure("StartTransition");
    }
  }
  if (then) then();
}

void TRunVorelscreen::StartChosenTransition() {
  try {
    TVorelscreen& v = *FViewer;
    v.SetStyle(ChooseStyle(FSettings.TransitionSet, FRandom));
    if (FSettings.AllowReverseTransition) v.SetReverse(FRandom.Next(3) == 0);
    if (FSettings.ClearOldImage) {
      v.ClearScreen();
      v.Update();
    }
    if (Trace.Transition && !v.Busy() && v.Picture().HasGraphic())
      Trace.Transition(v.Style(), v.Reverse());
    v.StartTransition();
  } catch (...) {  // the next tick tries again
    ReportCaughtFailure("StartTransition");
  }
}

void TRunVorelscreen::ComposeCaption() {
  if (!FViewer) return;
  TVorelscreen& v = *FViewer;
  v.CaptionText.clear();
  if (FSettings.ForceHide || FSettings.Position == 0 || FPreviewMode) return;
  std::string text;
  if (FSettings.IncludeFilename) {
    text = NameWithoutExt(FCurrentPicture);
    if (FSettings.Filepath) text = ExtractFilePath(FCurrentPicture) + text;
    if (FSettings.FileExt) text += ExtractFileExt(FCurrentPicture);
  }
  if (FSettings.IncludeAdditionalText) text = FSettings.AddtionalText + text;
  v.CaptionText = text;
  if (Trace.Caption) Trace.Caption(text);
  if (!text.empty()) v.Repaint();
}

void TRunVorelscreen::StopShow() {
  FLoader.Cancel();
  if (FViewer && FViewer->Busy()) StopRunningTransition();
  if (FShowTimer) FShowTimer->SetEnabled(false);
}
