// Picture decoders: one file format each, chosen by the caller. Every decoder
// offers a cheap header read (the size, no pixels) apart from the pixel
// decode, so that a caller can fit a picture before paying for its pixels.
// Errors come back as values with a one-line message; bad input never
// crashes and never allocates beyond the limits below.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "raster/Bitmap.h"

// Where the encoded bytes come from: a file (read as a stream where the
// format allows, so a large file is never held whole) or memory.
class TPictureSource {
 public:
  [[nodiscard]] static TPictureSource File(std::string path) {
    TPictureSource s;
    s.FPath = std::move(path);
    return s;
  }
  [[nodiscard]] static TPictureSource Memory(std::span<const uint8_t> bytes) {
    TPictureSource s;
    s.FBytes = bytes;
    s.FInMemory = true;
    return s;
  }
  [[nodiscard]] bool InMemory() const { return FInMemory; }
  [[nodiscard]] const std::string& Path() const { return FPath; }
  [[nodiscard]] std::span<const uint8_t> Bytes() const { return FBytes; }

 private:
  std::string FPath;
  std::span<const uint8_t> FBytes;
  bool FInMemory = false;
};

// A value or the reason there is none.
template <class T>
class TDecoded {
 public:
  TDecoded(T value) : FState(std::move(value)) {}  // NOLINT: implicit on purpose
  [[nodiscard]] static TDecoded Fail(std::string message) {
    return TDecoded(std::in_place_index<1>, std::move(message));
  }
  [[nodiscard]] bool Ok() const { return FState.index() == 0; }
  [[nodiscard]] const std::string& Error() const { return std::get<1>(FState); }
  [[nodiscard]] T& Value() { return std::get<0>(FState); }
  [[nodiscard]] const T& Value() const { return std::get<0>(FState); }

 private:
  template <class... A>
  explicit TDecoded(std::in_place_index_t<1> i, A&&... a) : FState(i, std::forward<A>(a)...) {}
  std::variant<T, std::string> FState;
};

// A picture that may have transparent parts (icons, PNG with alpha). Alpha is
// empty when every pixel is opaque, else one byte per pixel, row by row
// (0 transparent, 255 opaque). Bitmap holds the colour without blending.
struct TPicture {
  TBitmap Bitmap;
  std::vector<uint8_t> Alpha;
};

// Caps every decoder honours before it allocates pixels: a header claiming a
// larger picture fails. The defaults take any camera photo of today.
struct TDecodeLimits {
  int MaxSide = 65535;
  int64_t MaxPixels = int64_t{1} << 26;  // 64 M pixels
  // A reduced decode (JPEG) holds only the reduced picture but still reads
  // every block of the source, so its time follows the source's area: 256 M
  // pixels take a fraction of a second even when the data is missing.
  int64_t MaxSourcePixels = int64_t{1} << 28;
  // What a decoder that cannot give a row before it has decoded the whole
  // picture (progressive JPEG, interlaced PNG and GIF, HEIF, lossless WebP,
  // run-length BMP) may hold for it; a larger picture is refused before
  // decoding. Decoders that give rows as they go hold a few rows.
  int64_t MaxHeldBytes = int64_t{1} << 28;  // 256 MB
  // For fuzzing only: take chunks whose checksums are wrong, so that mutated
  // data reaches the decoding instead of stopping at the check (PNG).
  bool IgnoreChecksums = false;
};

// Where a decoder that delivers its picture row by row, top to bottom, puts
// it. A sink may scale each row as it comes (the loader fits pictures so),
// so that only what it keeps is held. Once Begin is called every row comes:
// rows that damaged data left out come as the format leaves them (black,
// or a GIF's background).
class TRowSink {
 public:
  virtual ~TRowSink() = default;
  // The picture's size, before the first row. With `alpha` the top byte of
  // each pixel is its alpha (0xAARRGGBB), otherwise it is 0.
  virtual void Begin(TSize size, bool alpha) = 0;
  // Room for the next row: Width pixels, written by the decoder.
  [[nodiscard]] virtual TPixel* NextRow() = 0;
  // Takes the row written into NextRow()'s room.
  virtual void AddRow() = 0;
};

// The picture on a plain background: alpha blended onto `background`, in
// place (pass an rvalue to avoid a copy).
[[nodiscard]] TBitmap FlattenPicture(TPicture picture, TPixel background);

// JPEG (libjpeg-turbo). The scaled decode produces exactly `target` size by a
// nearest-neighbour stretch, decoding at the smallest DCT scale whose output
// still covers `target`, one row band at a time: the full-size picture is
// never held in memory.
[[nodiscard]] TDecoded<TSize> ReadJpegSize(const TPictureSource& source);
[[nodiscard]] TDecoded<TBitmap> DecodeJpeg(const TPictureSource& source,
                                           const TDecodeLimits& limits = {});
// The picture at the smallest DCT scale n/8 whose output still covers
// `cover` in both dimensions (at most full size), for a filtered resample
// to follow.
[[nodiscard]] TDecoded<TBitmap> DecodeJpegCovering(const TPictureSource& source, TSize cover,
                                                   const TDecodeLimits& limits = {});
