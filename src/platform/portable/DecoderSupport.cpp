/*
 * Holds the helpers the picture decoders share: limit checks that return a message, and reads of a
 * source that is either a memory span or a file path. A decoder reads its header bytes with
 * SourceBytes and checks them. It then either streams rows through TSourceReader into a TRowSink,
 * or decodes the whole picture and hands it over with FeedRows or FeedPicture. TPictureRows is the
 * sink that gathers those rows into one bitmap and splits any alpha off at Take.
 */
#include "platform/portable/DecoderSupport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "raster/Blend.h"
#include "system/Files.h"

std::optional<std::string> CheckPictureSize(int64_t width, int64_t height,
                                            const TDecodeLimits& limits) {
  if (width <= 0 || height <= 0) return "picture has no pixels";
  // The side tests come first, so the product is only formed for sides no larger than MaxSide.
  if (width > limits.MaxSide || height > limits.MaxSide || width * height > limits.MaxPixels)
    return "picture too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
  return std::nullopt;
}

TDecoded<std::span<const uint8_t>> SourceBytes(const TPictureSource& source,
                                               std::vector<uint8_t>& storage, size_t limit) {
  // A memory source yields a view of its own bytes and leaves storage alone; a source shorter than
  // limit gives fewer bytes, not an error.
  if (source.InMemory()) return source.Bytes().first(std::min(limit, source.Bytes().size()));
  std::string whyNot;
  const TFileHandle f = OpenFileForRead(source.Path(), &whyNot);
  if (!f) return TDecoded<std::span<const uint8_t>>::Fail(whyNot);
  storage.clear();
  uint8_t chunk[65536];
  size_t n;
  // Each read asks for at most what is left of limit, so storage never grows past it; limit 100
  // takes one 100-byte read. A read of 0 bytes ends the loop at end of file or on error, and only
  // an error fails.
  while (storage.size() < limit &&
         (n = std::fread(chunk, 1, std::min(sizeof chunk, limit - storage.size()), f.get())) > 0)
    storage.insert(storage.end(), chunk, chunk + n);
  if (std::ferror(f.get())) return TDecoded<std::span<const uint8_t>>::Fail("read error");
  return std::span<const uint8_t>(storage);
}

std::optional<std::string> TSourceReader::Open(const TPictureSource& source) {
  // A memory source is kept as a view, so it must outlive the reader; FFile stays empty, which
  // tells Read which path to take.
  if (source.InMemory()) {
    FBytes = source.Bytes();
    return std::nullopt;
  }
  std::string whyNot;
  FFile = OpenFileForRead(source.Path(), &whyNot);
  if (!FFile) return whyNot;
  return std::nullopt;
}

bool TSourceReader::Read(uint64_t at, std::span<uint8_t> out) {
  if (!FFile) {
    // The subtraction happens only once at is within the bytes, so it cannot wrap; at equal to the
    // size with an empty out succeeds.
    if (at > FBytes.size() || FBytes.size() - at < out.size()) return false;
    std::memcpy(out.data(), FBytes.data() + at, out.size());
    return true;
  }
  // Offsets past what a long holds (2 GB on Windows) are beyond any picture
  // the limits let through.
  if (at > static_cast<uint64_t>(LONG_MAX) ||
      std::fseek(FFile.get(), static_cast<long>(at), SEEK_SET) != 0)
    return false;
  return std::fread(out.data(), 1, out.size(), FFile.get()) == out.size();
}

TDecoded<uint64_t> SourceLength(const TPictureSource& source) {
  if (source.InMemory()) return uint64_t{source.Bytes().size()};
  const std::optional<uint64_t> length = FileSize(source.Path());
  if (!length) return TDecoded<uint64_t>::Fail("cannot open the file");
  return *length;
}

// Begin sizes the bitmap and restarts the row count; the decoder then calls NextRow and AddRow
// once per row, from row 0 on.
void TPictureRows::Begin(TSize size, bool alpha) {
  FBitmap.SetSize(size.Width, size.Height);
  FAlpha = alpha;
  FNext = 0;
}

TPixel* TPictureRows::NextRow() {
  return FBitmap.Row(FNext);
}

void TPictureRows::AddRow() {
  ++FNext;
}

TPicture TPictureRows::Take() {
  TPicture picture;
  picture.Bitmap = std::move(FBitmap);
  if (FAlpha) picture.Alpha = TakeAlpha(picture.Bitmap);
  return picture;
}

void FeedRows(const TBitmap& picture, bool alpha, TRowSink& sink) {
  sink.Begin(picture.Size(), alpha);
  const size_t bytes = sizeof(TPixel) * static_cast<size_t>(picture.Width());
  for (int y = 0; y < picture.Height(); ++y) {
    std::memcpy(sink.NextRow(), picture.Row(y), bytes);
    sink.AddRow();
  }
}

void FeedPicture(const TPicture& picture, TRowSink& sink) {
  const TBitmap& bitmap = picture.Bitmap;
  const bool alpha = !picture.Alpha.empty();
  sink.Begin(bitmap.Size(), alpha);
  const auto width = static_cast<size_t>(bitmap.Width());
  for (int y = 0; y < bitmap.Height(); ++y) {
    const TPixel* in = bitmap.Row(y);
    TPixel* out = sink.NextRow();
    for (size_t x = 0; x < width; ++x)
      out[x] = alpha ? in[x] | TPixel{picture.Alpha[y * width + x]} << 24 : in[x];
    sink.AddRow();
  }
}

std::optional<std::string> CheckHeldBytes(int64_t bytes, const char* what,
                                          const TDecodeLimits& limits) {
  if (bytes <= limits.MaxHeldBytes) return std::nullopt;
  constexpr int64_t kMb = 1 << 20;
  // The size is rounded up to whole megabytes and the budget down, so 3 MB plus one byte shows as
  // 4 MB, and the shown size is always above the shown budget.
  return std::string(what) + " too large to decode whole (" +
         std::to_string((bytes + kMb - 1) / kMb) + " MB, the budget is " +
         std::to_string(limits.MaxHeldBytes / kMb) + " MB)";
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
  // The loop stops at the shorter of the pixels and the alpha bytes, so a short alpha vector
  // leaves later pixels as they are.
  for (size_t i = 0; i < n && i < picture.Alpha.size(); ++i) {
    const uint32_t a = picture.Alpha[i];
    // Opaque pixels are kept; the rest are mixed with background through BlendPixel using their
    // alpha.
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
    // One pass copies each top byte out, clears it and notes whether any was below 255. The
    // bitmap's top bytes are cleared even when the alpha is then dropped as opaque.
    opaque = opaque && alpha[i] == 255;
    p[i] &= 0xFFFFFF;
  }
  if (opaque) alpha.clear();
  return alpha;
}
