// Text bytes to characters: UTF-8, with every byte that does not start a
// valid UTF-8 sequence read as Windows-1252 (settings files written on
// Windows hold that code page).
#pragma once

#include <string>
#include <string_view>

[[nodiscard]] std::u32string DecodeText(std::string_view text);
