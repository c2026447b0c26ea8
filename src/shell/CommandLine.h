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

// A run inside a screen-saver host's window (full-screen mode): the show
// fills Window and the host owns the input.
struct THosting {
  bool Hosted = false;
  uint64_t Window = 0;
  // Named by "-window-id": the host's small settings preview, which plays no
  // music (the host's own runs name their window in its variable).
  bool ByWindowId = false;
};

// What the command line asks for.
struct TCommandLine {
  TRunMode Mode = rmConfigure;
  // The window of "/p", "/a" or "/c:": the preview's parent, the password
  // dialog's or the settings' owner; 0 for none.
  uint32_t PreviewParent = 0;
  THosting Hosting;
  // The window in front before a full-screen run, brought back after it;
  // filled by the run driver (0: none).
  uint64_t SavedForegroundWindow = 0;
  // A line that cannot run (a bad or missing window id): the message; the
  // saver reports it and ends with status 2.
  std::string Error;

  // A full-screen run of its own (not inside a host, which keeps its own
  // window in front) saves the window in front.
  [[nodiscard]] bool SavesForegroundWindow() const {
    return Mode == rmFullScreen && !Hosting.Hosted;
  }
};

// Reads the arguments after the program name: "/s", "/c", "/p <window>",
// "/a <window>" and their variants; besides them a host's "-root" and
// "-window-id <id>", which give the hosting. `hostWindowVariable` is the
// value of the host's window variable (XSCREENSAVER_WINDOW), empty when
// unset. "-root" without a host's window runs full screen as "/s" does.
[[nodiscard]] TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                            std::string_view hostWindowVariable = {});
// A window id in decimal or, after "0x", hexadecimal; nothing for anything
// else or 0.
[[nodiscard]] std::optional<uint64_t> ParseWindowId(std::string_view text);
