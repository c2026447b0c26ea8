/*
 * Converts text into the forms GTK widgets need: valid UTF-8, and mnemonics written with '_'.
 */
#include "platform/gtk/GtkText.h"

#include <glib.h>

#include "platform/gtk/GObjectPtr.h"

std::string ToUtf8(std::string_view text) {
  const std::string s(text);
  if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
  // Text that is not UTF-8 is read as Windows-1252. If that conversion fails, g_convert returns
  // null and the repair below is used instead.
  TGString converted(g_convert(s.data(), static_cast<gssize>(s.size()), "UTF-8", "WINDOWS-1252",
                               nullptr, nullptr, nullptr));
  if (converted) return converted.get();
  TGString repaired(g_utf8_make_valid(s.data(), static_cast<gssize>(s.size())));
  // Invalid sequences are replaced, so the result is always valid UTF-8.
  return repaired.get();
}

std::string MnemonicToGtk(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    // "&&" becomes a literal ampersand, a single '&' marks the mnemonic, and each '_' is doubled
    // so GTK shows it as written. For example, "Save_&As && Close" becomes "Save___As & Close".
    if (c == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (c == '&') {
      out += '_';
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}
