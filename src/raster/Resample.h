// Filtered scaling and the eight EXIF orientations of a picture.
#pragma once

#include <memory>

#include "raster/Bitmap.h"

// The instruction sets the filter has loops for. Every one gives exactly the
// same pixels; by default the fastest one the processor runs is used, and
// one it lacks falls back to the portable loops.
enum class TSimd { siPortable, siSse2, siAvx2 };

// True when this build has loops for `simd` and the processor runs them.
[[nodiscard]] bool SimdSupported(TSimd simd);
[[nodiscard]] TSimd BestSimd();

// Scales `src` to the size of `dst`, each axis on its own: averaging the
// area a destination pixel covers when the axis shrinks, bilinear between
// the two nearest pixel centres when it grows, a plain copy when it keeps
// its length. Each channel is within half a level (plus at most 1/32) of
// the exact filter. Neither bitmap may be empty.
void ResampleSmooth(const TBitmap& src, TBitmap& dst, TSimd simd = BestSimd());

// The same filter fed one source row at a time, top to bottom: each
// destination row is written as soon as the source rows it takes have come,
// so a decoder can scale while it decodes without holding the source.
class TRowResampler {
 public:
  // Scales a srcWidth x srcHeight picture into `dst` (sized already; it
  // must outlive this object). Neither may be empty.
  TRowResampler(int srcWidth, int srcHeight, TBitmap& dst, TSimd simd = BestSimd());
  // The same for the destination rows from `firstRow` on alone, fed the
  // source rows from FirstSourceRow() on: bands of one picture scaled on
  // their own give exactly the pixels of one pass over it.
  TRowResampler(int srcWidth, int srcHeight, TBitmap& dst, int firstRow, TSimd simd = BestSimd());
  ~TRowResampler();
  TRowResampler(const TRowResampler&) = delete;
  TRowResampler& operator=(const TRowResampler&) = delete;

  // Room for the next source row, kept as long as the filter needs it.
  [[nodiscard]] TPixel* NextRow();
  // Takes the next source row: NextRow()'s room, or any row that stays
  // valid until the destination rows that need it are written.
  void AddRow(const TPixel* row);

  // The first source row this object takes.
  [[nodiscard]] int FirstSourceRow() const;
  // The first source row that destination row `row` takes.
  [[nodiscard]] int FirstSourceRowOf(int row) const;
  // Leaves the destination rows from `endRow` on unwritten (the band below
  // is scaled elsewhere).
  void SetEndRow(int endRow);
  // True once every destination row of the band is written.
  [[nodiscard]] bool Finished() const;

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

// The picture as it is to be shown for an EXIF orientation (1 as stored,
// 2 mirrored, 3 turned half way, 4 flipped, 5 transposed, 6 turned a
// quarter clockwise, 7 transverse, 8 turned a quarter anticlockwise); any
// other value leaves it as it is. Orientations 5 to 8 swap width and height.
[[nodiscard]] TBitmap Oriented(TBitmap picture, int orientation);

// True for the orientations that swap width and height.
[[nodiscard]] constexpr bool SwapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}
