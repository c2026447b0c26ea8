#include "effects/PrimitivesPixels.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// floor(v * share / 100) for a byte v and a share of 1..99 is the high half of
// v * ceil(share * 2^16 / 100): the rounding error stays below 255 / 2^16, less
// than the 0.01 between a fraction of v * share / 100 and the next integer.
// One multiply-high per 16-bit lane, which GCC vectorises at -O3.
uint16_t ShareFactor(int share) {
  return static_cast<uint16_t>((share * 65536 + 99) / 100);
}

// One byte of a blend: both operands of each product are 16-bit values, so
// that its high half maps onto one vector multiply-high instruction.
inline uint8_t BlendByte(uint16_t old, uint16_t add, uint16_t keep, uint16_t take) {
  const uint16_t kept = static_cast<uint16_t>((uint32_t{old} * keep) >> 16);
  const uint16_t taken = static_cast<uint16_t>((uint32_t{add} * take) >> 16);
  return static_cast<uint8_t>(kept + taken);
}

// Plain byte loops, in place or from a third picture. The unused top byte of
// each pixel goes through the same rule and stays 0 when both are 0. Kept out
// of line: inlined, GCC 12 widens the products to 32 bits instead.
[[gnu::noinline]] void BlendBytes(uint8_t* __restrict target, const uint8_t* __restrict source,
                                  size_t count, uint16_t keep, uint16_t take) {
  for (size_t i = 0; i < count; ++i) target[i] = BlendByte(target[i], source[i], keep, take);
}
[[gnu::noinline]] void BlendBytesFrom(uint8_t* __restrict target, const uint8_t* __restrict from,
                                      const uint8_t* __restrict source, size_t count, uint16_t keep,
                                      uint16_t take) {
  for (size_t i = 0; i < count; ++i) target[i] = BlendByte(from[i], source[i], keep, take);
}

// Blends the `pixels` pixels of one run, from `from` (null: the target itself).
void BlendRun(TPixel* target, const TPixel* from, const TPixel* source, size_t pixels,
              uint16_t keep, uint16_t take) {
  auto* t = reinterpret_cast<uint8_t*>(target);
  const auto* s = reinterpret_cast<const uint8_t*>(source);
  const size_t bytes = pixels * sizeof(TPixel);
  if (from) {
    BlendBytesFrom(t, reinterpret_cast<const uint8_t*>(from), s, bytes, keep, take);
  } else {
    BlendBytes(t, s, bytes, keep, take);
  }
}

// Adding 1.5 * 2^52 rounds a double to the nearest integer with ties to even
// (the default rounding mode) and leaves that integer in the low bits of the
// mantissa, in a form the vectoriser accepts. Exact while |v| < 2^31.
constexpr double RoundingBias = 6755399441055744.0;

inline int RoundToInt(double v) {
  return static_cast<int>(std::bit_cast<int64_t>(v + RoundingBias));
}

// Tiles keep the rotated source reads within a few pages and cache lines.
constexpr int TileWidth = 128;
constexpr int TileHeight = 32;
// How many rows of a tile ahead the source lines are asked for.
constexpr int PrefetchRows = 4;

struct TInterval {
  int Left = 0;
  int Right = 0;
};

// The rotation of one picture, set up once per call: the per-column products
// are computed once, the per-row ones once per row, so that each sample costs
// two additions, two roundings and a lookup.
class TRotation {
 public:
  TRotation(const TBitmap& source, int pivotX, int pivotY, double angle);
  // Samples that fall outside the source keep the target's pixel, or take
  // the background's when it is given.
  void Apply(TBitmap& target, const TRect& area, const TBitmap* background) const;

 private:
  [[nodiscard]] TInterval RowInterval(double rowSin, double rowCos) const;
  void TurnRow(TPixel* row, const TPixel* back, int from, int count, double rowSin,
               double rowCos) const;
  // Asks for the source lines that row `y` of the target reads in columns
  // [from, to), a few rows before they are turned.
  void Prefetch(int from, int to, double rowSin, double rowCos) const;

  const TBitmap& FSource;
  int FWidth, FHeight, FPivotX, FPivotY;
  long double FSin, FCos;
  std::vector<double> FColCos, FColSin;
};

