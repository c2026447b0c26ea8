// Points, sizes and half-open rectangles: Right and Bottom lie just outside.
#pragma once

#include <algorithm>

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A width and a height: pictures, text extents, what a rectangle spans.
struct TSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  [[nodiscard]] static constexpr TRect FromSize(int x, int y, int w, int h) {
    return {x, y, x + w, y + h};
  }
  [[nodiscard]] constexpr int Width() const { return Right - Left; }
  [[nodiscard]] constexpr int Height() const { return Bottom - Top; }
  [[nodiscard]] constexpr TSize Size() const { return {Width(), Height()}; }
  // Empty also when inverted: such a rectangle covers no pixel.
  [[nodiscard]] constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  [[nodiscard]] constexpr bool Contains(int x, int y) const {
    return x >= Left && x < Right && y >= Top && y < Bottom;
  }
  [[nodiscard]] constexpr TRect Intersected(const TRect& r) const {
    return {std::max(Left, r.Left), std::max(Top, r.Top), std::min(Right, r.Right),
            std::min(Bottom, r.Bottom)};
  }
  // The smallest rectangle holding both; an empty operand does not count.
  [[nodiscard]] constexpr TRect United(const TRect& r) const {
    if (IsEmpty()) return r;
    if (r.IsEmpty()) return *this;
    return {std::min(Left, r.Left), std::min(Top, r.Top), std::max(Right, r.Right),
            std::max(Bottom, r.Bottom)};
  }
  [[nodiscard]] constexpr TRect Translated(int dx, int dy) const {
    return {Left + dx, Top + dy, Right + dx, Bottom + dy};
  }
  // Swapped coordinates put back in order, as GDI does for region shapes.
  [[nodiscard]] constexpr TRect Normalized() const {
    return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
            std::max(Top, Bottom)};
  }
  constexpr void Intersect(const TRect& r) { *this = Intersected(r); }
  constexpr void Translate(int dx, int dy) { *this = Translated(dx, dy); }
  friend bool operator==(const TRect&, const TRect&) = default;
};
