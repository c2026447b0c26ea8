#include "platform/portable/DecoderSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

std::optional<std::string> CheckPictureSize(int64_t width, int64_t height,
                                            const TDecodeLimits& limits) {
  if (width <= 0 || height <= 0) return "picture has no pixels";
  if (width > limits.MaxSide || height > limits.MaxSide || width * height > limits.MaxPixels)
    return "picture too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
  return std::nullopt;
}

namespace {

// A UTF-8 name as a path: on Windows the wide name, so that a name outside
// the ANSI code page opens too.
std::filesystem::path Utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

TDecoded<std::span<const uint8_t>> SourceBytes(const TPictureSource& source,
                                               std::vector<uint8_t>& storage, size_t limit) {
  if (source.InMemory()) return source.Bytes().first(std::min(limit, source.Bytes().size()));
  errno = 0;
  std::ifstream in(Utf8Path(source.Path()), std::ios::binary);
  if (!in)
    return TDecoded<std::span<const uint8_t>>::Fail(errno ? std::strerror(errno) : "cannot open");
  storage.clear();
  char chunk[65536];
  while (storage.size() < limit && in) {
    in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, limit - storage.size())));
    storage.insert(storage.end(), chunk, chunk + in.gcount());
  }
  if (in.bad()) return TDecoded<std::span<const uint8_t>>::Fail("read error");
  return std::span<const uint8_t>(storage);
}

TDecoded<uint64_t> SourceLength(const TPictureSource& source) {
  if (source.InMemory()) return uint64_t{source.Bytes().size()};
  std::error_code error;
  const uintmax_t length = std::filesystem::file_size(Utf8Path(source.Path()), error);
  if (error) return TDecoded<uint64_t>::Fail(error.message());
  return uint64_t{length};
}

void ClearTopBytes(TBitmap& bitmap) {
  TPixel* p = bitmap.Data();
  const size_t n = static_cast<size_t>(bitmap.Width()) * bitmap.Height();
  for (size_t i = 0; i < n; ++i) p[i] &= 0xFFFFFF;
}

TBitmap FlattenPicture(TPicture picture, TPixel background) {
  TBitmap out = std::move(picture.Bitmap);
  if (picture.Alpha.empty()) return out;
  TPixel* p = out.Data();
  const size_t n = static_cast<size_t>(out.Width()) * out.Height();
  for (size_t i = 0; i < n && i < picture.Alpha.size(); ++i) {
    const uint32_t a = picture.Alpha[i];
    if (a == 255) continue;
    TPixel blended = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t f = (p[i] >> shift) & 0xFF;
      const uint32_t b = (background >> shift) & 0xFF;
      blended |= ((f * a + b * (255 - a) + 127) / 255) << shift;
    }
    p[i] = blended;
  }
  return out;
}