TRotation::TRotation(const TBitmap& source, int pivotX, int pivotY, double angle)
    : FSource(source),
      FWidth(source.Width()),
      FHeight(source.Height()),
      FPivotX(pivotX),
      FPivotY(pivotY),
      FColCos(source.Width()),
      FColSin(source.Width()) {
  FSin = std::sin(static_cast<long double>(angle));
  FCos = std::cos(static_cast<long double>(angle));
  for (int x = 0; x < FWidth; ++x) {
    const long double dx = x - pivotX;
    FColCos[x] = static_cast<double>(dx * FCos);
    FColSin[x] = static_cast<double>(dx * FSin);
  }
}

// The t = x - pivot with k * t in [a, b].
std::pair<double, double> Solve(double k, double a, double b) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (k > 0) return {a / k, b / k};
  if (k < 0) return {b / k, a / k};
  return a <= 0 && 0 <= b ? std::pair{-inf, inf} : std::pair{inf, -inf};
}

// The columns of a target row whose samples can fall inside the source, found
// from the two linear conditions and widened by a pixel at each end so that
// rounding never loses one; the exact test is made per sample.
TInterval TRotation::RowInterval(double rowSin, double rowCos) const {
  const auto [lo1, hi1] =
      Solve(double(FCos), rowSin - FPivotX - 0.5, rowSin + FWidth - FPivotX - 0.5);
  const auto [lo2, hi2] =
      Solve(double(FSin), -rowCos - FPivotY - 0.5, -rowCos + FHeight - FPivotY - 0.5);
  const double lo = std::max(lo1, lo2) + FPivotX;
  const double hi = std::min(hi1, hi2) + FPivotX;
  if (!(lo <= hi)) return {};
  const double left = std::clamp(std::floor(lo) - 1, 0.0, double(FWidth));
  const double right = std::clamp(std::ceil(hi) + 2, 0.0, double(FWidth));
  return {static_cast<int>(left), static_cast<int>(right)};
}

// Turns `count` samples of a target row from column `from` on; a sample
// outside the source takes `back`'s pixel (the row itself, or the
// background's). Every sample reads a valid pixel (the first one stands in
// outside the source) and the store is unconditional, which keeps the loop
// free of branches.
void TRotation::TurnRow(TPixel* row, const TPixel* back, int from, int count, double rowSin,
                        double rowCos) const {
  const TPixel* __restrict pixels = FSource.Data();
  const double* __restrict colCos = FColCos.data() + from;
  const double* __restrict colSin = FColSin.data() + from;
  for (int x = 0; x < count; ++x) {
    const int sx = FPivotX + RoundToInt(colCos[x] - rowSin);
    const int sy = FPivotY + RoundToInt(colSin[x] + rowCos);
    // Unsigned compares fold the two bounds of each axis into one test.
    const bool inside = (static_cast<unsigned>(sx) < static_cast<unsigned>(FWidth)) &
                        (static_cast<unsigned>(sy) < static_cast<unsigned>(FHeight));
    const TPixel sample = pixels[inside ? sy * FWidth + sx : 0];
    row[x] = inside ? sample : back[x];
  }
}

// A turned row crosses source rows every few columns, a walk the processor
// does not foresee: without this a frame whose source is not in the cache
// waits for memory at most samples. One line per 16 columns (64 bytes).
void TRotation::Prefetch(int from, int to, double rowSin, double rowCos) const {
  const TPixel* pixels = FSource.Data();
  for (int x = from; x < to; x += 16) {
    const int sx = FPivotX + RoundToInt(FColCos[x] - rowSin);
    const int sy = FPivotY + RoundToInt(FColSin[x] + rowCos);
    if (static_cast<unsigned>(sx) < static_cast<unsigned>(FWidth) &&
        static_cast<unsigned>(sy) < static_cast<unsigned>(FHeight))
      __builtin_prefetch(pixels + static_cast<ptrdiff_t>(sy) * FWidth + sx);
  }
}

