// Integer arithmetic with the rounding rules the geometry depends on.
#pragma once

#include <cstdint>

// a * b / c through a 64-bit intermediate, rounded to nearest with halves away
// from zero; -1 when c is 0 (the caller's geometry treats that as "nothing").
[[nodiscard]] constexpr int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t num = static_cast<int64_t>(a) * b;
  const int64_t den = c;
  const bool negative = (num < 0) != (den < 0);
  const int64_t an = num < 0 ? -num : num;
  const int64_t ad = den < 0 ? -den : den;
  const int64_t q = (2 * an + ad) / (2 * ad);
  return static_cast<int>(negative ? -q : q);
}

// C++ integer division already truncates toward zero, as the geometry's "div"
// does: (-7) / 2 == -3. Named so that call sites read like the formulas.
[[nodiscard]] constexpr int Div(int a, int b) {
  return a / b;
}
