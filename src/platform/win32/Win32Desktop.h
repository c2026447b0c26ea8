// The desktop on Windows: the foreground window, and the shell's "open"
// action for web addresses.
#pragma once

#include <memory>
#include <string>

#include "platform/Desktop.h"

[[nodiscard]] std::unique_ptr<TDesktop> CreateWin32Desktop();

// Opens `address` with the user's web browser; false when the shell cannot.
bool OpenWebAddress(const std::string& address);
