#include "raster/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// SSE2 comes with every x86-64 processor; the AVX2 loops are compiled for
// that instruction set alone and chosen only where the processor has it.
// Not on Windows: GCC there cannot align the stack for spilled 32-byte
// registers (GCC bug 54412).
#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
#define VS_X86_LOOPS 1
#else
#define VS_X86_LOOPS 0
#endif
#if VS_X86_LOOPS && !defined(_WIN32)
#define VS_AVX2_LOOPS 1
#define VS_AVX2 __attribute__((target("avx2")))
#else
#define VS_AVX2_LOOPS 0
#endif

namespace {

// Weights are fractions of 2^16: each destination pixel's add up to 1 (a
// lone weight of 1 is kept as 1 - 2^-16). Between the two passes a channel
// is a 16-bit value with 8 fraction bits, and every product is the high half
// of a 16 x 16-bit multiply, which SSE2 does on eight lanes and AVX2 on
// sixteen: x << 8 times a weight in the first pass, the first pass's value
// times a weight in the second. Each product drops less than 1/256 of a
// level, which the final rounding puts back on average (half a step per
// product), so a channel ends within a few hundredths of a level of the
// exact filter rounded to the nearest level.
constexpr int64_t kOne = 1 << 16;
constexpr int kFraction = 8;
constexpr int kMaxWeight = 0xFFFF;

inline uint16_t MulHigh(uint32_t a, uint32_t b) {
  return static_cast<uint16_t>((a * b) >> 16);
}

// What is added before the fraction is dropped at the end: a half for the
// rounding, and half a step for each product, capped so that a zero channel
// stays zero.
uint16_t Rounding(int products) {
  return static_cast<uint16_t>((1 << (kFraction - 1)) + std::min(products / 2, 127));
}

// How one axis maps: destination index i takes source indices Start[i] ..
// Start[i] + Count - 1 with Weights[i * Count + k]. Every destination index
// has the same Count (unused weights are 0).
struct TAxis {
  int Count = 1;
  std::vector<int> Start;
  std::vector<uint16_t> Weights;
};

// Exact fractions made fixed-point; the rounding error goes to the largest
// weight so that a flat area stays flat.
void Quantise(const std::vector<double>& exact, std::vector<int64_t>& scratch, uint16_t* out) {
  int64_t sum = 0;
  size_t largest = 0;
  for (size_t k = 0; k < exact.size(); ++k) {
    scratch[k] = std::llround(exact[k] * kOne);
    sum += scratch[k];
    if (exact[k] > exact[largest]) largest = k;
  }
  scratch[largest] += kOne - sum;
  for (size_t k = 0; k < exact.size(); ++k)
    out[k] = static_cast<uint16_t>(std::clamp<int64_t>(scratch[k], 0, kMaxWeight));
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
  std::vector<int64_t> scratch(exact.size());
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
    Quantise(exact, scratch, a.Weights.data() + static_cast<size_t>(i) * a.Count);
  }
  return a;
}

// The vertical pass over whole rows of bytes (each byte a channel): the sum
// of N source rows' x << 8 times their weights, added to `out` or written
// to it, from byte `from` on.
template <int N, bool Add>
struct TRowsPortable {
  static void Run(const uint8_t* const* rows, const uint16_t* weights, size_t from, size_t bytes,
                  uint16_t* out) {
    for (size_t b = from; b < bytes; ++b) {
      uint16_t sum = Add ? out[b] : 0;
      for (int k = 0; k < N; ++k)
        sum = static_cast<uint16_t>(sum +
                                    MulHigh(static_cast<uint16_t>(rows[k][b] << 8), weights[k]));
      out[b] = sum;
    }
  }
  static void Run(const uint8_t* const* rows, const uint16_t* weights, size_t bytes,
                  uint16_t* out) {
    Run(rows, weights, 0, bytes, out);
  }
};

// Any number of rows, up to four at a time with `TRows`.
template <template <int, bool> class TRows, bool Add>
[[gnu::always_inline]] inline void AddSomeRows(const uint8_t* const* rows, const uint16_t* weights,
                                               int count, size_t bytes, uint16_t* out) {
  switch (count) {
    case 1:
      return TRows<1, Add>::Run(rows, weights, bytes, out);
    case 2:
      return TRows<2, Add>::Run(rows, weights, bytes, out);
    case 3:
      return TRows<3, Add>::Run(rows, weights, bytes, out);
    default:
      return TRows<4, Add>::Run(rows, weights, bytes, out);
  }
}

