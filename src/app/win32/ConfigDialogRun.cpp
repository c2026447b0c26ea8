/*
 * Shows the settings dialog and runs its message loop until it closes, while a TComApartment
 * object lives; returns 1 if the dialog's window could not be created, else 0.
 */
#include "app/win32/ConfigDialogView.h"
#include "config/DistributeConfigForm.h"
#include "platform/ConfigDialog.h"
#include "platform/win32/ComApartment.h"

int RunConfigDialog(TDistributeConfigForm& form, int, char**) {
  return RunOwnedConfigDialog(form, nullptr);
}

int RunOwnedConfigDialog(TDistributeConfigForm& form, HWND owner) {
  const TComApartment com;
  TConfigDialogView view(form, owner);
  if (!view.Created()) return 1;
  view.Show();
  view.RunUntilClosed();
  return 0;
}
