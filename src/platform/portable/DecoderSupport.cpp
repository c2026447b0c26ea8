#include "platform/portable/DecoderSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "raster/Blend.h"
#include "system/Files.h"

std::optional<std::string> CheckPictureSize(int64_t width, int64_t height,
                                            const TDecodeLimits& limits) {
  if (width <= 0 || height <= 0) return "picture has no pixels";
  if (width > limits.MaxSide || height > limits.MaxSide || width * height > limits.MaxPixels)
    return "picture too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
  return std::nullopt;
}

TDecoded<std::span<const uint8_t>> SourceBytes(const TPictureSource& source,
                                               std::vector<uint8_t>& storage, size_t limit) {
  if (source.InMemory()) return source.Bytes().first(std::min(limit, source.Bytes().size()));
  std::string whyNot;
  const TFileHandle f = OpenFileForRead(source.Path(), &whyNot);
  if (!f) return TDecoded<std::span<const uint8_t>>::Fail(whyNot);
  storage.clear();
  uint8_t chunk[65536];
  size_t n;
  while (storage.size() < limit &&
         (n = std::fread(chunk, 1, std::min(sizeof chunk, limit - storage.size()), f.get())) > 0)
    storage.insert(storage.end(), chunk, chunk + n);
  if (std::ferror(f.get())) return TDecoded<std::span<const uint8_t>>::Fail("read error");
  return std::span<const uint8_t>(storage);
}

TDecoded<uint64_t> SourceLength(const TPictureSource& source) {
  if (source.InMemory()) return uint64_t{source.Bytes().size()};
  const std::optional<uint64_t> length = FileSize(source.Path());
  if (!length) return TDecoded<uint64_t>::Fail("cannot open the file");
  return *length;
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
    p[i] = BlendPixel(p[i], background, a);
  }
  return out;
}

std::vector<uint8_t> TakeAlpha(TBitmap& bitmap) {
  const size_t n = static_cast<size_t>(bitmap.Width()) * bitmap.Height();
  TPixel* p = bitmap.Data();
  std::vector<uint8_t> alpha(n);
  bool opaque = true;
  for (size_t i = 0; i < n; ++i) {
    alpha[i] = static_cast<uint8_t>(p[i] >> 24);
    opaque = opaque && alpha[i] == 255;
    p[i] &= 0xFFFFFF;
  }
  if (opaque) alpha.clear();
  return alpha;
}
