// Colours: settings hold the platform's 0x00BBGGRR colour values, bitmaps hold
// 0x00RRGGBB pixels in 32-bit words.
#pragma once

#include <cstdint>

using TColor = uint32_t;  // 0x00BBGGRR
using TPixel = uint32_t;  // 0x00RRGGBB, top byte unused

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

[[nodiscard]] constexpr TPixel ColorToPixel(TColor c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
[[nodiscard]] constexpr TColor PixelToColor(TPixel p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
