/*
 * Runs the settings dialog on the calling thread inside a single-threaded COM apartment held for
 * the dialog's whole life. Handlers that the shell loads for links then find COM ready. The
 * apartment is left only if joining it succeeded.
 */
#include <objbase.h>

#include "config/DistributeConfigForm.h"
#include "platform/ConfigDialog.h"
#include "platform/win32/ConfigDialogView.h"

namespace {

// The shell may hand a link to a handler that needs COM on this thread.
class TComApartment {
 public:
  TComApartment()
      : FInitialized(
            SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  }
  ~TComApartment() {
    if (FInitialized) CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  bool FInitialized;
};

}  // namespace

int RunConfigDialog(TDistributeConfigForm& form, int, char**) {
  return RunOwnedConfigDialog(form, nullptr);
}

int RunOwnedConfigDialog(TDistributeConfigForm& form, HWND owner) {
  const TComApartment com;
  TConfigDialogView view(form, owner);
  // Returns 1 when the dialog window could not be created, and 0 after the user has closed it.
  if (!view.Created()) return 1;
  view.Show();
  view.RunUntilClosed();
  return 0;
}
