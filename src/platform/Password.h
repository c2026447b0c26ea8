// The system's screen-saver password libraries, loaded at run time.
#pragma once

#include <cstdint>
#include <optional>

// Calls the system's password-change dialog for `provider`, owned by window
// `owner`. Nothing when the platform has no such library or entry point.
[[nodiscard]] std::optional<int32_t> CallPasswordChange(const char* provider, uint32_t owner);
