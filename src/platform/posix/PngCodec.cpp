// PNG through libpng. libpng reports errors by longjmp, so every call that can
// fail runs inside a small step function that holds no C++ object with a
// destructor; the resources live in the callers.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"
#include "platform/portable/PngWriter.h"
#include "system/Files.h"

namespace {

using TFile = std::unique_ptr<FILE, int (*)(FILE*)>;

struct TMemoryInput {
  std::span<const uint8_t> Bytes;
  size_t Pos = 0;
};

// State the error handler reaches through libpng's error pointer.
struct TPngContext {
  char Message[200] = "";
  png_uint_32 Width = 0;
  png_uint_32 Height = 0;
  size_t StoredRowBytes = 0;  // of a row as the file stores it, unfiltered
  int RowsDone = 0;
};

void OnError(png_structp png, png_const_charp message) {
  auto* ctx = static_cast<TPngContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->Message, sizeof ctx->Message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep data, size_t length) {
  auto* in = static_cast<TMemoryInput*>(png_get_io_ptr(png));
  if (in->Bytes.size() - in->Pos < length) png_error(png, "unexpected end of data");
  std::memcpy(data, in->Bytes.data() + in->Pos, length);
  in->Pos += length;
}

// libpng's read structure with its info structure.
class TPngReader {
 public:
  TPngReader() {
    FPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &FContext, OnError, OnWarning);
    if (FPng) FInfo = png_create_info_struct(FPng);
  }
  ~TPngReader() { png_destroy_read_struct(&FPng, &FInfo, nullptr); }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;

  [[nodiscard]] bool Valid() const { return FPng && FInfo; }
  png_structp Png() { return FPng; }
  png_infop Info() { return FInfo; }
  TPngContext& Context() { return FContext; }

 private:
  TPngContext FContext;
  png_structp FPng = nullptr;
  png_infop FInfo = nullptr;
};

// Reads the header.
bool ReadHeaderStep(png_structp png, png_infop info, TPngContext& ctx) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Our own size check applies to the picture. Ancillary chunks other than
  // transparency are skipped unread: libpng would allocate whatever length a
  // text chunk claims.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  ctx.Width = png_get_image_width(png, info);
  ctx.Height = png_get_image_height(png, info);
  ctx.StoredRowBytes = png_get_rowbytes(png, info);
  return true;
}

// Sets the transforms that give 8-bit B, G, R, A bytes, which on a
// little-endian machine are 0xAARRGGBB words. libpng takes its row buffers
// here, so only after the size check.
bool TransformStep(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRowStep(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadPassesStep(png_structp png, png_bytepp rows, int passes, TPngContext& ctx) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int pass = 0; pass < passes; ++pass)
    for (ctx.RowsDone = 0; ctx.RowsDone < static_cast<int>(ctx.Height); ++ctx.RowsDone)
      png_read_row(png, rows[ctx.RowsDone], nullptr);
  return true;
}

// Opens `source` on the reader; `file` or `memory` keeps the input alive.
std::optional<std::string> Attach(TPngReader& r, const TPictureSource& source, TFileHandle& file,
                                  TMemoryInput& memory) {
  if (!r.Valid()) return "out of memory";
  if (source.InMemory()) {
    memory.Bytes = source.Bytes();
    png_set_read_fn(r.Png(), &memory, ReadFromMemory);
    return std::nullopt;
  }
  std::string whyNot;
  file = OpenFileForRead(source.Path(), &whyNot);
  if (!file) return whyNot;
  png_init_io(r.Png(), file.get());
  return std::nullopt;
}

// The bytes of image data (IDAT chunks) the source holds, found by walking
// the chunk headers; a chunk cut by the end of the file counts what is there.
uint64_t ImageDataBytes(const TPictureSource& source) {
  constexpr uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
  uint8_t head[8];
  uint64_t total = 0;
  if (source.InMemory()) {
    const std::span<const uint8_t> b = source.Bytes();
    for (size_t at = 8; at + 8 <= b.size();) {
      const uint64_t length = uint64_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
      if (std::memcmp(b.data() + at + 4, kIdat, 4) == 0)
        total += std::min<uint64_t>(length, b.size() - at - 8);
      at += 12 + length;
      if (at < 12 + length) break;
    }
    return total;
  }
  const TFileHandle file = OpenFileForRead(source.Path());
  if (!file || std::fseek(file.get(), 8, SEEK_SET) != 0) return 0;
  const auto size = SourceLength(source);
  const uint64_t end = size.Ok() ? size.Value() : 0;
  uint64_t at = 8;
  while (at + 8 <= end && std::fread(head, 1, 8, file.get()) == 8) {
    const uint64_t length = uint64_t{head[0]} << 24 | head[1] << 16 | head[2] << 8 | head[3];
    if (std::memcmp(head + 4, kIdat, 4) == 0) total += std::min<uint64_t>(length, end - at - 8);
    at += 12 + length;
    if (at > end || std::fseek(file.get(), static_cast<long>(at), SEEK_SET) != 0) break;
  }
  return total;
}

