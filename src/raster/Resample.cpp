#include "raster/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Weights are fixed-point with this many fraction bits; each destination
// pixel's weights add up to exactly 1.
constexpr int kBits = 14;
constexpr int32_t kOne = 1 << kBits;

// How one axis maps: destination index i takes source indices Start[i] ..
// Start[i] + Count - 1 with Weights[i * Count + k]. Every destination index
// has the same Count (unused weights are 0), which keeps the inner loops
// free of branches.
struct TAxis {
  int Count = 1;
  std::vector<int> Start;
  std::vector<int32_t> Weights;
};

// Exact fractions made fixed-point; the rounding error goes to the largest
// weight so that a flat area stays exactly flat.
void Quantise(const std::vector<double>& exact, int32_t* out) {
  int32_t sum = 0;
  size_t largest = 0;
  for (size_t k = 0; k < exact.size(); ++k) {
    out[k] = static_cast<int32_t>(std::lround(exact[k] * kOne));
    sum += out[k];
    if (exact[k] > exact[largest]) largest = k;
  }
  out[largest] += kOne - sum;
}

TAxis MakeAxis(int from, int to) {
  TAxis a;
  a.Start.resize(static_cast<size_t>(to));
  const double scale = static_cast<double>(from) / to;
  if (from > to) {
    a.Count = std::min(from, static_cast<int>(std::ceil(scale)) + 1);
  } else if (from < to) {
    a.Count = std::min(from, 2);
  }
  a.Weights.assign(static_cast<size_t>(to) * a.Count, 0);
  std::vector<double> exact(static_cast<size_t>(a.Count));
  for (int i = 0; i < to; ++i) {
    std::fill(exact.begin(), exact.end(), 0.0);
    int first;
    if (from > to) {
      // Area average: the share of [i, i + 1) * scale each source pixel covers.
      const double lo = i * scale;
      const double hi = (i + 1) * scale;
      first = std::min(static_cast<int>(lo), from - a.Count);
      for (int k = 0; k < a.Count; ++k) {
        const int j = first + k;
        exact[k] = std::max(0.0, std::min<double>(hi, j + 1) - std::max<double>(lo, j)) / scale;
      }
    } else if (from < to) {
      // Bilinear between the two source centres around this centre.
      const double x = std::clamp((i + 0.5) * scale - 0.5, 0.0, from - 1.0);
      first = std::min(static_cast<int>(x), from - a.Count);
      for (int k = 0; k < a.Count; ++k) exact[k] = std::max(0.0, 1.0 - std::abs(x - (first + k)));
    } else {
      first = i;
      exact[0] = 1.0;
    }
    a.Start[i] = first;
    Quantise(exact, a.Weights.data() + static_cast<size_t>(i) * a.Count);
  }
  return a;
}

// One destination row of the vertical pass: the weighted sum of `count`
// source rows, byte by byte (each byte a colour channel). The loops run over
// whole rows of bytes, which GCC vectorises.
void BlendRows(const uint8_t* const* rows, const int32_t* weights, int count, size_t bytes,
               uint32_t* acc, uint8_t* out) {
  std::fill(acc, acc + bytes, uint32_t{kOne / 2});
  for (int k = 0; k < count; ++k) {
    const uint32_t w = static_cast<uint32_t>(weights[k]);
    if (w == 0) continue;
    const uint8_t* row = rows[k];
    for (size_t b = 0; b < bytes; ++b) acc[b] += w * row[b];
  }
  for (size_t b = 0; b < bytes; ++b) out[b] = static_cast<uint8_t>(acc[b] >> kBits);
}

// The horizontal pass over one row: each destination pixel's four channels
// from its source pixels.
void BlendColumns(const uint8_t* in, const TAxis& axis, int width, uint8_t* out) {
  const int count = axis.Count;
  for (int x = 0; x < width; ++x) {
    const uint8_t* p = in + static_cast<size_t>(axis.Start[x]) * 4;
    const int32_t* w = axis.Weights.data() + static_cast<size_t>(x) * count;
    uint32_t c[4] = {kOne / 2, kOne / 2, kOne / 2, kOne / 2};
    for (int k = 0; k < count; ++k)
      for (int ch = 0; ch < 4; ++ch) c[ch] += static_cast<uint32_t>(w[k]) * p[4 * k + ch];
    for (int ch = 0; ch < 4; ++ch) out[4 * x + ch] = static_cast<uint8_t>(c[ch] >> kBits);
  }
}

}  // namespace

void ResampleSmooth(const TBitmap& src, TBitmap& dst) {
  const int sw = src.Width(), sh = src.Height();
  const int dw = dst.Width(), dh = dst.Height();
  const TAxis columns = MakeAxis(sw, dw);
  const TAxis rows = MakeAxis(sh, dh);
  const size_t bytes = static_cast<size_t>(sw) * 4;
  std::vector<uint32_t> acc(bytes);
  std::vector<uint8_t> line(bytes);
  std::vector<const uint8_t*> pointers(static_cast<size_t>(rows.Count));
  for (int y = 0; y < dh; ++y) {
    for (int k = 0; k < rows.Count; ++k)
      pointers[k] = reinterpret_cast<const uint8_t*>(src.Row(rows.Start[y] + k));
    auto* out = reinterpret_cast<uint8_t*>(dst.Row(y));
    const int32_t* w = rows.Weights.data() + static_cast<size_t>(y) * rows.Count;
    const uint8_t* blended = pointers[0];
    if (rows.Count > 1 || w[0] != kOne) {
      BlendRows(pointers.data(), w, rows.Count, bytes, acc.data(), line.data());
      blended = line.data();
    }
    if (sw == dw)
      std::memcpy(out, blended, bytes);
    else
      BlendColumns(blended, columns, dw, out);
  }
}

TBitmap Oriented(TBitmap picture, int orientation) {
  if (orientation < 2 || orientation > 8) return picture;
  const int w = picture.Width(), h = picture.Height();
  const bool swap = SwapsSides(orientation);
  TBitmap out(swap ? h : w, swap ? w : h);
  for (int y = 0; y < out.Height(); ++y) {
    TPixel* row = out.Row(y);
    for (int x = 0; x < out.Width(); ++x) {
      // The stored pixel shown at (x, y).
      int sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x, sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y, sy = x;
          break;
        case 6:
          sx = y, sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y, sy = h - 1 - x;
          break;
        default:
          sx = w - 1 - y, sy = x;
          break;  // 8
      }
      row[x] = picture.At(sx, sy);
    }
  }
  return out;
}
