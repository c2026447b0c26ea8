#include "platform/portable/ExifBlock.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/portable/DecoderSupport.h"
#include "system/Files.h"

namespace {

// Reads ranges of a source: a file by seeking, memory directly.
class TRangeReader {
 public:
  explicit TRangeReader(const TPictureSource& source) : FSource(source) {
    if (!source.InMemory()) {
      FFile = OpenFileForRead(source.Path());
      const auto length = SourceLength(source);
      FLength = length.Ok() ? length.Value() : 0;
    } else {
      FLength = source.Bytes().size();
    }
  }
  [[nodiscard]] uint64_t Length() const { return FLength; }
  // Bytes [at, at + n), fewer at the end of the source.
  std::vector<uint8_t> Read(uint64_t at, uint64_t n) {
    if (at >= FLength) return {};
    n = std::min(n, FLength - at);
    if (FSource.InMemory()) {
      const auto b = FSource.Bytes().subspan(at, n);
      return {b.begin(), b.end()};
    }
    // Blocks lie near the start; a file too large for the seek has none there.
    if (!FFile || at > static_cast<uint64_t>(LONG_MAX) ||
        std::fseek(FFile.get(), static_cast<long>(at), SEEK_SET) != 0)
      return {};
    std::vector<uint8_t> out(n);
    out.resize(std::fread(out.data(), 1, n, FFile.get()));
    return out;
  }

 private:
  const TPictureSource& FSource;
  TFileHandle FFile;
  uint64_t FLength = 0;
};

uint32_t BigEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

uint32_t LittleEndian32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

bool StartsWith(const std::vector<uint8_t>& data, std::string_view prefix, size_t at = 0) {
  return data.size() >= at + prefix.size() &&
         std::memcmp(data.data() + at, prefix.data(), prefix.size()) == 0;
}

// No EXIF block is larger than a JPEG segment allows, in any container.
constexpr uint32_t kMaxExif = 1 << 20;

constexpr std::string_view kExifHeader{"Exif\0\0", 6};

std::vector<uint8_t> WithoutExifHeader(std::vector<uint8_t> data) {
  if (StartsWith(data, kExifHeader)) data.erase(data.begin(), data.begin() + kExifHeader.size());
  return data;
}

// JPEG: the APP1 segment that starts with "Exif\0\0", before the scan data.
std::vector<uint8_t> JpegExif(TRangeReader& in) {
  for (uint64_t at = 2;;) {
    const std::vector<uint8_t> head = in.Read(at, 4);
    if (head.size() < 4 || head[0] != 0xFF) return {};
    const uint8_t marker = head[1];
    // Fill bytes and the markers without a length.
    if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return {};  // scan data or end: no EXIF
    const uint32_t length = BigEndian(head.data() + 2, 2);
    if (length < 2) return {};
    if (marker == 0xE1) {
      std::vector<uint8_t> data = in.Read(at + 4, length - 2);
      if (StartsWith(data, kExifHeader)) return WithoutExifHeader(std::move(data));
    }
    at += 2 + length;
  }
}

// PNG: the eXIf chunk (raw TIFF data).
std::vector<uint8_t> PngExif(TRangeReader& in) {
  for (uint64_t at = 8;;) {
    const std::vector<uint8_t> head = in.Read(at, 8);
    if (head.size() < 8 || StartsWith(head, "IEND", 4)) return {};
    const uint32_t length = BigEndian(head.data(), 4);
    if (StartsWith(head, "eXIf", 4) && length <= kMaxExif) return in.Read(at + 8, length);
    at += uint64_t{12} + length;
  }
}

// WebP: the RIFF chunk "EXIF" (raw TIFF data, from some writers with the
// JPEG segment's "Exif\0\0" in front).
std::vector<uint8_t> WebpExif(TRangeReader& in) {
  for (uint64_t at = 12;;) {
    const std::vector<uint8_t> head = in.Read(at, 8);
    if (head.size() < 8) return {};
    const uint32_t length = LittleEndian32(head.data() + 4);
    if (StartsWith(head, "EXIF") && length <= kMaxExif)
      return WithoutExifHeader(in.Read(at + 8, length));
    at += uint64_t{8} + length + (length & 1);
  }
}

}  // namespace

std::vector<uint8_t> FindExifBlock(const TPictureSource& source) {
  TRangeReader in(source);
  const std::vector<uint8_t> magic = in.Read(0, 12);
  if (StartsWith(magic, "\xFF\xD8\xFF")) return JpegExif(in);
  if (StartsWith(magic, "\x89PNG\r\n\x1a\n")) return PngExif(in);
  if (StartsWith(magic, "RIFF") && StartsWith(magic, "WEBP", 8)) return WebpExif(in);
  return {};
}
