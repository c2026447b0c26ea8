// Our own PNG writer over zlib, used by WritePngFile on every system, so that
// the same bitmap gives the same file bytes on Linux and on Windows (the
// systems' own encoders would each pick another deflate).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/Bitmap.h"

// The whole file for `bitmap` (8-bit RGB, not interlaced, every row with the
// Paeth filter, one IDAT deflated at a fixed level); `error` names the fault
// when the result is empty.
[[nodiscard]] std::vector<uint8_t> EncodePng(const TBitmap& bitmap, std::string& error);
