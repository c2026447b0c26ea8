// Small string helpers with the ASCII-only case rules of settings files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

[[nodiscard]] std::string UpperCase(std::string_view s);
[[nodiscard]] bool SameText(std::string_view a, std::string_view b);
[[nodiscard]] std::string_view Trim(std::string_view s);

// Reads a 32-bit integer: optional leading blanks and sign, decimal, or
// hexadecimal after "$" or "0x"/"0X". Nothing else may follow. Hexadecimal
// takes up to 32 bits and wraps into the signed range; decimal must fit.
[[nodiscard]] std::optional<int32_t> ParseInt32(std::string_view s);
