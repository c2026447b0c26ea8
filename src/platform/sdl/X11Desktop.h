// The desktop on X11: the active window as the window manager reports it
// (_NET_ACTIVE_WINDOW), or the input focus when no manager runs.
#pragma once

#include <memory>

#include "platform/Desktop.h"

// Opens its own connection to $DISPLAY; without a display it answers 0 and
// ignores requests, as a desktop-less front-end does.
[[nodiscard]] std::unique_ptr<TDesktop> CreateX11Desktop();
