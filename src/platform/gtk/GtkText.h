// Text as GTK wants it.
#pragma once

#include <string>
#include <string_view>

// Valid UTF-8: text from the settings file or a read-me may be in the
// Windows code page, which is converted; anything else is repaired.
[[nodiscard]] std::string ToUtf8(std::string_view text);
// A caption with "&" mnemonics ("&OK", "a && b") in GTK's "_" form.
[[nodiscard]] std::string MnemonicToGtk(std::string_view caption);
