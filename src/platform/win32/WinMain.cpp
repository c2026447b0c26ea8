// The saver's entry point on Windows: the screen-saver command line picks
// the run mode, the settings load for every mode, then exactly one of the
// modes runs. The program is a GUI program: it has no console to write to.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "config/DistributeConfigForm.h"
#include "music/MusicSet.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/win32/ComApartment.h"
#include "platform/win32/ConfigDialogView.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/Utf16.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32FormHost.h"
#include "platform/win32/Win32Loop.h"
#include "shell/CommandLine.h"
#include "shell/Settings.h"
#include "show/FullscreenForm.h"
#include "show/PreviewForm.h"

namespace {

// The program's arguments in UTF-8, the program's own name first.
std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

// Full screen or preview: the form is the main window, and the loop runs
// until it closes (or, for a preview, until its parent window goes away).
int RunForm(TWin32Loop& loop, TWin32FormHost& host) {
  if (RunMode == rmFullScreen) {
    {
      TFullscreenForm form(host, loop);
      form.Show();
      loop.Run();
    }
    return 0;
  }
  std::unique_ptr<TPreviewForm> form;
  try {
    form = std::make_unique<TPreviewForm>(host, PreviewParent, loop);
  } catch (const std::exception&) {
    ReportCaughtFailure("StartPreview");
    return 0;  // the parent is already gone: nothing to preview in
  }
  form->Show();
  loop.Run();
  return 0;
}

int RunShowWindow() {
  std::unique_ptr<TWin32Loop> loop;
  std::unique_ptr<TWin32FormHost> host;
  try {
    loop = std::make_unique<TWin32Loop>();
    host = std::make_unique<TWin32FormHost>(*loop);
  } catch (const std::exception&) {
    ReportCaughtFailure("StartWindows");
    return 1;
  }
  int result = 1;
  const TFineTimerResolution fineTimer;
  try {
    result = RunForm(*loop, *host);
  } catch (const std::exception&) {  // no window could be made, or the run broke off
    ReportCaughtFailure("RunWindow");
  }
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  LoadLibrariesFromSystemFolderOnly();
  const TComApartment com;
  EnablePerMonitorDpiAwareness();
  // The window in front is read while the command line is parsed.
  const std::unique_ptr<TDesktop> desktop = CreateWin32Desktop();
  const std::vector<std::string> args = Arguments();
  // xscreensaver's hosting conventions mean nothing here; the screen-saver
  // command line alone counts.
  ParseCommandLine(args.empty() ? args : std::vector<std::string>(args.begin() + 1, args.end()),
                   *desktop);
  LoadSaverSettings(ExecutablePath());
  if (RunMode == rmChangePassword) {
    if (PreviewParent != 0) ChangeSaverPassword();
    return 0;
  }
  if (RunMode == rmFullScreen || RunMode == rmPreview) {
    const int result = RunShowWindow();
    if (RunMode == rmFullScreen && SavedForegroundWindow != 0)
      desktop->SetForegroundWindow(SavedForegroundWindow);
    return result;
  }
  TDistributeConfigForm form(Settings, {SaverName, BuilderDir}, [] { WriteSettings(); });
  // "/c:<window>": the screen-saver settings page that asked owns the dialog.
  const HWND owner = RunMode == rmConfigureChild
                         ? reinterpret_cast<HWND>(static_cast<uintptr_t>(PreviewParent))
                         : nullptr;
  return RunOwnedConfigDialog(form, owner);
}