// `area` lies inside the picture.
void TRotation::Apply(TBitmap& target, const TRect& area, const TBitmap* background) const {
  std::vector<double> rowSin(FHeight), rowCos(FHeight);
  std::vector<TInterval> rows(FHeight);
  for (int y = area.Top; y < area.Bottom; ++y) {
    const long double dy = y - FPivotY;
    rowSin[y] = static_cast<double>(dy * FSin);
    rowCos[y] = static_cast<double>(dy * FCos);
    const TInterval reach = RowInterval(rowSin[y], rowCos[y]);
    const int from = std::clamp(reach.Left, area.Left, area.Right);
    rows[y] = {from, std::clamp(reach.Right, from, area.Right)};
    // The background beside the samples, row by row while the rows stream.
    if (background) {
      const TPixel* back = background->Row(y);
      TPixel* row = target.Row(y);
      std::copy(back + area.Left, back + rows[y].Left, row + area.Left);
      std::copy(back + rows[y].Right, back + area.Right, row + rows[y].Right);
    }
  }
  for (int top = area.Top; top < area.Bottom; top += TileHeight) {
    const int bottom = std::min(top + TileHeight, area.Bottom);
    for (int left = area.Left; left < area.Right; left += TileWidth) {
      for (int y = top; y < bottom; ++y) {
        if (y + PrefetchRows < bottom) {
          const int ahead = y + PrefetchRows;
          Prefetch(std::max(left, rows[ahead].Left), std::min(left + TileWidth, rows[ahead].Right),
                   rowSin[ahead], rowCos[ahead]);
        }
        const int from = std::max(left, rows[y].Left);
        const int to = std::min(left + TileWidth, rows[y].Right);
        if (from >= to) continue;
        TPixel* row = target.Row(y);
        const TPixel* back = background ? background->Row(y) : row;
        TurnRow(row + from, back + from, from, to - from, rowSin[y], rowCos[y]);
      }
    }
  }
}

// Any picture and pivot: rounds in extended precision, one sample at a time.
void RotateExact(TBitmap& target, const TBitmap& source, int pivotX, int pivotY, double angle,
                 const TRect& area, const TBitmap* background) {
  const long double s = std::sin(static_cast<long double>(angle));
  const long double c = std::cos(static_cast<long double>(angle));
  const int width = source.Width();
  const int height = source.Height();
  for (int y = area.Top; y < area.Bottom; ++y) {
    const long double dy = static_cast<long double>(y) - pivotY;
    TPixel* row = target.Row(y);
    for (int x = area.Left; x < area.Right; ++x) {
      const long double dx = static_cast<long double>(x) - pivotX;
      const long long sx = pivotX + std::llrint(dx * c - dy * s);
      const long long sy = pivotY + std::llrint(dx * s + dy * c);
      if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
        row[x] = source.At(int(sx), int(sy));
      } else if (background) {
        row[x] = background->At(x, y);
      }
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

void BlendPictures(TBitmap& target, const TBitmap& source, int percent, const TRect& area,
                   const TBitmap* from) {
  percent = std::clamp(percent, 0, 100);
  TRect r = area.Intersected(target.Bounds()).Intersected(source.Bounds());
  if (from) r = r.Intersected(from->Bounds());
  if (r.IsEmpty() || (percent == 0 && !from)) return;
  const int width = r.Width();
  const uint16_t keep = ShareFactor(100 - percent);
  const uint16_t take = ShareFactor(percent);
  const auto fromRow = [&](int y) { return from ? from->Row(y) + r.Left : nullptr; };
  if (percent == 0 || percent == 100) {
    const TBitmap& whole = percent == 0 ? *from : source;
    for (int y = r.Top; y < r.Bottom; ++y)
      std::copy_n(whole.Row(y) + r.Left, width, target.Row(y) + r.Left);
  } else if (target.Width() == source.Width() && width == target.Width() &&
             (!from || from->Width() == width)) {
    // Rows are contiguous: one run over the whole area.
    BlendRun(target.Row(r.Top), fromRow(r.Top), source.Row(r.Top),
             static_cast<size_t>(width) * r.Height(), keep, take);
  } else {
    for (int y = r.Top; y < r.Bottom; ++y)
      BlendRun(target.Row(y) + r.Left, fromRow(y), source.Row(y) + r.Left,
               static_cast<size_t>(width), keep, take);
  }
}

void RotatePicture(TBitmap& target, const TBitmap& source, int pivotX, int pivotY, double angle,
                   const TRect& area, const TBitmap* background) {
  const int width = source.Width();
  const int height = source.Height();
  if (width <= 0 || height <= 0 || target.Width() != width || target.Height() != height) return;
  if (background && (background->Width() != width || background->Height() != height)) return;
  const TRect r = area.Intersected(target.Bounds());
  if (r.IsEmpty()) return;
  if (!FitsFastPath(width, height, pivotX, pivotY)) {
    RotateExact(target, source, pivotX, pivotY, angle, r, background);
    return;
  }
  TRotation(source, pivotX, pivotY, angle).Apply(target, r, background);
}
