// X protocol errors in a process where windows of other programs may vanish
// at any moment. Xlib's default reaction to an error is to end the process;
// the saver instead checks its own requests about foreign windows, and
// drops errors about windows it knows may be gone.
#pragma once

#include <X11/Xlib.h>

// Installs the process-wide error handler; call before SDL opens its own
// connection, so that SDL's handler passes errors on to this one. Errors not
// trapped or forgiven go to Xlib's default handler.
void InstallX11ErrorHandler();

// Errors about `window` are ignored from now on (a foreign window, or our
// child inside it, that its owner may destroy).
void ForgiveX11Window(XID window);

// Catches the errors of the requests made on `display` during its life.
// One at a time.
class TX11ErrorTrap {
 public:
  explicit TX11ErrorTrap(Display* display);
  ~TX11ErrorTrap();
  TX11ErrorTrap(const TX11ErrorTrap&) = delete;
  TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;
  // Waits for the server's answers so far; true when one was an error.
  [[nodiscard]] bool Failed();

 private:
  Display* FDisplay;
};
