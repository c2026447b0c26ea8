// render: one frame of a transition between two pictures, written as PNG.
#include <cstdint>
#include <cstdio>

#include "app/tool/Commands.h"
#include "base/Random.h"
#include "effects/ComposeFrame.h"
#include "effects/StyleNames.h"

int RenderCommand(const TArgs& args) {
  constexpr std::string_view command = "render";
  TOptions options;
  std::string oldPath, newPath, outPath;
  // Style and progress start at -1 so that the check after parsing can tell that they were not
  // given. The step defaults to 4 and the seed to 1.
  int style = -1, progress = -1, step = 4, seed = 1;
  if (!ParseOptions(args, command, options) || !TakeText(options, command, "old", oldPath) ||
      !TakeText(options, command, "new", newPath) || !TakeText(options, command, "out", outPath) ||
      !TakeNumber(options, command, "style", 0, StyleCount, style) ||
      !TakeNumber(options, command, "progress", 0, 100, progress) ||
      !TakeNumber(options, command, "step", 1, 100, step) ||
      !TakeNumber(options, command, "seed", 0, INT32_MAX, seed) ||
      !NoOptionsLeft(options, command)) {
    return StatusBadArguments;
  }
  if (style < 0 || progress < 0) {
    ReportError(command, style < 0 ? "--style is missing" : "--progress is missing");
    return StatusBadArguments;
  }
  TBitmap oldBitmap, newBitmap, frame;
  // LoadPicturePair reports its own failure here.
  if (!LoadPicturePair(oldPath, newPath, command, oldBitmap, newBitmap)) return 1;
  TRandom random;
  // A fixed seed gives the same frame on every run for a given set of options.
  random.SetSeed(static_cast<uint32_t>(seed));
  ComposeFrame(frame, oldBitmap, newBitmap, progress, style, step, random);
  return SavePng(outPath, frame, command) ? 0 : 1;
}
