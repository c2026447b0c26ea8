// Device-independent bitmaps, the pixel layout shared by BMP files and icons:
// the header (core, info and its v2 to v5 extensions), the colour table and
// the pixels in every depth Windows draws (1, 4, 8, 16, 24, 32 bits, RLE4,
// RLE8, bit fields). Every read is bounds-checked.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/PictureDecoder.h"

// Little-endian reads that yield 0 past the end; callers check sizes first.
[[nodiscard]] uint32_t ReadU16(std::span<const uint8_t> b, size_t at);
[[nodiscard]] uint32_t ReadU32(std::span<const uint8_t> b, size_t at);

enum TDibCompression : uint32_t {
  dcRgb = 0,
  dcRle8 = 1,
  dcRle4 = 2,
  dcBitFields = 3,
  dcAlphaBitFields = 6,
};

struct TDibHeader {
  int Width = 0;
  int Height = 0;  // of the picture; an icon's DIB stores twice this
  bool TopDown = false;
  int BitCount = 0;
  uint32_t Compression = dcRgb;
  std::array<uint32_t, 4> Masks{};  // red, green, blue, alpha (16 and 32 bits)
  std::vector<TPixel> Palette;
  size_t End = 0;  // offset just past the header, masks and colour table
};

// Parses the header at the start of `dib`. `icon` halves the stored height
// (the colour image is followed by a transparency mask).
[[nodiscard]] TDecoded<TDibHeader> ParseDibHeader(std::span<const uint8_t> dib, bool icon);

// An error when `pixels` cannot hold the picture `header` claims: fewer bytes
// than its rows (the last row's padding may be missing), or run-length data
// that ends before it reaches the last row. Checked before any pixel memory
// is taken, so that a tiny file cannot claim a huge picture.
[[nodiscard]] std::optional<std::string> CheckDibData(const TDibHeader& header,
                                                      std::span<const uint8_t> pixels);

// The same for uncompressed pixels, from the number of bytes there are.
[[nodiscard]] std::optional<std::string> CheckDibLength(const TDibHeader& header, uint64_t bytes);

// Decodes `pixels` into `out` (already sized Width x Height). Data that ends
// early leaves the remaining pixels untouched. `alpha`, when given, receives
// the alpha bytes of 32-bit pixels (sized like the bitmap).
void DecodeDibPixels(const TDibHeader& header, std::span<const uint8_t> pixels, TBitmap& out,
                     std::vector<uint8_t>* alpha = nullptr);

// Decodes one stored uncompressed row into `out` (Width pixels).
void DecodeDibRow(const TDibHeader& header, const uint8_t* in, TPixel* out);

// True for run-length data (RLE4, RLE8), which must be decoded whole.
[[nodiscard]] bool IsDibRle(const TDibHeader& header);

// Bytes per stored row of `width` pixels at `bitCount` bits, DWORD aligned.
[[nodiscard]] size_t DibStride(int width, int bitCount);
