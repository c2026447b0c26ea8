// Small helpers shared by the platform tests.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

#include "raster/Bitmap.h"

// A bitmap whose every pixel differs from its neighbours.
inline TBitmap PatternBitmap(int width, int height) {
  TBitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.At(x, y) = static_cast<TPixel>(((x * 37) & 0xFF) << 16 | ((y * 53) & 0xFF) << 8 |
                                       ((x * y * 11 + 5) & 0xFF));
  return b;
}

inline std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("vs_platform_test_" + std::to_string(getpid()) + "_" + name))
      .string();
}