template <template <int, bool> class TRows>
[[gnu::always_inline]] inline void Vertical(const uint8_t* const* rows, const uint16_t* weights,
                                            int count, size_t bytes, uint16_t* out) {
  int k = std::min(count, 4);
  AddSomeRows<TRows, false>(rows, weights, k, bytes, out);
  for (; k < count; k += 4)
    AddSomeRows<TRows, true>(rows + k, weights + k, std::min(count - k, 4), bytes, out);
}

void VerticalPortable(const uint8_t* const* rows, const uint16_t* weights, int count, size_t bytes,
                      uint16_t* out) {
  Vertical<TRowsPortable>(rows, weights, count, bytes, out);
}

// The horizontal pass, set up once: for each destination pixel, its first
// source pixel and its weights in groups of four taps. The vector loops
// spread each weight over the four channels as they go: a table spread in
// advance is four times the size and, at 50 KB for a 1620-pixel row, no
// longer stays in the first-level cache, which made the pass half as slow
// again.
// The tables run on to a whole block of the vector loops (source pixel 0
// with weight 0), so that a last, partial block needs no loop of its own.
constexpr int kBlock = 8;

struct THorizontal {
  int Width = 0;
  int Count = 1;  // taps
  int Groups = 1;
  std::vector<int> Start;
  std::vector<uint16_t> Weights;  // Width (made whole blocks) x Groups x 4
};

THorizontal MakeHorizontal(int from, int to) {
  const TAxis axis = MakeAxis(from, to);
  THorizontal h;
  h.Width = to;
  h.Count = axis.Count;
  h.Groups = (axis.Count + 3) / 4;
  h.Start = axis.Start;
  const size_t padded = (static_cast<size_t>(to) + kBlock - 1) / kBlock * kBlock;
  h.Start.resize(padded, 0);
  const size_t taps = static_cast<size_t>(h.Groups) * 4;
  h.Weights.assign(padded * taps, 0);
  for (size_t x = 0; x < static_cast<size_t>(to); ++x)
    for (size_t k = 0; k < static_cast<size_t>(axis.Count); ++k)
      h.Weights[x * taps + k] = axis.Weights[x * axis.Count + k];
  return h;
}

// One destination pixel of the horizontal pass, channel by channel, with the
// same products and sums as the vector loops.
void HorizontalPixel(const THorizontal& h, const uint16_t* wide, uint16_t round, int x,
                     uint8_t* out) {
  const uint16_t* v = wide + 4 * static_cast<size_t>(h.Start[x]);
  const uint16_t* w = h.Weights.data() + static_cast<size_t>(x) * h.Groups * 4;
  uint16_t sum[4] = {};
  for (int k = 0; k < h.Count; ++k) {
    const uint16_t weight = w[k];
    for (int c = 0; c < 4; ++c)
      sum[c] = static_cast<uint16_t>(sum[c] + MulHigh(v[4 * k + c], weight));
  }
  for (int c = 0; c < 4; ++c)
    out[4 * x + c] = static_cast<uint8_t>(std::min<uint32_t>(sum[c] + round, 0xFFFF) >> kFraction);
}

void HorizontalPortable(const THorizontal& h, const uint16_t* wide, uint16_t round, uint8_t* out) {
  for (int x = 0; x < h.Width; ++x) HorizontalPixel(h, wide, round, x, out);
}

#if VS_X86_LOOPS

// The vertical pass with SSE2: unpacking a byte above a zero byte gives
// x << 8 in one step.
template <int N, bool Add>
struct TRowsSse2 {
  static void Run(const uint8_t* const* rows, const uint16_t* weights, size_t bytes,
                  uint16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    __m128i w[N];
    for (int k = 0; k < N; ++k) w[k] = _mm_set1_epi16(static_cast<short>(weights[k]));
    size_t b = 0;
    for (; b + 16 <= bytes; b += 16) {
      auto* o = reinterpret_cast<__m128i*>(out + b);
      __m128i lo = Add ? _mm_loadu_si128(o) : zero;
      __m128i hi = Add ? _mm_loadu_si128(o + 1) : zero;
      for (int k = 0; k < N; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + b));
        lo = _mm_add_epi16(lo, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, x), w[k]));
        hi = _mm_add_epi16(hi, _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, x), w[k]));
      }
      _mm_storeu_si128(o, lo);
      _mm_storeu_si128(o + 1, hi);
    }
    TRowsPortable<N, Add>::Run(rows, weights, b, bytes, out);
  }
};

void VerticalSse2(const uint8_t* const* rows, const uint16_t* weights, int count, size_t bytes,
                  uint16_t* out) {
  Vertical<TRowsSse2>(rows, weights, count, bytes, out);
}

