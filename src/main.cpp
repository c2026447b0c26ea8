// The saver's entry point: the command line picks the run mode, the settings
// load for every mode, then exactly one of the modes runs.
#include <string>
#include <vector>

#include "platform/ConfigDialog.h"
#include "platform/Files.h"
#include "shell/CommandLine.h"
#include "shell/Settings.h"

int main(int argc, char** argv) {
  ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  LoadSaverSettings(ExecutablePath());
  if (RunMode == rmChangePassword) {
    if (PreviewParent != 0) ChangeSaverPassword();
    return 0;
  }
  switch (RunMode) {
    case rmConfigure:
    case rmConfigureChild:
      return RunConfigDialog(argc, argv);
    default:
      // The full-screen and preview windows are not built yet: they end at once.
      return 0;
  }
}
