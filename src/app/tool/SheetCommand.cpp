// sheet: the frames of styles 1..127 at one progress, scaled down, 16 to a row
// in style order, so that a person can check every style at a glance.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/tool/Commands.h"
#include "base/Arith.h"
#include "base/Random.h"
#include "effects/ComposeFrame.h"
#include "effects/StyleNames.h"

namespace {

constexpr int PerRow = 16;
constexpr int MaxThumbWidth = 200;
constexpr int Gap = 4;
// The sheet is first filled with this colour, so the gaps and any unused cells keep it.
constexpr TPixel GapColour = 0x404040;

// Averages the source pixels that fall on each target pixel, so that thin
// strips show as a shade instead of vanishing or aliasing.
void ShrinkInto(TBitmap& sheet, int left, int top, int width, int height, const TBitmap& frame) {
  // Four counters per target pixel hold the red, green and blue sums and a pixel count.
  std::vector<uint64_t> sums(static_cast<size_t>(width) * height * 4, 0);
  for (int y = 0; y < frame.Height(); ++y) {
    // Each source row and column maps to floor(index * target / source). With a frame width of 800
    // and a width of 200, x from 0 to 3 all fall on tx 0. The 64-bit product keeps large sides
    // from overflowing.
    const int ty = static_cast<int>(int64_t{y} * height / frame.Height());
    const TPixel* row = frame.Row(y);
    for (int x = 0; x < frame.Width(); ++x) {
      const int tx = static_cast<int>(int64_t{x} * width / frame.Width());
      uint64_t* s = &sums[(static_cast<size_t>(ty) * width + tx) * 4];
      s[0] += (row[x] >> 16) & 0xFF;
      s[1] += (row[x] >> 8) & 0xFF;
      s[2] += row[x] & 0xFF;
      s[3] += 1;
    }
  }
  for (int ty = 0; ty < height; ++ty) {
    for (int tx = 0; tx < width; ++tx) {
      const uint64_t* s = &sums[(static_cast<size_t>(ty) * width + tx) * 4];
      // A target pixel that no source pixel reached is left as it was.
      if (s[3] == 0) continue;
      sheet.At(left + tx, top + ty) =
          static_cast<TPixel>(((s[0] / s[3]) << 16) | ((s[1] / s[3]) << 8) | (s[2] / s[3]));
    }
  }
}

}  // namespace

int SheetCommand(const TArgs& args) {
  constexpr std::string_view command = "sheet";
  TOptions options;
  std::string oldPath, newPath, outPath;
  int progress = -1, step = 4, seed = 1;
  if (!ParseOptions(args, command, options) || !TakeText(options, command, "old", oldPath) ||
      !TakeText(options, command, "new", newPath) || !TakeText(options, command, "out", outPath) ||
      !TakeNumber(options, command, "progress", 0, 100, progress) ||
      !TakeNumber(options, command, "step", 1, 100, step) ||
      !TakeNumber(options, command, "seed", 0, INT32_MAX, seed) ||
      !NoOptionsLeft(options, command)) {
    return StatusBadArguments;
  }
  if (progress < 0) {
    ReportError(command, "--progress is missing");
    return StatusBadArguments;
  }
  TBitmap oldBitmap, newBitmap, frame;
  if (!LoadPicturePair(oldPath, newPath, command, oldBitmap, newBitmap)) return 1;
  // This check keeps an empty picture from reaching the divisions by its width below.
  if (newBitmap.IsEmpty()) {
    ReportError(command, "the pictures are empty");
    return 1;
  }
  // The width is capped at 200 and the height keeps the aspect ratio: 1024x768 gives 200x150. The
  // height is at least 1.
  const int thumbW = std::min(newBitmap.Width(), MaxThumbWidth);
  const int thumbH = std::max(1, MulDiv(newBitmap.Height(), thumbW, newBitmap.Width()));
  // This is the ceiling of StyleCount / 16: 17 styles would need 2 rows.
  const int rows = (StyleCount + PerRow - 1) / PerRow;
  // Each cell takes its thumbnail size plus one gap, with one extra gap at the left and top edges.
  // A 200-wide thumbnail gives 4 + 16 * 204 = 3268 pixels.
  TBitmap sheet(Gap + PerRow * (thumbW + Gap), Gap + rows * (thumbH + Gap), GapColour);
  TRandom random;
  // One generator is seeded once and passed to every style's frame in turn.
  random.SetSeed(static_cast<uint32_t>(seed));
  // Style 0, which render accepts, is left out of the sheet.
  for (int style = 1; style <= StyleCount; ++style) {
    ComposeFrame(frame, oldBitmap, newBitmap, progress, style, step, random);
    // Cells fill row by row, so style 17 lands in column 0 of row 1.
    const int column = (style - 1) % PerRow;
    const int row = (style - 1) / PerRow;
    ShrinkInto(sheet, Gap + column * (thumbW + Gap), Gap + row * (thumbH + Gap), thumbW, thumbH,
               frame);
  }
  return SavePng(outPath, sheet, command) ? 0 : 1;
}
