#include "show/RunSaver.h"

#include <exception>
#include <memory>
#include <vector>

#include "base/Diagnostics.h"
#include "config/DistributeConfigForm.h"
#include "platform/Password.h"
#include "shell/ListSections.h"
#include "shell/Settings.h"
#include "show/FullscreenForm.h"
#include "show/PreviewForm.h"
#include "show/ShowStats.h"

namespace {

int RunFullScreen(TShowHost& show, const TSaverStart& start, const TRunOptions& options,
                  TFrontEnd& frontEnd, TShowStats::TClock::time_point hostReady) {
  // Frame statistics outlive the form whose show reports to them.
  TShowStats stats(options.Start);
  stats.SetBeforeMainCpuMs(options.BeforeMainCpuMs);
  stats.Startup(TShowStats::ssHost, hostReady);
  std::vector<std::unique_ptr<TShowStats>> monitorStats;  // the other monitors' shows
  TFullscreenForm form(*show.Host, start.Settings, *show.Loop);
  stats.Startup(TShowStats::ssWindows);
  form.Music().Env.MusicLockName = MusicLockName(start.Paths.SettingsFile);
  form.Show();
  stats.Startup(TShowStats::ssShown);
  if (!options.StatsFile.empty()) {
    if (form.Slideshow() != nullptr) stats.Attach(*form.Slideshow());
    for (const TFullscreenForm::TCover& c : form.Covers()) {
      if (!c.Slideshow) continue;
      monitorStats.push_back(std::make_unique<TShowStats>(options.Start));
      monitorStats.back()->Attach(*c.Slideshow);
    }
  }
  show.Loop->Run();
  std::vector<const TShowStats*> others;
  for (const auto& s : monitorStats) others.push_back(s.get());
  if (!options.StatsFile.empty() && !stats.Write(options.StatsFile, form.Window().ClientWidth(),
                                                 form.Window().ClientHeight(), others))
    frontEnd.ReportError("cannot write " + options.StatsFile);
  return 0;
}

int RunPreview(TShowHost& show, const TSaverSetting& settings, uint32_t parent) {
  std::unique_ptr<TPreviewForm> form;
  try {
    form = std::make_unique<TPreviewForm>(*show.Host, settings, parent, *show.Loop);
  } catch (const std::exception&) {
    ReportCaughtFailure("StartPreview");
    return 0;  // the parent is already gone: nothing to preview in
  }
  form->Show();
  show.Loop->Run();
  return 0;
}

// Full screen or preview: the form is the main window, and the loop runs
// until it closes (or, for a preview, until its parent window goes away).
int RunShow(const TCommandLine& line, const TSaverStart& start, const TRunOptions& options,
            TFrontEnd& frontEnd) {
  TShowHost show;
  try {
    show = frontEnd.MakeShowHost(line.Hosting);
    if (line.Mode == rmPreview) return RunPreview(show, start.Settings, line.PreviewParent);
    return RunFullScreen(show, start, options, frontEnd, TShowStats::TClock::now());
  } catch (const std::exception& e) {  // no display, or no window to show in
    frontEnd.ReportError(e.what());
    return 1;
  }
}

}  // namespace

int RunSaver(const std::vector<std::string>& args, const TRunOptions& options,
             TFrontEnd& frontEnd) {
  TCommandLine line = ParseCommandLine(args, options.HostWindowVariable);
  if (!line.Error.empty()) {
    frontEnd.ReportError(line.Error);
    return 2;
  }
  // The window in front is read before anything else can take the front.
  if (line.SavesForegroundWindow())
    line.SavedForegroundWindow = frontEnd.Desktop().ForegroundWindow();
  TSaverStart start = LoadSaverSettings(options.ExecutablePath);
  // xscreensaver's small preview (-window-id) plays no music.
  if (line.Hosting.ByWindowId) start.Settings.PlayMusic = false;
  switch (line.Mode) {
    case rmChangePassword:
      try {
        if (line.PreviewParent != 0) (void)CallPasswordChange("SCRSAVE", line.PreviewParent);
      } catch (...) {
        ReportCaughtFailure("ChangePassword");
      }
      return 0;
    case rmFullScreen:
    case rmPreview: {
      const int result = RunShow(line, start, options, frontEnd);
      if (line.SavedForegroundWindow != 0)
        frontEnd.Desktop().SetForegroundWindow(line.SavedForegroundWindow);
      return result;
    }
    case rmConfigure:
    case rmConfigureChild:
      break;
  }
  const TSaverPaths& paths = start.Paths;
  TDistributeConfigForm form(
      start.Settings, {paths.SaverName, paths.BuilderDir, paths.SaverDir, paths.SettingsFile},
      [&](const TListSections& lists) {
        WriteSettings(paths.SettingsFile, start.Settings, lists);
      });
  return frontEnd.RunDialog(form, line.Mode == rmConfigureChild ? line.PreviewParent : 0);
}