// Four source pixels (16 lanes) from `v` times the four weights at `w`,
// each spread over a pixel's channels, over the groups of taps: two halves
// with SSE2.
template <bool OneGroup>
inline __m128i Taps128(const uint16_t* v, const uint16_t* w, int groups) {
  auto product = [&](int g) {
    const __m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + 4 * g));
    const __m128i doubled = _mm_unpacklo_epi16(pairs, pairs);  // w0 w0 w1 w1 w2 w2 w3 w3
    const auto* at = reinterpret_cast<const __m128i*>(v + 16 * g);
    return _mm_add_epi16(
        _mm_mulhi_epu16(_mm_loadu_si128(at), _mm_unpacklo_epi32(doubled, doubled)),
        _mm_mulhi_epu16(_mm_loadu_si128(at + 1), _mm_unpackhi_epi32(doubled, doubled)));
  };
  __m128i sum = product(0);
  if (!OneGroup)
    for (int g = 1; g < groups; ++g) sum = _mm_add_epi16(sum, product(g));
  return sum;
}

// Destination pixels four at a time: each pixel's taps (two source pixels a
// lane half) are summed across the halves, then rounded and packed to bytes.
template <bool OneGroup>
void HorizontalSse2Loop(const THorizontal& h, const uint16_t* wide, uint16_t round, uint8_t* out) {
  const __m128i rounding = _mm_set1_epi16(static_cast<short>(round));
  const size_t stride = static_cast<size_t>(h.Groups) * 4;
  for (int x = 0; x < h.Width; x += 4) {
    __m128i p[4];
    for (int i = 0; i < 4; ++i)
      p[i] = Taps128<OneGroup>(wide + 4 * static_cast<size_t>(h.Start[x + i]),
                               h.Weights.data() + (x + i) * stride, h.Groups);
    __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi64(p[0], p[1]), _mm_unpackhi_epi64(p[0], p[1]));
    __m128i s23 = _mm_add_epi16(_mm_unpacklo_epi64(p[2], p[3]), _mm_unpackhi_epi64(p[2], p[3]));
    s01 = _mm_srli_epi16(_mm_adds_epu16(s01, rounding), kFraction);
    s23 = _mm_srli_epi16(_mm_adds_epu16(s23, rounding), kFraction);
    const __m128i packed = _mm_packus_epi16(s01, s23);
    if (x + 4 <= h.Width) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), packed);
    } else {
      alignas(16) uint8_t last[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(last), packed);
      std::memcpy(out + 4 * x, last, 4 * static_cast<size_t>(h.Width - x));
    }
  }
}

void HorizontalSse2(const THorizontal& h, const uint16_t* wide, uint16_t round, uint8_t* out) {
  if (h.Groups == 1)
    HorizontalSse2Loop<true>(h, wide, round, out);
  else
    HorizontalSse2Loop<false>(h, wide, round, out);
}

#endif  // VS_X86_LOOPS

#if VS_AVX2_LOOPS

// The same with AVX2, whose unpacking works within lane halves: the sums
// hold bytes [0-7 | 16-23] and [8-15 | 24-31] and are put in order when
// stored.
template <int N, bool Add>
struct TRowsAvx2 {
  VS_AVX2 static void Run(const uint8_t* const* rows, const uint16_t* weights, size_t bytes,
                          uint16_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i w[N];
    for (int k = 0; k < N; ++k) w[k] = _mm256_set1_epi16(static_cast<short>(weights[k]));
    size_t b = 0;
    for (; b + 32 <= bytes; b += 32) {
      auto* o = reinterpret_cast<__m256i*>(out + b);
      __m256i lo = zero, hi = zero;
      if (Add) {
        const __m256i first = _mm256_loadu_si256(o), second = _mm256_loadu_si256(o + 1);
        lo = _mm256_permute2x128_si256(first, second, 0x20);
        hi = _mm256_permute2x128_si256(first, second, 0x31);
      }
      for (int k = 0; k < N; ++k) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + b));
        lo = _mm256_add_epi16(lo, _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, x), w[k]));
        hi = _mm256_add_epi16(hi, _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, x), w[k]));
      }
      _mm256_storeu_si256(o, _mm256_permute2x128_si256(lo, hi, 0x20));
      _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    TRowsPortable<N, Add>::Run(rows, weights, b, bytes, out);
  }
};

VS_AVX2 void VerticalAvx2(const uint8_t* const* rows, const uint16_t* weights, int count,
                          size_t bytes, uint16_t* out) {
  Vertical<TRowsAvx2>(rows, weights, count, bytes, out);
}

