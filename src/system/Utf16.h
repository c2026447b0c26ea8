// UTF-8 names of the core to the UTF-16 of the wide Windows calls and back.
#pragma once

#include <string>
#include <string_view>

// Invalid UTF-8 becomes U+FFFD, so that such a name matches no file rather
// than another one.
[[nodiscard]] std::wstring WideFromUtf8(std::string_view text);
[[nodiscard]] std::string Utf8FromWide(std::wstring_view text);
