// The saver's entry point: the command line picks the run mode, the settings
// load for every mode, then exactly one of the modes runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "config/DistributeConfigForm.h"
#include "platform/ConfigDialog.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/sdl/SdlFormHost.h"
#include "platform/sdl/SdlLoop.h"
#include "platform/sdl/X11Desktop.h"
#include "shell/CommandLine.h"
#include "shell/Settings.h"
#include "show/FullscreenForm.h"
#include "show/PreviewForm.h"
#include "show/ShowStats.h"

namespace {

// Full screen or preview: the form is the main window, and the loop runs
// until it closes (or, for a preview, until its parent window goes away).
// `start`: when the program started, for the time to the first picture.
int RunShowWindow(const THosting& hosting, std::chrono::steady_clock::time_point start) {
  TSdlLoop loop;
  std::unique_ptr<TSdlFormHost> host;
  try {
    host = std::make_unique<TSdlFormHost>(loop);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorelsaver: %s\n", e.what());
    return 1;
  }
  if (RunMode == rmFullScreen) {
    if (hosting.Hosted) host->HostIn(hosting.Window);
    // Frame statistics for measuring smoothness, written at the end; they
    // outlive the form whose show reports to them.
    const char* statsFile = std::getenv("VORELSAVER_STATS");
    TShowStats stats(start);
    try {
      TFullscreenForm form(*host, loop);
      form.Show();
      if (statsFile != nullptr && form.Slideshow() != nullptr) stats.Attach(*form.Slideshow());
      loop.Run();
      if (statsFile != nullptr &&
          !stats.Write(statsFile, form.Window().ClientWidth(), form.Window().ClientHeight()))
        std::fprintf(stderr, "vorelsaver: cannot write %s\n", statsFile);
    } catch (const std::exception& e) {  // no window to show in (a host's that is gone)
      std::fprintf(stderr, "vorelsaver: %s\n", e.what());
      return 1;
    }
  } else {
    std::unique_ptr<TPreviewForm> form;
    try {
      form = std::make_unique<TPreviewForm>(*host, PreviewParent, loop);
    } catch (const std::exception&) {
      ReportCaughtFailure("StartPreview");
      return 0;  // the parent is already gone: nothing to preview in
    }
    form->Show();
    loop.Run();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  // The window in front is read while the command line is parsed.
  const std::unique_ptr<TDesktop> desktop = CreateX11Desktop();
  const char* hostWindow = std::getenv("XSCREENSAVER_WINDOW");
  const THosting hosting = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                            *desktop, hostWindow != nullptr ? hostWindow : "");
  LoadSaverSettings(ExecutablePath());
  if (RunMode == rmChangePassword) {
    if (PreviewParent != 0) ChangeSaverPassword();
    return 0;
  }
  if (RunMode == rmFullScreen || RunMode == rmPreview) {
    const int result = RunShowWindow(hosting, start);
    if (RunMode == rmFullScreen && SavedForegroundWindow != 0)
      desktop->SetForegroundWindow(SavedForegroundWindow);
    return result;
  }
  TDistributeConfigForm form(Settings, {SaverName, BuilderDir}, [] { WriteSettings(); });
  return RunConfigDialog(form, argc, argv);
}
