#include "raster/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// On ELF targets GCC also builds the row loops for AVX2 (sixteen lanes) and
// picks the version at load time; elsewhere (mingw) the SSE2 one serves.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && !defined(__clang__)
#define VS_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VS_ROW_LOOP
#endif

namespace {

// Weights are fixed-point with 8 fraction bits and each destination pixel's
// weights add up to exactly 1, so every sum of weight x channel fits 16 bits:
// the loops below work on 16-bit lanes, eight to an SSE2 register, which
// GCC vectorises at -O3 without any target flags.
constexpr int kBits = 8;
constexpr uint16_t kOne = 1 << kBits;
constexpr uint16_t kHalf = kOne / 2;

// How one axis maps: destination index i takes source indices Start[i] ..
// Start[i] + Count - 1 with Weights[i * Count + k]. Every destination index
// has the same Count (unused weights are 0), which keeps the inner loops
// free of branches.
struct TAxis {
  int Count = 1;
  std::vector<int> Start;
  std::vector<uint16_t> Weights;
};

// Exact fractions made fixed-point; the rounding error goes to the largest
// weight so that a flat area stays exactly flat.
void Quantise(const std::vector<double>& exact, uint16_t* out) {
  int sum = 0;
  size_t largest = 0;
  for (size_t k = 0; k < exact.size(); ++k) {
    out[k] = static_cast<uint16_t>(std::lround(exact[k] * kOne));
    sum += out[k];
    if (exact[k] > exact[largest]) largest = k;
  }
  out[largest] = static_cast<uint16_t>(out[largest] + kOne - sum);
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
// source rows, byte by byte (each byte a colour channel), over whole rows.
VS_ROW_LOOP void BlendRows(const uint8_t* const* rows, const uint16_t* weights, int count,
                           size_t bytes, uint16_t* acc, uint8_t* out) {
  std::fill(acc, acc + bytes, kHalf);
  for (int k = 0; k < count; ++k) {
    const uint16_t w = weights[k];
    if (w == 0) continue;
    const uint8_t* row = rows[k];
    for (size_t b = 0; b < bytes; ++b) acc[b] = static_cast<uint16_t>(acc[b] + w * row[b]);
  }
  for (size_t b = 0; b < bytes; ++b) out[b] = static_cast<uint8_t>(acc[b] >> kBits);
}

// The horizontal pass, set up once: for each tap k, the weights spread to
// the four channels of every destination pixel.
struct TColumns {
  TAxis Axis;
  std::vector<uint16_t> Spread;  // Count rows of width * 4
};

TColumns MakeColumns(int from, int to) {
  TColumns c{MakeAxis(from, to), {}};
  const size_t bytes = static_cast<size_t>(to) * 4;
  c.Spread.resize(bytes * c.Axis.Count);
  for (int k = 0; k < c.Axis.Count; ++k)
    for (int x = 0; x < to; ++x)
      for (int ch = 0; ch < 4; ++ch)
        c.Spread[k * bytes + 4 * x + ch] =
            c.Axis.Weights[static_cast<size_t>(x) * c.Axis.Count + k];
  return c;
}

// The horizontal pass over one row: tap by tap, the source pixels each
// destination pixel takes are gathered into a row of their own, then added
// in with their weights over whole rows of bytes, as the vertical pass does.
VS_ROW_LOOP void BlendColumns(const TPixel* in, const TColumns& c, int width, TPixel* gathered,
                              uint16_t* acc, uint8_t* out) {
  const size_t bytes = static_cast<size_t>(width) * 4;
  std::fill(acc, acc + bytes, kHalf);
  for (int k = 0; k < c.Axis.Count; ++k) {
    for (int x = 0; x < width; ++x) gathered[x] = in[c.Axis.Start[x] + k];
    const auto* g = reinterpret_cast<const uint8_t*>(gathered);
    const uint16_t* w = c.Spread.data() + k * bytes;
    for (size_t b = 0; b < bytes; ++b) acc[b] = static_cast<uint16_t>(acc[b] + w[b] * g[b]);
  }
  for (size_t b = 0; b < bytes; ++b) out[b] = static_cast<uint8_t>(acc[b] >> kBits);
}

}  // namespace

struct TRowResampler::TState {
  TState(int srcWidth, int srcHeight, TBitmap& dst)
      : Dst(dst),
        SrcWidth(srcWidth),
        Columns(MakeColumns(srcWidth, dst.Width())),
        Rows(MakeAxis(srcHeight, dst.Height())),
        Bytes(static_cast<size_t>(srcWidth) * 4),
        Acc(std::max(Bytes, static_cast<size_t>(dst.Width()) * 4)),
        Line(static_cast<size_t>(srcWidth)),
        Gathered(static_cast<size_t>(dst.Width())),
        Received(static_cast<size_t>(Rows.Count)),
        Pointers(static_cast<size_t>(Rows.Count)) {}

  // Writes destination row Y from the source rows it takes, all received.
  void Emit() {
    const int count = Rows.Count;
    const int start = Rows.Start[Y];
    for (int k = 0; k < count; ++k)
      Pointers[k] = reinterpret_cast<const uint8_t*>(Received[(start + k) % count]);
    const uint16_t* w = Rows.Weights.data() + static_cast<size_t>(Y) * count;
    const TPixel* blended = Received[start % count];
    if (count > 1 || w[0] != kOne) {
      BlendRows(Pointers.data(), w, count, Bytes, Acc.data(),
                reinterpret_cast<uint8_t*>(Line.data()));
      blended = Line.data();
    }
    auto* out = reinterpret_cast<uint8_t*>(Dst.Row(Y));
    if (SrcWidth == Dst.Width())
      std::memcpy(out, blended, Bytes);
    else
      BlendColumns(blended, Columns, Dst.Width(), Gathered.data(), Acc.data(), out);
    ++Y;
  }

  TBitmap& Dst;
  int SrcWidth;
  TColumns Columns;
  TAxis Rows;
  size_t Bytes;
  std::vector<uint16_t> Acc;
  std::vector<TPixel> Line;
  std::vector<TPixel> Gathered;
  // The last Rows.Count source rows, row j at j % Rows.Count, and room for
  // them when the caller has none.
  std::vector<const TPixel*> Received;
  std::vector<TPixel> Room;
  std::vector<const uint8_t*> Pointers;
  int Next = 0;  // source rows received
  int Y = 0;     // destination rows written
};

TRowResampler::TRowResampler(int srcWidth, int srcHeight, TBitmap& dst)
    : F(std::make_unique<TState>(srcWidth, srcHeight, dst)) {}

TRowResampler::~TRowResampler() = default;

TPixel* TRowResampler::NextRow() {
  if (F->Room.empty()) F->Room.resize(static_cast<size_t>(F->Rows.Count) * F->SrcWidth);
  return F->Room.data() + static_cast<size_t>(F->Next % F->Rows.Count) * F->SrcWidth;
}

void TRowResampler::AddRow(const TPixel* row) {
  F->Received[F->Next % F->Rows.Count] = row;
  ++F->Next;
  // Destination rows come in order and their first source rows never go
  // back, so the ones completed now still find all their rows received.
  while (F->Y < F->Dst.Height() && F->Rows.Start[F->Y] + F->Rows.Count <= F->Next) F->Emit();
}

void ResampleSmooth(const TBitmap& src, TBitmap& dst) {
  TRowResampler resampler(src.Width(), src.Height(), dst);
  for (int y = 0; y < src.Height(); ++y) resampler.AddRow(src.Row(y));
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
