// The Win32 side of the Pictures, Music and Transitions pages: list views
// with check boxes over the page models, the system's file dialogs, files
// and folders dropped from Explorer, All/None/Default. The thumbnail and the
// transition preview are drawn by the GTK view only so far.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigBindings.h"

class TWin32ConfigPages {
 public:
  using TControls = std::array<HWND, ciControlCount>;
  // `onEdited` runs after every change of a list, once the model has run
  // its rules.
  TWin32ConfigPages(TDistributeConfigForm& form, const TControls& controls,
                    std::function<void()> onEdited);

  // Columns and check boxes; once the controls exist.
  void Prepare();
  // Fills the lists from the model, after the form's show steps.
  void Load();
  // A button click; false when the control is not one of the pages'.
  bool Command(TControlId id);
  // A list view's notification; false when not one of the pages'.
  bool Notify(TControlId id, const NMHDR& header);
  // Files dropped on the page of `page`.
  void Dropped(TControlId page, HDROP drop);

 private:
  void FillList(const TListBinding& b);
  void FillStyles();
  void AddFromDialog(const TListBinding& b, bool folders);
  void AddPaths(const TListBinding& b, const std::vector<std::string>& paths);
  [[nodiscard]] std::vector<size_t> Selected(HWND list) const;
  void Select(HWND list, size_t row) const;
  void Edited();

  TDistributeConfigForm& FForm;
  const TControls& FControls;
  std::function<void()> FOnEdited;
  // Check-box changes made while filling are not the user's.
  bool FFilling = false;
};
