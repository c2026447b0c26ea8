/*
 * Parses and decodes device-independent bitmaps held in byte spans. ParseDibHeader reads a core or
 * info header, its masks and its colour table into a TDibHeader, whose End marks where that data
 * stops. CheckDibData or CheckDibLength then confirm that the pixel bytes cover the claimed rows
 * before a caller takes pixel memory. DecodeDibPixels or DecodeDibRow fill the pixels. WalkRle
 * walks run-length data for both the check and the decode, so the two agree on where the data
 * ends.
 */
#include "platform/portable/Dib.h"

#include <bit>

namespace {

enum : uint32_t { kCoreHeader = 12, kInfoHeader = 40 };

// Accepts the info header and its longer forms: 52 and 56 (v2, v3), 64 (OS/2 2.x), 108 (v4) and
// 124 (v5).
bool KnownHeaderSize(uint32_t size) {
  for (uint32_t s : {40u, 52u, 56u, 64u, 108u, 124u})
    if (size == s) return true;
  return false;
}

bool PaletteDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8;
}

// The depths and compressions that go together.
bool ValidFormat(int bits, uint32_t compression) {
  switch (compression) {
    case dcRgb:
      return PaletteDepth(bits) || bits == 16 || bits == 24 || bits == 32;
    case dcRle8:
      return bits == 8;
    case dcRle4:
      return bits == 4;
    case dcBitFields:
    case dcAlphaBitFields:
      return bits == 16 || bits == 32;
    default:
      return false;
  }
}

std::array<uint32_t, 4> DefaultMasks(int bits) {
  // Without bit-field masks, 16-bit pixels are 5-5-5 with the top bit unused, and 32-bit ones are
  // 8-8-8 with alpha in the top byte; 16-bit 0x7FFF gives white.
  if (bits == 16) return {0x7C00, 0x03E0, 0x001F, 0};
  return {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
}

// Reads the bit-field masks, which follow the first 40 bytes of the header:
// inside it from v2 on, just after it in an info header. Returns the bytes
// they add after the header.
size_t ReadMasks(std::span<const uint8_t> dib, uint32_t headerSize, TDibHeader& h) {
  h.Masks = DefaultMasks(h.BitCount);
  if (h.Compression != dcBitFields && h.Compression != dcAlphaBitFields) return 0;
  // A 40-byte header with dcBitFields carries three masks and the alpha mask stays 0, so its alpha
  // reads 0; headers of 56 bytes or more, or dcAlphaBitFields, carry four.
  const int count = headerSize >= 56 || h.Compression == dcAlphaBitFields ? 4 : 3;
  h.Masks[3] = 0;
  for (int i = 0; i < count; ++i) h.Masks[i] = ReadU32(dib, kInfoHeader + 4 * i);
  // Only a 40-byte header has its masks after it, as 12 or 16 bytes that push the colour table
  // back; longer headers hold them inside.
  return headerSize == kInfoHeader ? size_t{4} * count : 0;
}

// False when the table runs past the end of `dib`.
bool ReadPalette(std::span<const uint8_t> dib, size_t at, size_t count, size_t entrySize,
                 TDibHeader& h) {
  if (at + count * entrySize > dib.size()) return false;
  h.Palette.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = dib.data() + at + i * entrySize;
    // Entries are stored blue, green, red; the last byte of a 4-byte entry is ignored.
    h.Palette[i] = TPixel{e[2]} << 16 | TPixel{e[1]} << 8 | e[0];
  }
  h.End = at + count * entrySize;
  return true;
}

