// Builds BMP files and icon images byte by byte for the reader tests.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Color.h"

enum TDibStorage : uint32_t { dsRgb = 0, dsRle8 = 1, dsRle4 = 2, dsBitFields = 3 };

struct TDibSpec {
  int Width = 0;
  int Height = 0;  // negative: top-down
  int BitCount = 0;
  TDibStorage Storage = dsRgb;
  std::vector<TPixel> Palette = {};
  std::vector<uint32_t> Masks = {};  // written after an info header, inside larger ones
  // Stored rows in file order, unpadded (padded here to four bytes); for RLE
  // one row holding the whole stream.
  std::vector<std::vector<uint8_t>> Rows = {};
  uint32_t HeaderSize = 40;
  int StoredHeight = 0;  // overrides Height in the header when non-zero (icons)
};

inline void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The header, masks and colour table.
inline std::vector<uint8_t> MakeDibHeader(const TDibSpec& s) {
  std::vector<uint8_t> out;
  const int height = s.StoredHeight ? s.StoredHeight : s.Height;
  Put(out, s.HeaderSize, 4);
  if (s.HeaderSize == 12) {
    Put(out, s.Width, 2), Put(out, height, 2), Put(out, 1, 2), Put(out, s.BitCount, 2);
  } else {
    Put(out, s.Width, 4), Put(out, height, 4), Put(out, 1, 2), Put(out, s.BitCount, 2);
    Put(out, s.Storage, 4);
    Put(out, 0, 4), Put(out, 0, 4), Put(out, 0, 4);
    Put(out, static_cast<uint32_t>(s.Palette.size()), 4), Put(out, 0, 4);
    for (uint32_t m : s.Masks) Put(out, m, 4);
    while (out.size() < s.HeaderSize) out.push_back(0);
  }
  for (TPixel p : s.Palette) Put(out, p, s.HeaderSize == 12 ? 3 : 4);
  return out;
}

// The header followed by the rows: what an icon entry stores.
inline std::vector<uint8_t> MakeDib(const TDibSpec& s) {
  std::vector<uint8_t> out = MakeDibHeader(s);
  const bool rle = s.Storage == dsRle8 || s.Storage == dsRle4;
  for (const auto& row : s.Rows) {
    out.insert(out.end(), row.begin(), row.end());
    if (!rle)
      for (size_t i = row.size(); i % 4 != 0; ++i) out.push_back(0);
  }
  return out;
}

inline std::vector<uint8_t> MakeBmp(const TDibSpec& s) {
  const std::vector<uint8_t> dib = MakeDib(s);
  std::vector<uint8_t> out = {'B', 'M'};
  Put(out, static_cast<uint32_t>(14 + dib.size()), 4);
  Put(out, 0, 4);
  Put(out, static_cast<uint32_t>(14 + MakeDibHeader(s).size()), 4);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}