// Four source pixels from `v` times the four weights at `w`, each spread
// over a pixel's channels by one byte shuffle.
VS_AVX2 inline __m256i Product256(const uint16_t* v, const uint16_t* w) {
  int64_t four;
  std::memcpy(&four, w, sizeof four);
  const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3,  //
                                          4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7);
  return _mm256_mulhi_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v)),
                            _mm256_shuffle_epi8(_mm256_set1_epi64x(four), spread));
}

// The same over the groups of taps.
template <bool OneGroup>
VS_AVX2 inline __m256i Taps256(const uint16_t* v, const uint16_t* w, int groups) {
  __m256i sum = Product256(v, w);
  if (!OneGroup)
    for (int g = 1; g < groups; ++g) sum = _mm256_add_epi16(sum, Product256(v + 16 * g, w + 4 * g));
  return sum;
}

// Four destination pixels' products (four source pixels each) summed per
// pixel: [S0 S1 | S2 S3].
VS_AVX2 inline __m256i SumFour(const __m256i* p) {
  const __m256i a01 =
      _mm256_add_epi16(_mm256_unpacklo_epi64(p[0], p[1]), _mm256_unpackhi_epi64(p[0], p[1]));
  const __m256i a23 =
      _mm256_add_epi16(_mm256_unpacklo_epi64(p[2], p[3]), _mm256_unpackhi_epi64(p[2], p[3]));
  return _mm256_add_epi16(_mm256_permute2x128_si256(a01, a23, 0x20),
                          _mm256_permute2x128_si256(a01, a23, 0x31));
}

// Destination pixels eight at a time, each pixel's four source pixels one
// 32-byte load.
template <bool OneGroup>
VS_AVX2 void HorizontalAvx2Loop(const THorizontal& h, const uint16_t* wide, uint16_t round,
                                uint8_t* out) {
  const __m256i rounding = _mm256_set1_epi16(static_cast<short>(round));
  const size_t stride = static_cast<size_t>(h.Groups) * 4;
  for (int x = 0; x < h.Width; x += kBlock) {
    __m256i sums[2];
    for (int q = 0; q < 2; ++q) {
      __m256i p[4];
      for (int i = 0; i < 4; ++i) {
        const int at = x + 4 * q + i;
        p[i] = Taps256<OneGroup>(wide + 4 * static_cast<size_t>(h.Start[at]),
                                 h.Weights.data() + at * stride, h.Groups);
      }
      sums[q] = _mm256_srli_epi16(_mm256_adds_epu16(SumFour(p), rounding), kFraction);
    }
    // Packing works within lane halves: [0 1 4 5 | 2 3 6 7] back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(sums[0], sums[1]), 0xD8);
    if (x + kBlock <= h.Width) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), packed);
    } else {
      alignas(32) uint8_t last[32];
      _mm256_store_si256(reinterpret_cast<__m256i*>(last), packed);
      std::memcpy(out + 4 * x, last, 4 * static_cast<size_t>(h.Width - x));
    }
  }
}

VS_AVX2 void HorizontalAvx2(const THorizontal& h, const uint16_t* wide, uint16_t round,
                            uint8_t* out) {
  if (h.Groups == 1)
    HorizontalAvx2Loop<true>(h, wide, round, out);
  else
    HorizontalAvx2Loop<false>(h, wide, round, out);
}

#endif  // VS_AVX2_LOOPS

using TVerticalLoop = void (*)(const uint8_t* const*, const uint16_t*, int, size_t, uint16_t*);
using THorizontalLoop = void (*)(const THorizontal&, const uint16_t*, uint16_t, uint8_t*);

struct TLoops {
  TVerticalLoop Vertical;
  THorizontalLoop Horizontal;
};

TLoops LoopsFor(TSimd simd) {
  if (!SimdSupported(simd)) simd = TSimd::siPortable;
  switch (simd) {
#if VS_AVX2_LOOPS
    case TSimd::siAvx2:
      return {VerticalAvx2, HorizontalAvx2};
#endif
#if VS_X86_LOOPS
    case TSimd::siSse2:
      return {VerticalSse2, HorizontalSse2};
#endif
    default:
      return {VerticalPortable, HorizontalPortable};
  }
}

}  // namespace

bool SimdSupported(TSimd simd) {
  switch (simd) {
    case TSimd::siPortable:
      return true;
#if VS_X86_LOOPS
    case TSimd::siSse2:
      return true;
#endif
#if VS_AVX2_LOOPS
    case TSimd::siAvx2:
      return __builtin_cpu_supports("avx2");
#endif
    default:
      return false;
  }
}

TSimd BestSimd() {
  for (TSimd simd : {TSimd::siAvx2, TSimd::siSse2})
    if (SimdSupported(simd)) return simd;
  return TSimd::siPortable;
}

