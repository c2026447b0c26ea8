// The GTK 3 face of the settings dialog: builds a window from the layout
// table, mirrors the model's control states, and feeds clicks and edits back
// into the model's rules.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <memory>

#include "config/ConfigLayout.h"
#include "config/DistributeConfigForm.h"

class TConfigPagesView;

class TConfigDialogView {
 public:
  explicit TConfigDialogView(TDistributeConfigForm& form);
  ~TConfigDialogView();
  TConfigDialogView(const TConfigDialogView&) = delete;
  TConfigDialogView& operator=(const TConfigDialogView&) = delete;

  // Runs the show steps and presents the window.
  void Show();
  [[nodiscard]] GtkWidget* Window() const { return FWindow; }
  [[nodiscard]] GtkWidget* Widget(TControlId id) const { return FWidgets[id]; }

  // Called once the window is gone (after OK or Cancel, or the close box).
  std::function<void()> OnClosed;

 private:
  GtkWidget* CreateControl(const TControlLayout& c);
  GtkWidget* CreateLabel(const TControlLayout& c);
  GtkWidget* CreatePage(const TControlLayout& c);
  void Place(GtkWidget* widget, const TControlLayout& c);
  void FitMakerLink();
  void Connect();
  static void OnCheckToggled(GtkToggleButton* button, TConfigDialogView* self);
  static void OnColorChanged(GtkComboBox* combo, TConfigDialogView* self);

  void LoadFromModel();
  void SyncChecks();
  void OkClicked();
  void CloseWindow();

  TDistributeConfigForm& FForm;
  GtkWidget* FWindow = nullptr;
  std::array<GtkWidget*, ciControlCount> FWidgets{};
  std::unique_ptr<TConfigPagesView> FPages;
  // Model updates made by LoadFromModel must not echo back as user input.
  bool FLoading = false;
};
