// The saver's entry point on Windows: the Win32 desktop, loop and windows
// and the Win32 settings dialog, handed to the run driver. The program is a
// GUI program: it has no console to write to.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/ConfigDialogView.h"
#include "base/Diagnostics.h"
#include "platform/win32/ComApartment.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32FormHost.h"
#include "platform/win32/Win32Loop.h"
#include "show/RunSaver.h"
#include "system/Files.h"
#include "system/Utf16.h"

namespace {

// The program's arguments in UTF-8, without the program's own name.
std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

class TWin32FrontEnd final : public TFrontEnd {
 public:
  TDesktop& Desktop() override { return *FDesktop; }

  // xscreensaver's hosting conventions mean nothing here. The system's
  // timer runs at 1 ms while a show runs, so that frames come on time.
  TShowHost MakeShowHost(const THosting&) override {
    auto loop = std::make_unique<TWin32Loop>();
    auto host = std::make_unique<TWin32FormHost>(*loop);
    FFineTimer.emplace();
    return {std::move(loop), std::move(host)};
  }

  // "/c:<window>": the screen-saver settings page that asked owns the dialog.
  int RunDialog(TDistributeConfigForm& form, uint64_t owner) override {
    return RunOwnedConfigDialog(form, reinterpret_cast<HWND>(static_cast<uintptr_t>(owner)));
  }

  void ReportError(const std::string& text) override { ReportFailure("RunWindow", text); }

 private:
  const std::unique_ptr<TDesktop> FDesktop = CreateWin32Desktop();
  std::optional<TFineTimerResolution> FFineTimer;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before anything loads a library: a DLL planted beside a downloaded saver
  // is never picked up.
  LoadLibrariesFromSystemFolderOnly();
  // One apartment for the whole run, so WIC's codecs load once.
  const TComApartment com;
  EnablePerMonitorDpiAwareness();
  TWin32FrontEnd frontEnd;
  // The screen-saver command line alone counts: no host's window variable.
  return RunSaver(Arguments(), {ExecutablePath(), {}, {}}, frontEnd);
}
