// The companion tool's subcommands. Each takes the arguments after its name
// and returns the process exit status.
#pragma once

#include <string>
#include <vector>

using TArgs = std::vector<std::string>;

int SettingsCommand(const TArgs& args);
