#include "effects/PrimitivesPixels.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A plain byte loop that GCC vectorises at -O3: 16-bit products, and the
// division by the constant 100 becomes a multiply-high. The unused top byte of
// each pixel goes through the same rule and stays 0 when both are 0.
void BlendBytes(uint8_t* __restrict target, const uint8_t* __restrict source, size_t count,
                int percent) {
  const uint16_t take = static_cast<uint16_t>(percent);
  const uint16_t keep = static_cast<uint16_t>(100 - percent);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t old = static_cast<uint16_t>(target[i] * keep);
    const uint16_t add = static_cast<uint16_t>(source[i] * take);
    target[i] = static_cast<uint8_t>(old / 100 + add / 100);
  }
}

// Adding 1.5 * 2^52 rounds a double to the nearest integer with ties to even
// (the default rounding mode) and leaves that integer in the low bits of the
// mantissa, in a form the vectoriser accepts. Exact while |v| < 2^31.
constexpr double RoundingBias = 6755399441055744.0;
constexpr int TileWidth = 128;
constexpr int TileHeight = 32;

inline int RoundToInt(double v) {
  return static_cast<int>(std::bit_cast<int64_t>(v + RoundingBias));
}

// Source offsets (or -1 outside the source) of one target row.
void MapRow(int* __restrict index, const double* __restrict colCos, const double* __restrict colSin,
            int count, int width, int height, int pivotX, int pivotY, double rowSin,
            double rowCos) {
  for (int x = 0; x < count; ++x) {
    const int sx = pivotX + RoundToInt(colCos[x] - rowSin);
    const int sy = pivotY + RoundToInt(colSin[x] + rowCos);
    // Unsigned compares fold the two bounds of each axis into one test.
    const bool inside = (static_cast<unsigned>(sx) < static_cast<unsigned>(width)) &
                        (static_cast<unsigned>(sy) < static_cast<unsigned>(height));
    index[x] = inside ? sy * width + sx : -1;
  }
}

// Any picture and pivot: rounds in extended precision, one sample at a time.
void RotateExact(TBitmap& target, const TBitmap& source, int pivotX, int pivotY, long double s,
                 long double c) {
  const int width = source.Width();
  const int height = source.Height();
  for (int y = 0; y < height; ++y) {
    const long double dy = static_cast<long double>(y) - pivotY;
    TPixel* row = target.Row(y);
    for (int x = 0; x < width; ++x) {
      const long double dx = static_cast<long double>(x) - pivotX;
      const long long sx = pivotX + std::llrint(dx * c - dy * s);
      const long long sy = pivotY + std::llrint(dx * s + dy * c);
      if (sx >= 0 && sx < width && sy >= 0 && sy < height) row[x] = source.At(int(sx), int(sy));
    }
  }
}

// The fast path needs every rotated offset below 2^31 and every pixel index
// to fit an int.
bool FitsFastPath(int width, int height, int pivotX, int pivotY) {
  const int64_t reach =
      int64_t{width} + std::abs(int64_t{pivotX}) + height + std::abs(int64_t{pivotY});
  return reach < (int64_t{1} << 30) && int64_t{width} * height <= INT32_MAX;
}

}  // namespace

void BlendPictures(TBitmap& target, const TBitmap& source, int percent) {
  percent = std::clamp(percent, 0, 100);
  const int width = std::min(target.Width(), source.Width());
  const int height = std::min(target.Height(), source.Height());
  if (width <= 0 || height <= 0) return;
  if (target.Width() == source.Width()) {
    BlendBytes(reinterpret_cast<uint8_t*>(target.Data()),
               reinterpret_cast<const uint8_t*>(source.Data()),
               static_cast<size_t>(width) * height * sizeof(TPixel), percent);
    return;
  }
  for (int y = 0; y < height; ++y) {
    BlendBytes(reinterpret_cast<uint8_t*>(target.Row(y)),
               reinterpret_cast<const uint8_t*>(source.Row(y)), width * sizeof(TPixel), percent);
  }
}

// The per-column products are computed once per call and the per-row ones once
// per row; each sample then costs two subtractions, two roundings and a lookup.
void RotatePicture(TBitmap& target, const TBitmap& source, int pivotX, int pivotY, double angle) {
  const int width = source.Width();
  const int height = source.Height();
  if (width <= 0 || height <= 0 || target.Width() != width || target.Height() != height) return;
  const long double s = std::sin(static_cast<long double>(angle));
  const long double c = std::cos(static_cast<long double>(angle));
  if (!FitsFastPath(width, height, pivotX, pivotY)) {
    RotateExact(target, source, pivotX, pivotY, s, c);
    return;
  }
  std::vector<double> colCos(width);
  std::vector<double> colSin(width);
  for (int x = 0; x < width; ++x) {
    const long double dx = x - pivotX;
    colCos[x] = static_cast<double>(dx * c);
    colSin[x] = static_cast<double>(dx * s);
  }
  // Tiles keep the rotated source reads within a few pages and cache lines.
  std::vector<int> index(TileWidth);
  const TPixel* pixels = source.Data();
  for (int top = 0; top < height; top += TileHeight) {
    const int bottom = std::min(top + TileHeight, height);
    for (int left = 0; left < width; left += TileWidth) {
      const int count = std::min(TileWidth, width - left);
      for (int y = top; y < bottom; ++y) {
        const long double dy = y - pivotY;
        MapRow(index.data(), colCos.data() + left, colSin.data() + left, count, width, height,
               pivotX, pivotY, static_cast<double>(dy * s), static_cast<double>(dy * c));
        TPixel* row = target.Row(y) + left;
        for (int x = 0; x < count; ++x) {
          if (index[x] >= 0) row[x] = pixels[index[x]];
        }
      }
    }
  }
}
