#include "shell/CommandLine.h"

#include "base/StrUtil.h"
#include "platform/Desktop.h"
#include "platform/Password.h"

TRunMode RunMode = rmConfigure;
uint32_t PreviewParent = 0;
uint64_t SavedForegroundWindow = 0;

void ParseCommandLine(const std::vector<std::string>& args) {
  RunMode = rmConfigure;
  if (args.empty()) return;
  // Only the character after the first one counts: "/s", "-S" and "/s:0"
  // all mean S. A one-character argument leaves nothing to look at and opens
  // the settings.
  const std::string first = UpperCase(args[0]);
  if (first.size() < 2) return;
  switch (first[1]) {
    case 'A':
    case 'P':
      if (args.size() >= 2) {
        RunMode = first[1] == 'A' ? rmChangePassword : rmPreview;
        PreviewParent = static_cast<uint32_t>(ParseInt32(args[1]).value_or(0));
      }
      break;
    case 'C':
      RunMode = rmConfigureChild;
      break;
    default:
      RunMode = rmFullScreen;
      SavedForegroundWindow = Desktop().ForegroundWindow();
      break;
  }
}

int32_t ChangeSaverPassword() {
  try {
    return CallPasswordChange("SCRSAVE", PreviewParent).value_or(-1);
  } catch (...) {
    return -1;
  }
}
