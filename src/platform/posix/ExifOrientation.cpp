// The EXIF orientation of JPEG, PNG and WebP files (HEIF: HeifDecoder.cpp). The container is walked
// by hand to find the EXIF block (reading only headers, never pixel data);
// libexif parses the block.
#include <libexif/exif-data.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/PictureDecoder.h"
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
    std::vector<uint8_t> out(n);
    if (!FFile || std::fseek(FFile.get(), static_cast<long>(at), SEEK_SET) != 0) return {};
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

// No EXIF block is larger than a JPEG segment allows, in any container.
constexpr uint64_t kMaxExif = 1 << 20;

// JPEG: the APP1 segment that starts with "Exif\0\0", before the scan data.
std::vector<uint8_t> JpegExif(TRangeReader& in) {
  uint64_t at = 2;
  for (;;) {
    const std::vector<uint8_t> head = in.Read(at, 4);
    if (head.size() < 4 || head[0] != 0xFF) return {};
    const uint8_t marker = head[1];
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xFF) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return {};  // scan data or end: no EXIF
    const uint32_t length = BigEndian(head.data() + 2, 2);
    if (length < 2) return {};
    if (marker == 0xE1 && length >= 8) {
      std::vector<uint8_t> data = in.Read(at + 4, length - 2);
      if (data.size() >= 6 && std::memcmp(data.data(), "Exif\0\0", 6) == 0) return data;
    }
    at += 2 + length;
  }
}

// PNG: the eXIf chunk (raw TIFF data).
std::vector<uint8_t> PngExif(TRangeReader& in) {
  for (uint64_t at = 8; at + 8 <= in.Length();) {
    const std::vector<uint8_t> head = in.Read(at, 8);
    if (head.size() < 8) return {};
    const uint32_t length = BigEndian(head.data(), 4);
    if (std::memcmp(head.data() + 4, "eXIf", 4) == 0 && length <= kMaxExif)
      return in.Read(at + 8, length);
    if (std::memcmp(head.data() + 4, "IEND", 4) == 0) return {};
    at += uint64_t{12} + length;
  }
  return {};
}

// WebP: the RIFF chunk "EXIF" (raw TIFF data, from some writers with the
// JPEG segment's "Exif\0\0" in front).
std::vector<uint8_t> WebpExif(TRangeReader& in) {
  for (uint64_t at = 12; at + 8 <= in.Length();) {
    const std::vector<uint8_t> head = in.Read(at, 8);
    if (head.size() < 8) return {};
    const uint32_t length = head[4] | head[5] << 8 | head[6] << 16 | uint32_t{head[7]} << 24;
    if (std::memcmp(head.data(), "EXIF", 4) == 0 && length <= kMaxExif)
      return in.Read(at + 8, length);
    at += uint64_t{8} + length + (length & 1);
  }
  return {};
}

}  // namespace

int ExifBlockOrientation(std::vector<uint8_t> exif) {
  if (exif.size() < 8) return 1;
  if (std::memcmp(exif.data(), "Exif\0\0", 6) != 0)
    exif.insert(exif.begin(), {'E', 'x', 'i', 'f', 0, 0});
  const std::unique_ptr<ExifData, void (*)(ExifData*)> data(
      exif_data_new_from_data(exif.data(), static_cast<unsigned>(exif.size())), exif_data_unref);
  if (!data) return 1;
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data)
    return 1;
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  return value >= 1 && value <= 8 ? value : 1;
}

int ReadExifOrientation(const TPictureSource& source) {
  TRangeReader in(source);
  const std::vector<uint8_t> magic = in.Read(0, 12);
  if (magic.size() >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
    return ExifBlockOrientation(JpegExif(in));
  if (magic.size() >= 8 && std::memcmp(magic.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
    return ExifBlockOrientation(PngExif(in));
  if (magic.size() >= 12 && std::memcmp(magic.data(), "RIFF", 4) == 0 &&
      std::memcmp(magic.data() + 8, "WEBP", 4) == 0)
    return ExifBlockOrientation(WebpExif(in));
  if (magic.size() >= 8 && std::memcmp(magic.data() + 4, "ftyp", 4) == 0)
    return HeifOrientation(source);
  return 1;
}
