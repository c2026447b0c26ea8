#include "show/PreviewForm.h"

#include <stdexcept>

namespace {

constexpr const char* FormCaption = "PreviewForm";
// How far the client area reaches past the parent on the right and bottom.
constexpr int CoverMargin = 10;

}  // namespace

TPreviewForm::TPreviewForm(TFormHost& host, const TSaverSetting& settings, uint64_t parent,
                           TEventLoop& loop)
    : FHost(host), FSettings(settings), FLoop(loop), FParent(parent) {
  FWindow = host.CreateFormWindow(FormCaption, PreviewDesignBounds, parent);
  if (!FWindow) throw std::runtime_error("the preview's parent window does not exist");
  FWindow->OnCloseRequest = [this] { Close(); };
  FWindow->OnResize = [this] {
    if (FSlideshow && FSlideshow->Viewer()) FSlideshow->Viewer()->ParentResized();
  };
  FormCreate();
}

// The frame and title bar are moved outside the parent and the client area
// is made larger than the parent, so that the picture covers all of it.
void TPreviewForm::FormCreate() {
  if (FParent == 0) return;
  const int top = FWindow->ClientHeight() - FWindow->OuterHeight();
  const int left = FWindow->ClientWidth() - FWindow->OuterWidth();
  const TRect r = FHost.WindowScreenRect(FParent).value_or(TRect{});
  const int width = r.Width() - left + CoverMargin;
  const int height = r.Height() - top + CoverMargin;
  FWindow->SetBounds(TRect::FromSize(left, top, width, height));
}

void TPreviewForm::Show() {
  if (FSlideshow || FClosed) return;
  FormShow();
  FWindow->Show();
}

void TPreviewForm::FormShow() {
  FWindow->HideTaskbarEntry();
  FSlideshow = std::make_unique<TRunVorelscreen>(*FWindow, FSettings, FRandom, true, FLoop);
}

void TPreviewForm::Close() {
  if (FClosed) return;
  FClosed = true;
  if (FSlideshow) FSlideshow->StopShow();
  FWindow->Hide();
  FLoop.Quit();
}
