// Reading regions back in tests: covered spans of a row, and pictures of
// small regions as strings.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/Random.h"
#include "raster/Region.h"

using TSpans = std::vector<std::pair<int, int>>;

// The half-open x intervals of row y covered by the region within [left, right).
inline TSpans RowSpans(const TRegion& region, int y, int left, int right) {
  TSpans spans;
  for (int x = left; x < right;) {
    if (!region.Contains(x, y)) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < right && region.Contains(x, y)) ++x;
    spans.emplace_back(start, x);
  }
  return spans;
}

// The half-open y intervals of column x covered by the region within [top, bottom).
inline TSpans ColumnSpans(const TRegion& region, int x, int top, int bottom) {
  TSpans spans;
  for (int y = top; y < bottom;) {
    if (!region.Contains(x, y)) {
      ++y;
      continue;
    }
    const int start = y;
    while (y < bottom && region.Contains(x, y)) ++y;
    spans.emplace_back(start, y);
  }
  return spans;
}

// One string per row of `window`, '#' for a covered pixel and '.' otherwise.
inline std::vector<std::string> Picture(const TRegion& region, const TRect& window) {
  std::vector<std::string> rows;
  for (int y = window.Top; y < window.Bottom; ++y) {
    std::string row;
    for (int x = window.Left; x < window.Right; ++x) row += region.Contains(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// True when the region covers exactly the union of `rects` (swapped sides
// normalised) inside `window`, checked pixel by pixel.
inline bool CoversExactly(const TRegion& region, const std::vector<TRect>& rects,
                          const TRect& window) {
  for (int y = window.Top; y < window.Bottom; ++y) {
    for (int x = window.Left; x < window.Right; ++x) {
      bool expected = false;
      for (const TRect& r : rects) expected = expected || r.Normalized().Contains(x, y);
      if (region.Contains(x, y) != expected) return false;
    }
  }
  return true;
}

// The squares the builder should have set, drawn from the same seed in the
// same order (grid columns outer, rows inner), with the pitch given per case.
inline TRegion ExpectedBlocks(uint32_t seed, int width, int height, int percent, int size) {
  TRandom random;
  random.SetSeed(seed);
  std::vector<TRect> squares;
  for (int x = 0; x < width; x += size) {
    for (int y = 0; y < height; y += size) {
      if (random.Next(100) < percent) squares.push_back({x - size, y - size, x + size, y + size});
    }
  }
  return TRegion::FromRects(squares);
}
