// The desktop's notion of the window in front, provided by the front-end
// and handed to whoever needs it.
#pragma once

#include <cstdint>

class TDesktop {
 public:
  virtual ~TDesktop() = default;
  // The window that has the input focus now; 0 when unknown.
  [[nodiscard]] virtual uint64_t ForegroundWindow() = 0;
  // Brings `window` to the front (the window manager may decline).
  virtual void SetForegroundWindow(uint64_t window) = 0;
};
