// The screen-saver command line and the run mode it selects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum TRunMode : int32_t {
  rmConfigure = 1,
  rmConfigureChild = 2,
  rmFullScreen = 3,
  rmPreview = 4,
  rmChangePassword = 5,
};

// Set once by ParseCommandLine.
extern TRunMode RunMode;
extern uint32_t PreviewParent;
extern uint64_t SavedForegroundWindow;

// Reads the arguments after the program name: "/s", "/c", "/p <window>",
// "/a <window>" and their variants.
void ParseCommandLine(const std::vector<std::string>& args);

// Calls the system's password-change dialog; -1 when it is missing or failed.
int32_t ChangeSaverPassword();
