// Opens the settings dialog for a saver installed at the given path, as the
// saver itself does for /c: load its settings, then run the dialog.
#include <cstdio>

#include "config/DistributeConfigForm.h"
#include "platform/ConfigDialog.h"
#include "shell/ListSections.h"
#include "shell/Settings.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <saver path> [toolkit options]\n", argv[0]);
    return 2;
  }
  TSaverStart start = LoadSaverSettings(argv[1]);
  argv[1] = argv[0];
  const TSaverPaths& paths = start.Paths;
  TDistributeConfigForm form(
      start.Settings, {paths.SaverName, paths.BuilderDir, paths.SaverDir, paths.SettingsFile},
      [&](const TListSections& lists) {
        WriteSettings(paths.SettingsFile, start.Settings, lists);
      });
  return RunConfigDialog(form, argc - 1, argv + 1);
}
