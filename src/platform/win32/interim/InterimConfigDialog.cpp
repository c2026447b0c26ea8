// INTERIM: the settings dialog opens nothing in the Windows build until its
// own arrives; the build leaves this file out once a Win32 source defines
// RunConfigDialog.
#include "platform/ConfigDialog.h"

int RunConfigDialog(int, char**) {
  return 0;
}
