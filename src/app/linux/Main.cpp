// The saver's entry point on the Linux desktop: the X11 desktop, the SDL
// loop and windows, the GTK settings dialog, handed to the run driver.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/ConfigDialog.h"
#include "platform/audio/AlsaLog.h"
#include "platform/sdl/SdlFormHost.h"
#include "platform/sdl/SdlLoop.h"
#include "platform/sdl/X11Desktop.h"
#include "show/RunSaver.h"
#include "system/Files.h"

namespace {

class TLinuxFrontEnd final : public TFrontEnd {
 public:
  TLinuxFrontEnd(int argc, char** argv) : FArgc(argc), FArgv(argv) {}

  TDesktop& Desktop() override { return *FDesktop; }

  TShowHost MakeShowHost(const THosting& hosting) override {
    auto loop = std::make_unique<TSdlLoop>();
    auto host = std::make_unique<TSdlFormHost>(*loop);
    if (hosting.Hosted) host->HostIn(hosting.Window);
    return {std::move(loop), std::move(host)};
  }

  // No window of another program owns the dialog here.
  int RunDialog(TDistributeConfigForm& form, uint64_t) override {
    return RunConfigDialog(form, FArgc, FArgv);
  }

  void ReportError(const std::string& text) override {
    std::fprintf(stderr, "vorelsaver: %s\n", text.c_str());
  }

 private:
  int FArgc;
  char** FArgv;
  const std::unique_ptr<TDesktop> FDesktop = CreateX11Desktop();
};

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

constexpr const char* kUsage =
    "usage: vorelsaver [/s | /c | /p WINDOW | /a WINDOW]\n"
    "       vorelsaver [-root] [-window-id ID]\n"
    "  /s              full screen; a key, a click or moving the mouse ends it\n"
    "  /c, no argument the settings dialog\n"
    "  /p WINDOW       a preview inside the X window WINDOW\n"
    "  /a WINDOW       password change (not available on Linux)\n"
    "  -root           inside xscreensaver's window (XSCREENSAVER_WINDOW);\n"
    "                  without it, full screen as /s\n"
    "  -window-id ID   inside the X window ID (decimal, or hexadecimal after 0x)\n"
    "  -h, --help      this text;  --version  the version\n"
    "The saver reads SAVER.002 beside the program's own name; see vorelsaver(1).\n";

// Help and version are asked for by the first argument alone; they run
// nothing else.
int PrintInfo(const std::string& arg) {
  if (arg == "-h" || arg == "--help") std::fputs(kUsage, stdout);
  if (arg == "--version") std::printf("vorelsaver %s\n", VS_VERSION);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Taken first: the start time counts toward the time to the first picture,
  // and the CPU time so far is what loading the libraries cost.
  TRunOptions options{ExecutablePath(), Variable("XSCREENSAVER_WINDOW"),
                      Variable("VORELSAVER_STATS")};
  options.BeforeMainCpuMs = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  if (argc > 1) {
    const std::string first = argv[1];
    if (first == "-h" || first == "--help" || first == "--version") return PrintInfo(first);
  }
  QuietAlsaUnlessDebugging();
  TLinuxFrontEnd frontEnd(argc, argv);
  return RunSaver(std::vector<std::string>(argv + 1, argv + argc), options, frontEnd);
}