// Exactly `target` size, filtered (see ResampleSmooth in raster/Resample.h):
// decoded at the scale DecodeJpegCovering picks (4/8 where it picks 3/8 for
// subsampled chroma, which libjpeg-turbo decodes faster), each row fed to
// the filter as it comes, so neither the full nor the reduced picture is
// held. A large picture of one scan is decoded by two threads while the
// second finds a core free, each taking a band; the pixels are those of one
// thread.
[[nodiscard]] TDecoded<TBitmap> DecodeJpegSmooth(const TPictureSource& source, TSize target,
                                                 const TDecodeLimits& limits = {});
[[nodiscard]] TDecoded<TBitmap> DecodeJpegScaled(const TPictureSource& source, TSize target,
                                                 const TDecodeLimits& limits = {});

// GIF (giflib): the first image on a bitmap of the logical screen's size.
[[nodiscard]] TDecoded<TSize> ReadGifSize(const TPictureSource& source);
[[nodiscard]] TDecoded<TBitmap> DecodeGif(const TPictureSource& source,
                                          const TDecodeLimits& limits = {});
// The same into `sink`: an image that is not interlaced is read a row at a
// time; an interlaced one is held as palette indices (a byte a pixel).
// Returns the screen's size.
[[nodiscard]] TDecoded<TSize> DecodeGifRows(const TPictureSource& source, TRowSink& sink,
                                            const TDecodeLimits& limits = {});

// Windows bitmap: 1, 4, 8, 16, 24 and 32 bits per pixel, RLE4 and RLE8.
[[nodiscard]] TDecoded<TSize> ReadBmpSize(const TPictureSource& source);
[[nodiscard]] TDecoded<TBitmap> DecodeBmp(const TPictureSource& source,
                                          const TDecodeLimits& limits = {});
// The same into `sink`, reading each stored row from the file as it is
// needed; run-length data is decoded whole first.
[[nodiscard]] TDecoded<TSize> DecodeBmpRows(const TPictureSource& source, TRowSink& sink,
                                            const TDecodeLimits& limits = {});

// Windows icon: the best entry (largest, then deepest colour), with its
// transparent parts in Alpha.
[[nodiscard]] TDecoded<TSize> ReadIcoSize(const TPictureSource& source);
[[nodiscard]] TDecoded<TPicture> DecodeIco(const TPictureSource& source,
                                           const TDecodeLimits& limits = {});

// PNG (libpng): any bit depth and colour type, as 8-bit colour plus alpha.
[[nodiscard]] TDecoded<TSize> ReadPngSize(const TPictureSource& source);
[[nodiscard]] TDecoded<TPicture> DecodePng(const TPictureSource& source,
                                           const TDecodeLimits& limits = {});
// The same into `sink` (rows with alpha), a row at a time; an interlaced
// picture is decoded whole first.
[[nodiscard]] TDecoded<TSize> DecodePngRows(const TPictureSource& source, TRowSink& sink,
                                            const TDecodeLimits& limits = {});
// WebP (libwebp): lossy and lossless stills with their alpha; animations
// fail. The scaled decode produces exactly `target` size, scaling while it
// decodes (area averaging).
[[nodiscard]] TDecoded<TSize> ReadWebpSize(const TPictureSource& source);
[[nodiscard]] TDecoded<TPicture> DecodeWebp(const TPictureSource& source,
                                            const TDecodeLimits& limits = {});
[[nodiscard]] TDecoded<TPicture> DecodeWebpScaled(const TPictureSource& source, TSize target,
                                                  const TDecodeLimits& limits = {});

// HEIF and HEIC (libheif): the primary image with its alpha, turned by the
// file's transformations unless it has an EXIF orientation (then as stored,
// for the caller to turn like a JPEG).
[[nodiscard]] TDecoded<TSize> ReadHeifSize(const TPictureSource& source);
[[nodiscard]] TDecoded<TPicture> DecodeHeif(const TPictureSource& source,
                                            const TDecodeLimits& limits = {});
// The same into `sink`: libheif decodes the whole picture, whose rows then
// go to the sink instead of into a bitmap of that size.
[[nodiscard]] TDecoded<TSize> DecodeHeifRows(const TPictureSource& source, TRowSink& sink,
                                             const TDecodeLimits& limits = {});

// Windows metafiles: enhanced metafiles (".EMF") and placeable Windows
// metafiles (".WMF" with the 22-byte header that gives their size), drawn by
// the system's metafile playback where it has one (Windows); elsewhere both
// fail with their reason. A metafile is drawing commands, so it is drawn at
// the size it will be shown at instead of being scaled afterwards. The size
// is an EMF's frame or a WMF's box at 96 pixels per inch.
[[nodiscard]] TDecoded<TSize> ReadMetafileSize(const TPictureSource& source);
// The metafile drawn to fill exactly `target`; what it leaves undrawn is
// transparent in Alpha.
[[nodiscard]] TDecoded<TPicture> DecodeMetafile(const TPictureSource& source, TSize target,
                                                const TDecodeLimits& limits = {});

// How a JPEG, PNG, WebP or HEIF file asks to be shown: its EXIF
// orientation, 1 to 8 (see Oriented in raster/Resample.h); 1 when it has
// none, and for every other format.
[[nodiscard]] int ReadExifOrientation(const TPictureSource& source);

// Any PNG file as 24-bit colour, alpha blended onto black.
[[nodiscard]] TDecoded<TBitmap> ReadPngFile(const std::string& path);
// Writes `bitmap` as a 24-bit PNG. Returns an error message, empty on success.
[[nodiscard]] std::string WritePngFile(const std::string& path, const TBitmap& bitmap);
