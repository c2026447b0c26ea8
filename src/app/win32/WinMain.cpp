// The saver's entry point on Windows: the Win32 desktop, loop and windows
// and the Win32 settings dialog, handed to the run driver. The program is a
// GUI program: it has no console to write to.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "platform/ConfigDialog.h"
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

  // xscreensaver's hosting conventions mean nothing here.
  TShowHost MakeShowHost(const THosting&) override {
    auto loop = std::make_unique<TWin32Loop>();
    auto host = std::make_unique<TWin32FormHost>(*loop);
    return {std::move(loop), std::move(host)};
  }

  int RunDialog(TDistributeConfigForm& form) override { return RunConfigDialog(form, 0, nullptr); }

  void ReportError(const std::string& text) override { ReportFailure("RunWindow", text); }

 private:
  const std::unique_ptr<TDesktop> FDesktop = CreateWin32Desktop();
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  EnablePerMonitorDpiAwareness();
  TWin32FrontEnd frontEnd;
  // The screen-saver command line alone counts: no host's window variable.
  return RunSaver(Arguments(), {ExecutablePath(), {}, {}}, frontEnd);
}
