/*
 * Holds the process-wide TDesktop. Until a front-end installs one, or after SetDesktop(nullptr), a
 * stub reports no foreground window and ignores requests.
 */
#include "platform/Desktop.h"

namespace {

class TNoDesktop final : public TDesktop {
 public:
  uint64_t ForegroundWindow() override { return 0; }
  void SetForegroundWindow(uint64_t) override {}
};

TNoDesktop NoDesktop;
TDesktop* CurrentDesktop = &NoDesktop;

}  // namespace

TDesktop& Desktop() {
  return *CurrentDesktop;
}
void SetDesktop(TDesktop* desktop) {
  CurrentDesktop = desktop != nullptr ? desktop : &NoDesktop;
}
