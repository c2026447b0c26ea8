// Pieces the picture decoders share: the size checks and whole-file reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/PictureDecoder.h"

// An error message when a picture of `width` x `height` breaks `limits`
// (or is empty), else nothing.
[[nodiscard]] std::optional<std::string> CheckPictureSize(int64_t width, int64_t height,
                                                          const TDecodeLimits& limits);

// The source's first `limit` bytes (all by default): a view of memory, or the
// file read into `storage`.
[[nodiscard]] TDecoded<std::span<const uint8_t>> SourceBytes(const TPictureSource& source,
                                                             std::vector<uint8_t>& storage,
                                                             size_t limit = SIZE_MAX);

// The source's length in bytes.
[[nodiscard]] TDecoded<uint64_t> SourceLength(const TPictureSource& source);

// The orientation (1 to 8) an EXIF block gives, with or without the
// "Exif\0\0" that JPEG puts in front; 1 when it gives none.
[[nodiscard]] int ExifBlockOrientation(std::vector<uint8_t> exif);

// The EXIF orientation of a HEIF file's primary image (1 when none).
[[nodiscard]] int HeifOrientation(const TPictureSource& source);

// Clears the unused top byte of every pixel.
void ClearTopBytes(TBitmap& bitmap);

// Splits the alpha bytes (the top byte of each 0xAARRGGBB pixel) off the
// bitmap, leaving 0x00RRGGBB; none are kept when every pixel is opaque.
[[nodiscard]] std::vector<uint8_t> TakeAlpha(TBitmap& bitmap);
