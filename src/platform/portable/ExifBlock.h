// Finding the EXIF block of a photo: the container is walked by its headers
// (never its pixel data) on every platform; each platform's metadata reader
// then parses the block.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/PictureDecoder.h"

// The TIFF data of a JPEG's APP1 "Exif" segment (before the scan), a PNG's
// eXIf chunk or a WebP's EXIF chunk, without the "Exif\0\0" that JPEG puts in
// front; empty for another format, a file without one or a block larger than
// a JPEG segment allows.
[[nodiscard]] std::vector<uint8_t> FindExifBlock(const TPictureSource& source);