TDecoded<TDibHeader> Fail(const char* message) {
  return TDecoded<TDibHeader>::Fail(message);
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
uint32_t Channel(uint32_t value, uint32_t mask) {
  // The field is shifted down; fields of 8 bits or more keep their top 8, and narrower ones are
  // stretched to 0..255. With mask 0x7C00, field value 31 gives 255 and 16 gives 16*255/31 = 131;
  // with mask 0xFF0000, 0x123456 gives 0x12.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const uint32_t v = (value & mask) >> shift;
  if (bits >= 8) return v >> (bits - 8);
  return v * 255 / ((1u << bits) - 1);
}

TPixel PaletteAt(const TDibHeader& h, uint32_t index) {
  // Indexes past a short colour table give black.
  return index < h.Palette.size() ? h.Palette[index] : 0;
}

void DecodeRow(const TDibHeader& h, const uint8_t* in, TPixel* out, uint8_t* alpha) {
  for (int x = 0; x < h.Width; ++x) {
    switch (h.BitCount) {
      case 1:
        // 1-bit rows hold the leftmost pixel in a byte's top bit (pixel 10 is bit 5 of byte 1),
        // and 4-bit rows in the high nibble; 24-bit pixels are stored blue, green, red.
        out[x] = PaletteAt(h, (in[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 4:
        out[x] = PaletteAt(h, (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
        break;
      case 8:
        out[x] = PaletteAt(h, in[x]);
        break;
      case 24:
        out[x] = TPixel{in[3 * x + 2]} << 16 | TPixel{in[3 * x + 1]} << 8 | in[3 * x];
        break;
      default: {
        const uint32_t v =
            h.BitCount == 16 ? ReadU16({in + 2 * x, 2}, 0) : ReadU32({in + 4 * x, 4}, 0);
        out[x] =
            Channel(v, h.Masks[0]) << 16 | Channel(v, h.Masks[1]) << 8 | Channel(v, h.Masks[2]);
        if (alpha) alpha[x] = static_cast<uint8_t>(Channel(v, h.Masks[3]));
      }
    }
  }
}

void DecodeUncompressed(const TDibHeader& h, std::span<const uint8_t> pixels, TBitmap& out,
                        std::vector<uint8_t>* alpha) {
  // Rows are padded to whole 4-byte words but only the used bytes are read, so a last row without
  // its padding still decodes; width 3 at 24 bits uses 9 of 12.
  const size_t stride = DibStride(h.Width, h.BitCount);
  const size_t used = (static_cast<size_t>(h.Width) * h.BitCount + 7) / 8;
  for (int i = 0; i < h.Height; ++i) {
    const size_t at = static_cast<size_t>(i) * stride;
    if (at + used > pixels.size()) return;
    // Stored rows run bottom up unless TopDown.
    const int y = h.TopDown ? i : h.Height - 1 - i;
    uint8_t* a = alpha ? alpha->data() + static_cast<size_t>(y) * h.Width : nullptr;
    DecodeRow(h, pixels.data() + at, out.Row(y), a);
  }
}

// Run-length data: runs of one index (two alternating ones in RLE4) and
// escapes for end of line, end of picture, a jump and literal runs. Calls
// `put(x, row, index)` for every pixel inside the picture; skipped pixels get
// no call. Rows count from the bottom. Returns the row the data ends in.
template <class TPut>
int WalkRle(const TDibHeader& h, std::span<const uint8_t> b, TPut put) {
  const bool rle4 = h.Compression == dcRle4;
  int x = 0, row = 0;
  auto emit = [&](uint32_t index) {
    // Pixels outside the picture still move x, so the walk keeps its place without writing them.
    if (x < h.Width && row < h.Height) put(x, row, index);
    ++x;
  };
  size_t pos = 0;
  while (pos + 1 < b.size() && row < h.Height) {
    const uint32_t count = b[pos], value = b[pos + 1];
    pos += 2;
    if (count > 0) {
      // A run stops at the row's right edge even if its count goes on. In RLE4 it alternates the
      // high and low nibble, so count 5 of 0x12 gives 1, 2, 1, 2, 1.
      for (uint32_t k = 0; k < count && x < h.Width; ++k)
        emit(rle4 ? (k & 1 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      x = 0, ++row;
    } else if (value == 1) {
      return row;
    } else if (value == 2) {
      // A jump moves right and up (rows count from the bottom) by the next two bytes; a jump that
      // is cut off ends the walk.
      if (pos + 1 >= b.size()) return row;
      x += b[pos], row += b[pos + 1];
      pos += 2;
    } else {
      const size_t bytes = rle4 ? (value + 1) / 2 : value;
      if (pos + bytes > b.size()) return row;
      for (uint32_t k = 0; k < value && x < h.Width; ++k)
        emit(rle4 ? (b[pos + k / 2] >> (k & 1 ? 0 : 4)) & 15 : b[pos + k]);
      // Literal runs are padded to an even byte count: an RLE4 literal of 5 pixels takes 3 bytes
      // plus 1 of padding.
      pos += bytes + (bytes & 1);
    }
  }
  return row;
}

void DecodeRle(const TDibHeader& h, std::span<const uint8_t> b, TBitmap& out) {
  WalkRle(h, b, [&](int x, int row, uint32_t index) {
    // Rows counted from the bottom are flipped to the bitmap's rows.
    out.At(x, h.Height - 1 - row) = PaletteAt(h, index);
  });
}

}  // namespace

bool IsDibRle(const TDibHeader& h) {
  return h.Compression == dcRle4 || h.Compression == dcRle8;
}

void DecodeDibRow(const TDibHeader& header, const uint8_t* in, TPixel* out) {
  DecodeRow(header, in, out, nullptr);
}

uint32_t ReadU16(std::span<const uint8_t> b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return b[at] | uint32_t{b[at + 1]} << 8;
}

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return b[at] | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

size_t DibStride(int width, int bitCount) {
  // Bits per row are rounded up to a multiple of 32 first: width 3 at 24 bits gives 72 bits, so 12
  // bytes; width 10 at 1 bit gives 4.
  return (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
}

TDecoded<TDibHeader> ParseDibHeader(std::span<const uint8_t> dib, bool icon) {
  const uint32_t size = ReadU32(dib, 0);
  if (size != kCoreHeader && !KnownHeaderSize(size)) return Fail("unknown bitmap header");
  if (size > dib.size()) return Fail("bitmap header cut short");
  TDibHeader h;
  int64_t height;
  if (size == kCoreHeader) {
    // The core header has 16-bit unsigned sides and no compression field, so Compression stays
    // dcRgb.
    h.Width = static_cast<int>(ReadU16(dib, 4));
    height = ReadU16(dib, 6);
    h.BitCount = static_cast<int>(ReadU16(dib, 10));
  } else {
    h.Width = static_cast<int32_t>(ReadU32(dib, 4));
    height = static_cast<int32_t>(ReadU32(dib, 8));
    h.BitCount = static_cast<int>(ReadU16(dib, 14));
    h.Compression = ReadU32(dib, 16);
    // OS/2 gives compressions 3 and 4 other meanings (Huffman, RLE24).
    if (size == 64 && h.Compression >= dcBitFields) return Fail("unsupported OS/2 compression");
  }
  if (!ValidFormat(h.BitCount, h.Compression)) return Fail("unsupported bitmap format");
  h.TopDown = height < 0;
  if (h.TopDown && (h.Compression == dcRle4 || h.Compression == dcRle8 || icon))
    return Fail("top-down bitmap cannot be compressed");
  // Height is 64-bit so that the smallest 32-bit height can be negated; it becomes 2147483648,
  // which the next test rejects.
  height = h.TopDown ? -height : height;
  if (icon) height /= 2;
  if (h.Width <= 0 || height <= 0 || height > 0x7FFFFFFF) return Fail("bitmap has no pixels");
  h.Height = static_cast<int>(height);
  const size_t masks = ReadMasks(dib, size, h);
  const uint32_t used = size == kCoreHeader ? 0 : ReadU32(dib, 32);
  const size_t entrySize = size == kCoreHeader ? 3 : 4;
  const size_t at = size + masks;
  if (!PaletteDepth(h.BitCount)) {
    // An optional table of display colours: skipped when it is there.
    const size_t table = size_t{used} * entrySize;
    // A table that does not fit in dib is not skipped, and End stays just past the masks.
    h.End = at + (at + table <= dib.size() ? table : 0);
    if (h.End > dib.size()) return Fail("bitmap header cut short");
    return h;
  }
  const size_t full = size_t{1} << h.BitCount;
  // A used count of 0, or more than the depth allows, means the full table: at 8 bits, 300 becomes
  // 256, while 16 reads only 16 entries and higher indexes show black.
  const size_t count = used == 0 || used > full ? full : used;
  if (!ReadPalette(dib, at, count, entrySize, h)) return Fail("colour table cut short");
  return h;
}

std::optional<std::string> CheckDibData(const TDibHeader& header, std::span<const uint8_t> pixels) {
  if (IsDibRle(header)) {
    // A jump may skip rows, but the data has to get to the last one.
    if (WalkRle(header, pixels, [](int, int, uint32_t) {}) < header.Height - 1)
      return "bitmap data ends before its last row";
    return std::nullopt;
  }
  return CheckDibLength(header, pixels.size());
}

std::optional<std::string> CheckDibLength(const TDibHeader& header, uint64_t bytes) {
  const size_t used = (static_cast<size_t>(header.Width) * header.BitCount + 7) / 8;
  // Every row but the last needs its full stride, and the last only its used bytes: width 3 at 24
  // bits and height 2 needs 12 + 9 = 21 bytes. With Height from ParseDibHeader, at least 1, Height
  // - 1 is never negative.
  const size_t needed =
      DibStride(header.Width, header.BitCount) * static_cast<size_t>(header.Height - 1) + used;
  if (bytes < needed)
    return "bitmap data cut short (" + std::to_string(bytes) + " of " + std::to_string(needed) +
           " bytes)";
  return std::nullopt;
}

void DecodeDibPixels(const TDibHeader& header, std::span<const uint8_t> pixels, TBitmap& out,
                     std::vector<uint8_t>* alpha) {
  // Alpha is filled only for uncompressed 32-bit pixels; run-length data and other depths leave it
  // untouched.
  if (IsDibRle(header))
    DecodeRle(header, pixels, out);
  else
    DecodeUncompressed(header, pixels, out, header.BitCount == 32 ? alpha : nullptr);
}
