// The Win32 side of the Pictures, Music and Transitions pages: list views
// with check boxes over the page models, the system's file dialogs, files
// and folders dropped from Explorer, All/None/Default, the selected picture's
// thumbnail (decoded off the dialog's thread) and the selected transition
// played by the core renderer.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/ConfigPictureWorker.h"
#include "config/ConfigBindings.h"
#include "config/TransitionPreview.h"

class TWin32ConfigPages {
 public:
  using TControls = std::array<HWND, ciControlCount>;
  // `onEdited` runs after every change of a list, once the model has run
  // its rules.
  // `window` is the dialog: it gets PicturesMessage and the preview's timer.
  TWin32ConfigPages(TDistributeConfigForm& form, HWND window, const TControls& controls,
                    std::function<void()> onEdited);

  // Posted to the dialog when the worker has decoded pictures.
  static constexpr UINT PicturesMessage = WM_APP + 1;
  static constexpr UINT_PTR PreviewTimer = 1;

  // Check boxes; once the controls exist.
  void Prepare();
  // Columns, the thumbnail and the preview at the controls' sizes; after
  // they are placed (again, when the DPI changes).
  void Resize();
  // Fills the lists from the model, after the form's show steps.
  void Load();
  // A button click; false when the control is not one of the pages'.
  bool Command(TControlId id);
  // A list view's notification; false when not one of the pages'. `result`
  // is what the dialog answers.
  bool Notify(TControlId id, const NMHDR& header, LRESULT& result);
  // Files dropped on the page of `page`.
  void Dropped(TControlId page, HDROP drop);
  // "Include sub-folders" changed: the folders' counts, the thumbnail and the
  // preview's pictures follow.
  void SubfoldersChanged();
  // The page shown now: the preview plays only while its page shows.
  void PageShown(TConfigPage page);
  // Takes what the worker decoded (PicturesMessage).
  void PicturesDecoded();
  // The preview's next frame (PreviewTimer).
  void PreviewTick();
  // Draws the thumbnail or the preview; false for other controls.
  bool DrawImage(const DRAWITEMSTRUCT& item) const;

 private:
  void FillList(const TListBinding& b);
  void FillStyles();
  void AddFromDialog(const TListBinding& b, bool folders);
  void AddPaths(const TListBinding& b, std::vector<std::string> paths);
  [[nodiscard]] std::vector<size_t> Selected(HWND list) const;
  void Select(HWND list, size_t row) const;
  void Edited(const TListBinding& b);
  void RemoveSelected(const TListBinding& b);
  // A list row's path, shortened to its column (LVN_GETDISPINFO) or whole
  // (LVN_GETINFOTIP).
  void ShowPath(TControlId id, const NMHDR& header) const;
  [[nodiscard]] LRESULT CustomDraw(TControlId id, const NMLVCUSTOMDRAW& draw) const;
  [[nodiscard]] SIZE ClientSize(TControlId id) const;

  // How the pictures are fitted: the background round them, and whether
  // they are enlarged.
  struct TFit {
    TPixel Background = 0;
    bool Enlarge = false;
    bool operator==(const TFit&) const = default;
  };
  [[nodiscard]] TFit CurrentFit() const;
  void StartThumbnail();
  // `resize`: at the control's size now, the samples until the pictures come.
  void LoadPreviewPictures(bool resize);
  void StartPreview();
  void StopPreview();

  TDistributeConfigForm& FForm;
  HWND FWindow;
  const TControls& FControls;
  std::function<void()> FOnEdited;
  // Check-box changes made while filling are not the user's.
  bool FFilling = false;
  bool FLoaded = false;
  // Only the newest request's thumbnail is shown.
  unsigned FThumbGeneration = 0;
  unsigned FPreviewGeneration = 0;
  TBitmap FThumbnail;
  TTransitionPreview FPreview{1, 1, 0};
  TBitmap FPreviewFrame;
  bool FPreviewShown = false;
  TFit FFit;
  // Last: its thread ends before what its results go to.
  std::unique_ptr<TPictureWorker> FWorker;
};
