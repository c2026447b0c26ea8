// Pieces the picture decoders share: the size checks and whole-file reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/PictureDecoder.h"
#include "system/Files.h"

// An error message when a picture of `width` x `height` breaks `limits`
// (or is empty), else nothing.
[[nodiscard]] std::optional<std::string> CheckPictureSize(int64_t width, int64_t height,
                                                          const TDecodeLimits& limits);

// The source's first `limit` bytes (all by default): a view of memory, or the
// file read into `storage`.
[[nodiscard]] TDecoded<std::span<const uint8_t>> SourceBytes(const TPictureSource& source,
                                                             std::vector<uint8_t>& storage,
                                                             size_t limit = SIZE_MAX);

// Reads pieces of a source at given offsets: a file through its handle, or
// memory.
class TSourceReader {
 public:
  // An error message when the source cannot be read.
  [[nodiscard]] std::optional<std::string> Open(const TPictureSource& source);
  // Fills `out` from `at`; false when the source holds fewer bytes there.
  [[nodiscard]] bool Read(uint64_t at, std::span<uint8_t> out);

 private:
  std::span<const uint8_t> FBytes;
  TFileHandle FFile;
};

// The source's length in bytes.
[[nodiscard]] TDecoded<uint64_t> SourceLength(const TPictureSource& source);

// The orientation (1 to 8) an EXIF block gives, with or without the
// "Exif\0\0" that JPEG puts in front; 1 when it gives none.
[[nodiscard]] int ExifBlockOrientation(std::vector<uint8_t> exif);

// The EXIF orientation of a HEIF file's primary image (1 when none).
[[nodiscard]] int HeifOrientation(const TPictureSource& source);

// A sink that keeps the whole picture, for the decoders' whole-picture calls.
class TPictureRows final : public TRowSink {
 public:
  void Begin(TSize size, bool alpha) override;
  [[nodiscard]] TPixel* NextRow() override;
  void AddRow() override;
  // The picture, its alpha split off (none when every pixel is opaque).
  [[nodiscard]] TPicture Take();

 private:
  TBitmap FBitmap;
  bool FAlpha = false;
  int FNext = 0;
};

// Hands every row of `picture` (0xAARRGGBB when `alpha`) to `sink`.
void FeedRows(const TBitmap& picture, bool alpha, TRowSink& sink);

// Hands every row of `picture` to `sink`, its alpha (if any) in the top
// bytes.
void FeedPicture(const TPicture& picture, TRowSink& sink);

// An error message when a whole picture that a decoder must hold before its
// first row, `bytes` long, breaks the limits' budget, else nothing.
[[nodiscard]] std::optional<std::string> CheckHeldBytes(int64_t bytes, const char* what,
                                                        const TDecodeLimits& limits);

// Clears the unused top byte of every pixel.
void ClearTopBytes(TBitmap& bitmap);

// Splits the alpha bytes (the top byte of each 0xAARRGGBB pixel) off the
// bitmap, leaving 0x00RRGGBB; none are kept when every pixel is opaque.
[[nodiscard]] std::vector<uint8_t> TakeAlpha(TBitmap& bitmap);
