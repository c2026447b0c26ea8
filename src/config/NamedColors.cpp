/*
 * Serves the sixteen named colours from a fixed table, finds a colour's place in it by linear
 * search, and names any other colour by its pixel value.
 */
#include "config/NamedColors.h"

#include <array>
#include <cstdio>

namespace {

// The sixteen colours of the classic display palette.
constexpr std::array<TNamedColor, 16> Colors = {{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
}};

}  // namespace

std::span<const TNamedColor> NamedColors() {
  return Colors;
}

std::optional<size_t> NamedColorIndex(TColor color) {
  // No two entries share a value, so the first match is the only one.
  for (size_t i = 0; i < Colors.size(); ++i)
    if (Colors[i].Color == color) return i;
  return std::nullopt;
}

std::string CustomColorName(TColor color) {
  char text[32];
  // Prints the low 24 bits as six upper-case hex digits, padded with zeros.
  std::snprintf(text, sizeof text, "Custom #%06X", ColorToPixel(color) & 0xFFFFFFu);
  return text;
}
