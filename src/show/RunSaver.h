// The saver's run modes, the same for every front-end: the command line
// picks the mode, the settings load for every mode, then exactly one of the
// modes runs. A front-end supplies what its platform has: the desktop, the
// loop and form host of a show, and the settings dialog.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Desktop.h"
#include "platform/EventLoop.h"
#include "platform/FormHost.h"
#include "shell/CommandLine.h"

class TDistributeConfigForm;

// The loop and the windows of one show.
struct TShowHost {
  std::unique_ptr<TEventLoop> Loop;
  std::unique_ptr<TFormHost> Host;
};

class TFrontEnd {
 public:
  virtual ~TFrontEnd() = default;
  [[nodiscard]] virtual TDesktop& Desktop() = 0;
  // The loop and the form host of a full-screen or preview run, inside the
  // host's window when `hosting` says so; throws when no window can be made
  // (no display).
  [[nodiscard]] virtual TShowHost MakeShowHost(const THosting& hosting) = 0;
  // Shows the settings dialog over `form` until it closes, owned by the
  // system's window `owner` when not 0 ("/c:<window>"); the exit code.
  virtual int RunDialog(TDistributeConfigForm& form, uint64_t owner) = 0;
  // A failure that ends the run: where the user can read it.
  virtual void ReportError(const std::string& text) = 0;
};

struct TRunOptions {
  std::string ExecutablePath;
  // The host's window variable (XSCREENSAVER_WINDOW); empty when unset.
  std::string HostWindowVariable;
  // Frame statistics of a full-screen run are written here at the end.
  std::string StatsFile;
  // When the program started: the statistics' time to the first picture.
  std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
  // The CPU time the process spent before that (loading and binding its
  // libraries); -1 when the front-end does not know it.
  double BeforeMainCpuMs = -1;
};

// Runs the saver for the arguments after the program name; the process's
// exit code.
int RunSaver(const std::vector<std::string>& args, const TRunOptions& options, TFrontEnd& frontEnd);
