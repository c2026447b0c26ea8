/*
 * Decoding walks the input once: Utf8At either accepts a whole well-formed sequence or returns 0,
 * and DecodeText then advances by that length or takes one byte through FromWindows1252, so every
 * byte lands in exactly one character and no input fails.
 */
#include "platform/portable/TextDecoding.h"

namespace {

// Windows-1252 0x80..0x9F; the other bytes equal their code points.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t FromWindows1252(unsigned char b) {
  return b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b;
}

// Length of the valid UTF-8 sequence at `s[i]` and its code point; 0 if none.
size_t Utf8At(std::string_view s, size_t i, char32_t& out) {
  const auto b = static_cast<unsigned char>(s[i]);
  // Continuation bytes 0x80..0xBF, 0xC0, 0xC1 and 0xF5 and up are never leads; 0xC0 and 0xC1 could
  // only start overlong ASCII.
  const size_t length = b < 0x80                ? 1
                        : b >= 0xC2 && b < 0xE0 ? 2
                        : b >= 0xE0 && b < 0xF0 ? 3
                        : b >= 0xF0 && b < 0xF5 ? 4
                                                : 0;
  if (length == 0 || i + length > s.size()) return 0;
  // The lead byte keeps its payload bits: for length 3, 0x7F >> 3 is 0x0F, the four low bits of
  // 1110xxxx.
  char32_t c = length == 1 ? b : b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xC0) != 0x80) return 0;
    c = (c << 6) | (n & 0x3F);
  }
  constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 80 would give 0, below 0x800, so overlong forms fail, as do surrogates and values past
  // U+10FFFF.
  if (c < kMin[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  out = c;
  return length;
}

}  // namespace

std::u32string DecodeText(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    const size_t n = Utf8At(text, i, c);
    if (n == 0) {
      out.push_back(FromWindows1252(static_cast<unsigned char>(text[i])));
      ++i;
    } else {
      out.push_back(c);
      i += n;
    }
  }
  return out;
}
