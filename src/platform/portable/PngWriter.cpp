#include "platform/portable/PngWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <iterator>
#include <limits>

namespace {

// Fast enough for the tool's frame dumps, and fixed: the bytes must not
// depend on the system.
constexpr int DeflateLevel = 3;

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t size) {
  PutBigEndian(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  // The CRC covers the type and the data; zlib's crc32 takes at most 4 GB at
  // once, and a chunk is never larger.
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBigEndian(out, static_cast<uint32_t>(crc));
}

uint8_t Paeth(int left, int up, int upLeft) {
  const int p = left + up - upLeft;
  const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(left);
  return static_cast<uint8_t>(pb <= pc ? up : upLeft);
}

// The rows as PNG's filtered scanlines: a filter byte, then R, G, B per pixel
// minus the Paeth prediction from the pixel to the left, above and above-left.
std::vector<uint8_t> FilteredRows(const TBitmap& bitmap) {
  const size_t rowBytes = static_cast<size_t>(bitmap.Width()) * 3;
  std::vector<uint8_t> raw(rowBytes), previous(rowBytes, 0);
  std::vector<uint8_t> out;
  out.reserve((rowBytes + 1) * static_cast<size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    const TPixel* in = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      raw[3 * x] = static_cast<uint8_t>(in[x] >> 16);
      raw[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
      raw[3 * x + 2] = static_cast<uint8_t>(in[x]);
    }
    out.push_back(4);
    for (size_t i = 0; i < rowBytes; ++i) {
      const int left = i >= 3 ? raw[i - 3] : 0;
      const int upLeft = i >= 3 ? previous[i - 3] : 0;
      out.push_back(static_cast<uint8_t>(raw[i] - Paeth(left, previous[i], upLeft)));
    }
    raw.swap(previous);
  }
  return out;
}

}  // namespace

std::vector<uint8_t> EncodePng(const TBitmap& bitmap, std::string& error) {
  if (bitmap.IsEmpty()) {
    error = "cannot write an empty bitmap";
    return {};
  }
  const std::vector<uint8_t> rows = FilteredRows(bitmap);
  if (rows.size() > std::numeric_limits<uLong>::max() / 2 ||
      rows.size() > std::numeric_limits<uint32_t>::max() / 2) {
    error = "the picture is too large for one PNG chunk";
    return {};
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                DeflateLevel) != Z_OK) {
    error = "out of memory";
    return {};
  }

  static constexpr uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> file(std::begin(Signature), std::end(Signature));
  std::vector<uint8_t> header;
  PutBigEndian(header, static_cast<uint32_t>(bitmap.Width()));
  PutBigEndian(header, static_cast<uint32_t>(bitmap.Height()));
  // 8 bits per sample, colour type 2 (RGB), deflate, adaptive filters, no interlace.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutChunk(file, "IHDR", header.data(), header.size());
  PutChunk(file, "IDAT", packed.data(), packedSize);
  PutChunk(file, "IEND", nullptr, 0);
  return file;
}
