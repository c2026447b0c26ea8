#include "platform/Password.h"

// Linux has no screen-saver password library: locking the session is the
// desktop's own locker's job, so the change dialog is reported as missing.
std::optional<int32_t> CallPasswordChange(const char*, uint32_t) {
  return std::nullopt;
}
