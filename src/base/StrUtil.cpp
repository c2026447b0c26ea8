/*
 * Case folding, trimming and 32-bit integer reading for settings text. Only ASCII 'a' to 'z' fold,
 * so SameText and UpperCase leave every other byte as it is.
 */
#include "base/StrUtil.h"

#include <charconv>

namespace {
char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsBlank(char c) {
  // Space, tab, CR and LF only; a vertical tab or form feed is kept by Trim.
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperChar(c);
  return r;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<int32_t> ParseInt32(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t value = 0;
  // from_chars on an unsigned value takes no sign, so "--5" and "-+5" fail, as does anything left
  // over, such as a trailing blank.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (base == 16) {
    if (value > 0xFFFFFFFFull) return std::nullopt;
    const auto v = static_cast<int32_t>(static_cast<uint32_t>(value));
    // "$FFFFFFFF" gives -1, and "-$1" is negated in unsigned arithmetic to -1 as well, with no
    // signed overflow.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
  }
  // The negative side allows one more: "-2147483648" fits, "2147483648" does not.
  if (value > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                       : static_cast<int64_t>(value));
}
