// The GTK side of the Pictures, Music and Transitions pages: the lists with
// their ticks, the buttons, native file choosers, dropping files and folders
// from the file manager, the thumbnail (decoded off the dialog's thread) and
// the transition preview drawn by the core renderer.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigBindings.h"
#include "config/ConfigLayout.h"
#include "config/TransitionPreview.h"
#include "platform/gtk/GObjectPtr.h"

using TWidgets = std::array<GtkWidget*, ciControlCount>;

// Creates the widget of a list control (a tree view in a scroller).
[[nodiscard]] GtkWidget* CreateListControl();
// Creates the widget of a picture control (a drawing area).
[[nodiscard]] GtkWidget* CreateImageControl();

class TConfigPagesView {
 public:
  // `onEdited` runs after every change of a list, once the model has run
  // its rules.
  TConfigPagesView(TDistributeConfigForm& form, const TWidgets& widgets,
                   std::function<void()> onEdited);
  ~TConfigPagesView();
  TConfigPagesView(const TConfigPagesView&) = delete;
  TConfigPagesView& operator=(const TConfigPagesView&) = delete;

  // Fills the pages from the model; after the form's show steps.
  void Load();

 private:
  struct TList {
    const TListBinding* Binding;
    GtkTreeView* View;
    GtkListStore* Store;
  };

  void ConnectList(TList& list);
  void FillList(const TList& list);
  void RefreshNotes(const TList& list);
  [[nodiscard]] std::vector<size_t> SelectedRows(const TList& list) const;
  void SelectRow(const TList& list, size_t row);
  void ListEdited(const TList& list);
  void AddFromChooser(TList& list, bool folders);
  void AddPaths(TList& list, const std::vector<std::string>& paths);
  void ToggleRows(TList& list, const std::vector<size_t>& rows);
  void RemoveSelected(TList& list);
  void MoveSelected(TList& list, bool up);

  void StartThumbnail();
  void ThumbnailDone(TBitmap picture, unsigned generation);

  void ConnectTransitions();
  void FillTransitions();
  void StartPreview();
  void LoadPreviewPictures();
  void PreviewPicturesDone(TBitmap first, TBitmap second);
  bool PreviewTick();

  TDistributeConfigForm& FForm;
  const TWidgets& FWidgets;
  std::function<void()> FOnEdited;
  std::vector<TList> FLists;
  GtkListStore* FStyles = nullptr;
  // Cancelled when the view goes: late results of the workers are dropped.
  TGObjectPtr<GCancellable> FCancel{g_cancellable_new()};
  unsigned FThumbGeneration = 0;
  TBitmap FThumbnail;
  TTransitionPreview FPreview;
  TBitmap FPreviewFrame;
  guint FPreviewTimer = 0;
};