// Deflate packs at most 1032 bytes into one, so the image data bounds the
// rows a file can fill. A file that cannot fill its picture is refused
// before the picture is allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Rows that damaged data left out stay opaque black.
constexpr TPixel kMissing = 0xFF000000;

TDecoded<TSize> DecodeAttached(TPngReader& r, const TPictureSource& source, TRowSink& sink,
                               const TDecodeLimits& limits) {
  TPngContext& ctx = r.Context();
  if (!ReadHeaderStep(r.Png(), r.Info(), ctx)) return TDecoded<TSize>::Fail(ctx.Message);
  if (auto e = CheckPictureSize(ctx.Width, ctx.Height, limits)) return TDecoded<TSize>::Fail(*e);
  const uint64_t data = ImageDataBytes(source);
  if (data * kMaxDeflateRatio < uint64_t{ctx.Height} * ctx.StoredRowBytes)
    return TDecoded<TSize>::Fail("PNG too short for its size (" + std::to_string(data) +
                                 " bytes of image data)");
  const TSize size{static_cast<int>(ctx.Width), static_cast<int>(ctx.Height)};
  const bool interlaced = png_get_interlace_type(r.Png(), r.Info()) != PNG_INTERLACE_NONE;
  if (interlaced) {
    if (auto e = CheckHeldBytes(int64_t{4} * size.Width * size.Height, "interlaced PNG", limits))
      return TDecoded<TSize>::Fail(*e);
  }
  if (!TransformStep(r.Png(), r.Info())) return TDecoded<TSize>::Fail(ctx.Message);
  if (interlaced) {
    // Every pass adds pixels to every part of the picture: it is held whole.
    TBitmap picture(size.Width, size.Height, kMissing);
    std::vector<png_bytep> rows(ctx.Height);
    for (png_uint_32 y = 0; y < ctx.Height; ++y)
      rows[y] = reinterpret_cast<png_bytep>(picture.Row(static_cast<int>(y)));
    // Damaged data after the header keeps the rows decoded so far.
    ReadPassesStep(r.Png(), rows.data(), png_set_interlace_handling(r.Png()), ctx);
    FeedRows(picture, true, sink);
    return size;
  }
  sink.Begin(size, true);
  bool reading = true;
  for (int y = 0; y < size.Height; ++y) {
    TPixel* row = sink.NextRow();
    reading = reading && ReadRowStep(r.Png(), reinterpret_cast<png_bytep>(row));
    if (!reading) std::fill(row, row + size.Width, kMissing);
    sink.AddRow();
  }
  return size;
}

}  // namespace

TDecoded<TSize> ReadPngSize(const TPictureSource& source) {
  TPngReader r;
  TFileHandle file;
  TMemoryInput memory;
  if (auto e = Attach(r, source, file, memory)) return TDecoded<TSize>::Fail(*e);
  if (!ReadHeaderStep(r.Png(), r.Info(), r.Context()))
    return TDecoded<TSize>::Fail(r.Context().Message);
  return TSize{static_cast<int>(std::min<png_uint_32>(r.Context().Width, 0x7FFFFFFF)),
               static_cast<int>(std::min<png_uint_32>(r.Context().Height, 0x7FFFFFFF))};
}

TDecoded<TSize> DecodePngRows(const TPictureSource& source, TRowSink& sink,
                              const TDecodeLimits& limits) {
  TPngReader r;
  TFileHandle file;
  TMemoryInput memory;
  if (auto e = Attach(r, source, file, memory)) return TDecoded<TSize>::Fail(*e);
  if (limits.IgnoreChecksums) png_set_crc_action(r.Png(), PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  return DecodeAttached(r, source, sink, limits);
}

TDecoded<TPicture> DecodePng(const TPictureSource& source, const TDecodeLimits& limits) {
  TPictureRows rows;
  const auto decoded = DecodePngRows(source, rows, limits);
  if (!decoded.Ok()) return TDecoded<TPicture>::Fail(decoded.Error());
  return rows.Take();
}

TDecoded<TBitmap> ReadPngFile(const std::string& path) {
  TDecoded<TPicture> picture = DecodePng(TPictureSource::File(path));
  if (!picture.Ok()) return TDecoded<TBitmap>::Fail(picture.Error());
  return FlattenPicture(std::move(picture.Value()), 0);
}

// Our own encoder (portable/PngWriter.cpp), as on Windows: the same bitmap
// gives the same bytes on both systems.
std::string WritePngFile(const std::string& path, const TBitmap& bitmap) {
  std::string error;
  const std::vector<uint8_t> bytes = EncodePng(bitmap, error);
  if (bytes.empty()) return error;
  TFile file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return path + ": " + std::strerror(errno);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    return path + ": " + std::strerror(errno);
  if (std::fclose(file.release()) != 0) return path + ": " + std::strerror(errno);
  return {};
}