struct TRowResampler::TState {
  TState(int srcWidth, int srcHeight, TBitmap& dst, int firstRow, TSimd simd)
      : Dst(dst),
        SrcWidth(srcWidth),
        SameWidth(srcWidth == dst.Width()),
        SameHeight(srcHeight == dst.Height()),
        Loops(LoopsFor(simd)),
        Columns(MakeHorizontal(srcWidth, dst.Width())),
        Rows(MakeAxis(srcHeight, dst.Height())),
        Bytes(static_cast<size_t>(srcWidth) * 4),
        // Room past the row for the last pixel's unused taps, which the
        // vector loops read (with weight 0).
        Wide(Bytes + 12, 0),
        Received(static_cast<size_t>(Rows.Count)),
        Taps(static_cast<size_t>(Rows.Count)),
        TapWeights(static_cast<size_t>(Rows.Count)),
        First(firstRow < dst.Height() ? Rows.Start[firstRow] : srcHeight),
        Next(First),
        Y(firstRow),
        End(dst.Height()) {}

  // Writes destination row Y from the source rows it takes, all received.
  void Emit() {
    auto* out = reinterpret_cast<uint8_t*>(Dst.Row(Y));
    const int start = Rows.Start[Y];
    if (SameHeight) {
      const auto* row = reinterpret_cast<const uint8_t*>(Received[start % Rows.Count]);
      if (SameWidth) {
        std::memcpy(out, row, Bytes);
      } else {
        for (size_t b = 0; b < Bytes; ++b) Wide[b] = static_cast<uint16_t>(row[b] << kFraction);
        Loops.Horizontal(Columns, Wide.data(), Rounding(Columns.Count), out);
      }
    } else {
      // Only the rows with a weight are added.
      int taps = 0;
      for (int k = 0; k < Rows.Count; ++k) {
        const uint16_t w = Rows.Weights[static_cast<size_t>(Y) * Rows.Count + k];
        if (w == 0) continue;
        Taps[taps] = reinterpret_cast<const uint8_t*>(Received[(start + k) % Rows.Count]);
        TapWeights[taps++] = w;
      }
      Loops.Vertical(Taps.data(), TapWeights.data(), taps, Bytes, Wide.data());
      if (SameWidth) {
        const uint16_t round = Rounding(taps);
        for (size_t b = 0; b < Bytes; ++b)
          out[b] = static_cast<uint8_t>(std::min<uint32_t>(Wide[b] + round, 0xFFFF) >> kFraction);
      } else {
        Loops.Horizontal(Columns, Wide.data(), Rounding(taps + Columns.Count), out);
      }
    }
    ++Y;
  }

  TBitmap& Dst;
  int SrcWidth;
  bool SameWidth;
  bool SameHeight;
  TLoops Loops;
  THorizontal Columns;
  TAxis Rows;
  size_t Bytes;
  std::vector<uint16_t> Wide;  // one row after the vertical pass
  // The last Rows.Count source rows, row j at j % Rows.Count, and room for
  // them when the caller has none.
  std::vector<const TPixel*> Received;
  std::vector<TPixel> Room;
  std::vector<const uint8_t*> Taps;
  std::vector<uint16_t> TapWeights;
  int First;  // the first source row taken
  int Next;   // source rows received, counted from the top
  int Y;      // the next destination row to write
  int End;    // the first destination row not to write
};

TRowResampler::TRowResampler(int srcWidth, int srcHeight, TBitmap& dst, TSimd simd)
    : F(std::make_unique<TState>(srcWidth, srcHeight, dst, 0, simd)) {}

TRowResampler::TRowResampler(int srcWidth, int srcHeight, TBitmap& dst, int firstRow, TSimd simd)
    : F(std::make_unique<TState>(srcWidth, srcHeight, dst, std::clamp(firstRow, 0, dst.Height()),
                                 simd)) {}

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
  while (F->Y < F->End && F->Rows.Start[F->Y] + F->Rows.Count <= F->Next) F->Emit();
}

int TRowResampler::FirstSourceRow() const {
  return F->First;
}

int TRowResampler::FirstSourceRowOf(int row) const {
  return F->Rows.Start[row];
}

void TRowResampler::SetEndRow(int endRow) {
  F->End = std::clamp(endRow, F->Y, F->Dst.Height());
}

bool TRowResampler::Finished() const {
  return F->Y >= F->End;
}

void ResampleSmooth(const TBitmap& src, TBitmap& dst, TSimd simd) {
  TRowResampler resampler(src.Width(), src.Height(), dst, simd);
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
