// The colours the background-colour box offers by name; any other colour
// shows as a custom entry.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/Color.h"

struct TNamedColor {
  const char* Name;
  TColor Color;  // 0x00BBGGRR
};

[[nodiscard]] std::span<const TNamedColor> NamedColors();
// The index in NamedColors() of `color`, if it is one of them.
[[nodiscard]] std::optional<size_t> NamedColorIndex(TColor color);
// What the box shows for a colour outside the list, such as "Custom #12AB40".
[[nodiscard]] std::string CustomColorName(TColor color);
