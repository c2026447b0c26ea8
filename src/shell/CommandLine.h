// The screen-saver command line and the run mode it selects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum TRunMode : int32_t {
  rmConfigure = 1,
  rmConfigureChild = 2,
  rmFullScreen = 3,
  rmPreview = 4,
  rmChangePassword = 5,
};

class TDesktop;

// Set once by ParseCommandLine.
extern TRunMode RunMode;
// The window of "/p", "/a" or "/c:": the preview's parent, the password
// dialog's or the settings' owner; 0 for none.
extern uint32_t PreviewParent;
extern uint64_t SavedForegroundWindow;

// A run inside a screen-saver host's window (full-screen mode): the show
// fills Window, or the root window when it is 0, and the host owns the input.
struct THosting {
  bool Hosted = false;
  uint64_t Window = 0;
};

// Reads the arguments after the program name: "/s", "/c", "/p <window>",
// "/a <window>" and their variants; besides them a host's "-root" and
// "-window-id <id>", which it returns as the hosting. A full-screen run
// without a host saves `desktop`'s window in front. `hostWindowVariable` is
// the value of the host's window variable (XSCREENSAVER_WINDOW), empty when
// unset.
THosting ParseCommandLine(const std::vector<std::string>& args, TDesktop& desktop,
                          std::string_view hostWindowVariable = {});
// A window id in decimal or, after "0x", hexadecimal; nothing for anything
// else or 0.
[[nodiscard]] std::optional<uint64_t> ParseWindowId(std::string_view text);

// Calls the system's password-change dialog; -1 when it is missing or failed.
int32_t ChangeSaverPassword();
