// JPEG, GIF, PNG, WebP and HEIF through the Windows Imaging Component, with
// the results the Linux readers give: the same sizes, the same pixel layout,
// the GIF's first image on its logical screen, the same stretch and filter
// after a reduced JPEG decode. WebP and HEIF need the system's codecs
// (extensions from the Store on Windows 10 and later); without them they
// fail as a format with no reader.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/PictureDecoder.h"
#include "platform/portable/DecoderSupport.h"
#include "platform/portable/PngWriter.h"
#include "platform/win32/WicCore.h"
#include "raster/Resample.h"
#include "system/Utf16.h"

namespace {

// Rewraps a failure's message in a TDecoded of another type, so an error from opening or decoding
// passes up unchanged through a function with a different result.
template <class T>
TDecoded<T> Failed(const std::string& message) {
  return TDecoded<T>::Fail(message);
}

// Only the decoder of `container` is tried and no pixels are copied; `image` is declared after
// `session`, so its COM objects are released before the session ends.
TDecoded<TSize> ReadSize(const TPictureSource& source, const GUID& container) {
  TWicSession session;
  const TDecoded<TWicImage> image = OpenWicImage(session, source, &container);
  if (!image.Ok()) return Failed<TSize>(image.Error());
  return TSize{image.Value().Width, image.Value().Height};
}

// The first frame's pixels through CopyWicPixels, which applies `limits` and keeps alpha beside
// the bitmap; the session again outlives the image.
TDecoded<TPicture> DecodeWhole(const TPictureSource& source, const GUID& container,
                               const TDecodeLimits& limits) {
  TWicSession session;
  const TDecoded<TWicImage> image = OpenWicImage(session, source, &container);
  if (!image.Ok()) return Failed<TPicture>(image.Error());
  return CopyWicPixels(session, image.Value().Frame.Get(), limits);
}

// Nearest source index for each of `to` destination positions (pixel centres).
std::vector<int> SampleMap(int from, int to) {
  std::vector<int> map(static_cast<size_t>(to));
  // Index i maps to floor((2i + 1) * from / (2 * to)), with 64-bit products so large sides cannot
  // overflow; from 10 to 4 gives 10/8, 30/8, 50/8, 70/8, that is 1, 3, 6, 8, and every index stays
  // below `from`.
  for (int i = 0; i < to; ++i)
    map[i] = static_cast<int>((int64_t{2} * i + 1) * from / (int64_t{2} * to));
  return map;
}

TBitmap Stretched(const TBitmap& source, TSize target) {
  // Nearest-neighbour stretch with no filtering: columns and rows are mapped once up front and the
  // same column map is reused for every row.
  const std::vector<int> columns = SampleMap(source.Width(), target.Width);
  const std::vector<int> rows = SampleMap(source.Height(), target.Height);
  TBitmap out(target.Width, target.Height);
  for (int y = 0; y < target.Height; ++y) {
    const TPixel* in = source.Row(rows[y]);
    TPixel* row = out.Row(y);
    for (int x = 0; x < target.Width; ++x) row[x] = in[columns[x]];
  }
  return out;
}

// A GIF's logical screen: its size and the colour where no image is.
struct TGifScreen {
  int Width = 0;
  int Height = 0;
  // Stays 0 (black) unless the file has a global colour table and its background index falls
  // inside it.
  TPixel Background = 0;
};

// Palette colours as 0x00RRGGBB, the decoder's (the file's table) before
// the frame's; an index past the palette reads as black.
std::vector<TPixel> PaletteOf(const TWicSession& session, IWICBitmapDecoder* decoder,
                              IWICBitmapFrameDecode* frame) {
  ComPtr<IWICPalette> palette;
  if (FAILED(session.Factory()->CreatePalette(&palette))) return {};
  // The decoder's palette is tried first; the frame's is used only when no decoder is given or
  // copying the decoder's fails, so a null `decoder` selects the frame's table.
  if ((!decoder || FAILED(decoder->CopyPalette(palette.Get()))) &&
      (!frame || FAILED(frame->CopyPalette(palette.Get()))))
    return {};
  UINT count = 0;
  palette->GetColorCount(&count);
  std::vector<WICColor> colors(count);
  UINT got = 0;
  if (count == 0 || FAILED(palette->GetColors(count, colors.data(), &got))) return {};
  std::vector<TPixel> out(got);
  // WICColor is 0xAARRGGBB: the mask drops alpha, so a transparent entry keeps only its colour.
  for (UINT i = 0; i < got; ++i) out[i] = colors[i] & 0xFFFFFF;
  return out;
}

TDecoded<TGifScreen> ReadGifScreen(const TWicSession& session, const TWicImage& image) {
  ComPtr<IWICMetadataQueryReader> reader;
  // The logical screen lives in the file's (decoder's) metadata, not the frame's; a missing width
  // or height fails the whole GIF.
  HRESULT hr = image.Decoder->GetMetadataQueryReader(&reader);
  if (FAILED(hr)) return Failed<TGifScreen>(WicMessage(hr));
  const auto width = WicMetadataNumber(reader.Get(), L"/logscrdesc/Width");
  const auto height = WicMetadataNumber(reader.Get(), L"/logscrdesc/Height");
  if (!width || !height) return Failed<TGifScreen>("GIF has no logical screen");
  TGifScreen screen{static_cast<int>(*width), static_cast<int>(*height), 0};
  const auto hasTable = WicMetadataNumber(reader.Get(), L"/logscrdesc/GlobalColorTableFlag");
  const auto index = WicMetadataNumber(reader.Get(), L"/logscrdesc/BackgroundColorIndex");
  // Without the global table flag the index refers to nothing, so the background stays black; a
  // negative or too large index is ignored the same way.
  if (hasTable.value_or(0) && index) {
    const std::vector<TPixel> global = PaletteOf(session, image.Decoder.Get(), nullptr);
    if (*index >= 0 && static_cast<size_t>(*index) < global.size())
      screen.Background = global[static_cast<size_t>(*index)];
  }
  return screen;
}

// The frame's colours: its own table, else the file's.
std::vector<TPixel> GifFramePalette(const TWicSession& session, const TWicImage& image) {
  ComPtr<IWICMetadataQueryReader> reader;
  bool local = false;
  // When the frame's metadata cannot be read, the frame is taken to have no local table and the
  // file's is used.
  if (SUCCEEDED(image.Frame->GetMetadataQueryReader(&reader)))
    local = WicMetadataNumber(reader.Get(), L"/imgdesc/LocalColorTableFlag").value_or(0) != 0;
  // The file's table as stored: a frame's copy may have its transparent
  // entry changed.
  return local ? PaletteOf(session, nullptr, image.Frame.Get())
               : PaletteOf(session, image.Decoder.Get(), image.Frame.Get());
}

// Draws the frame's indices at its offset on the screen, clipped.
std::optional<std::string> DrawGifFrame(const TWicSession& session, const TWicImage& image,
                                        TBitmap& screen) {
  // Returns a message on failure and nothing on success; `screen` is left partly drawn when rows
  // fail midway.
  const int w = image.Width, h = image.Height;
  if (w <= 0 || h <= 0) return std::string("GIF image has a bad size");
  WICPixelFormatGUID format{};
  image.Frame->GetPixelFormat(&format);
  // Only 8-bit indices are read: each pixel is one byte looked up in the palette.
  if (!IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed))
    return std::string("GIF frame is not indexed");
  const std::vector<TPixel> palette = GifFramePalette(session, image);
  if (palette.empty()) return std::string("GIF has no colour table");
  int left = 0, top = 0;
  ComPtr<IWICMetadataQueryReader> reader;
  if (SUCCEEDED(image.Frame->GetMetadataQueryReader(&reader))) {
    left = static_cast<int>(WicMetadataNumber(reader.Get(), L"/imgdesc/Left").value_or(0));
    top = static_cast<int>(WicMetadataNumber(reader.Get(), L"/imgdesc/Top").value_or(0));
  }
  std::vector<BYTE> line(static_cast<size_t>(w));
  for (int row = 0; row < h; ++row) {
    const int y = top + row;
    // Rows above or below the screen are skipped without being read, since each row is fetched on
    // its own.
    if (y < 0 || y >= screen.Height()) continue;
    // One row of w bytes per call, so the stride and the buffer size are both w.
    const WICRect rect{0, row, w, 1};
    // Damaged data ends the drawing; the rows read so far stay.
    if (FAILED(image.Frame->CopyPixels(&rect, static_cast<UINT>(w), static_cast<UINT>(w),
                                       line.data())))
      break;
    // Clip to the screen's columns: with left -3, w 10 and a screen 5 wide, x runs 3 to 7 onto
    // columns 0 to 4; with left 2, x runs 0 to 2 onto columns 2 to 4.
    const int x0 = std::max(0, -left), x1 = std::min(w, screen.Width() - left);
    TPixel* out = screen.Row(y);
    for (int x = x0; x < x1; ++x) out[left + x] = line[x] < palette.size() ? palette[line[x]] : 0;
  }
  return std::nullopt;
}

}  // namespace

TDecoded<TSize> ReadJpegSize(const TPictureSource& source) {
  return ReadSize(source, GUID_ContainerFormatJpeg);
}

// Only the bitmap is returned: any alpha plane that CopyWicPixels produced is dropped.
TDecoded<TBitmap> DecodeJpeg(const TPictureSource& source, const TDecodeLimits& limits) {
  TDecoded<TPicture> picture = DecodeWhole(source, GUID_ContainerFormatJpeg, limits);
  if (!picture.Ok()) return Failed<TBitmap>(picture.Error());
  return std::move(picture.Value().Bitmap);
}

TDecoded<TBitmap> DecodeJpegCovering(const TPictureSource& source, TSize cover,
                                     const TDecodeLimits& limits) {
  // The requested size is checked against the limits before the file is opened, so an oversized
  // request fails without decoding.
  if (auto e = CheckPictureSize(cover.Width, cover.Height, limits)) return Failed<TBitmap>(*e);
  TWicSession session;
  const TDecoded<TWicImage> image = OpenWicImage(session, source, &GUID_ContainerFormatJpeg);
  if (!image.Ok()) return Failed<TBitmap>(image.Error());
  const TWicImage& i = image.Value();
  // Only the sides of the full picture are capped: it is decoded reduced.
  if (i.Width > limits.MaxSide || i.Height > limits.MaxSide)
    return Failed<TBitmap>("picture too large (" + std::to_string(i.Width) + "x" +
                           std::to_string(i.Height) + ")");
  // The result has the covering scale: at least `cover` on each side and at most full size, not
  // `cover` itself.
  return DecodeWicCovering(session, i, cover, limits);
}

TDecoded<TBitmap> DecodeJpegSmooth(const TPictureSource& source, TSize target,
                                   const TDecodeLimits& limits) {
  // Decodes at the smallest covering scale, then filters down to exactly `target` with
  // ResampleSmooth.
  TDecoded<TBitmap> covering = DecodeJpegCovering(source, target, limits);
  if (!covering.Ok()) return covering;
  TBitmap out(target.Width, target.Height);
  ResampleSmooth(covering.Value(), out);
  return out;
}

TDecoded<TBitmap> DecodeJpegScaled(const TPictureSource& source, TSize target,
                                   const TDecodeLimits& limits) {
  const TDecoded<TBitmap> covering = DecodeJpegCovering(source, target, limits);
  if (!covering.Ok()) return covering;
  // Reduced to `target` by nearest-neighbour sampling rather than by filtering.
  return Stretched(covering.Value(), target);
}

TDecoded<TSize> ReadGifSize(const TPictureSource& source) {
  TWicSession session;
  const TDecoded<TWicImage> image = OpenWicImage(session, source, &GUID_ContainerFormatGif);
  if (!image.Ok()) return Failed<TSize>(image.Error());
  // The logical screen's size, which can differ from the first frame's own size that OpenWicImage
  // reports.
  const TDecoded<TGifScreen> screen = ReadGifScreen(session, image.Value());
  if (!screen.Ok()) return Failed<TSize>(screen.Error());
  return TSize{screen.Value().Width, screen.Value().Height};
}

TDecoded<TBitmap> DecodeGif(const TPictureSource& source, const TDecodeLimits& limits) {
  TWicSession session;
  const TDecoded<TWicImage> image = OpenWicImage(session, source, &GUID_ContainerFormatGif);
  if (!image.Ok()) return Failed<TBitmap>(image.Error());
  const TDecoded<TGifScreen> screen = ReadGifScreen(session, image.Value());
  if (!screen.Ok()) return Failed<TBitmap>(screen.Error());
  const TGifScreen& s = screen.Value();
  // The screen is checked in full against the limits, the frame only by its sides, since the frame
  // is drawn clipped onto the screen rather than kept as a bitmap of its own.
  if (auto e = CheckPictureSize(s.Width, s.Height, limits)) return Failed<TBitmap>(*e);
  if (image.Value().Width > limits.MaxSide || image.Value().Height > limits.MaxSide)
    return Failed<TBitmap>("GIF image has a bad size");
  // The screen starts filled with the background colour; the first frame is drawn over it, and
  // later frames are never read.
  TBitmap bitmap(s.Width, s.Height, s.Background);
  if (auto e = DrawGifFrame(session, image.Value(), bitmap)) return Failed<TBitmap>(*e);
  return bitmap;
}

// WIC decodes the whole frame; the rows are handed on from it.
TDecoded<TSize> DecodeGifRows(const TPictureSource& source, TRowSink& sink,
                              const TDecodeLimits& limits) {
  // The whole screen is decoded first, so rows reach `sink` only once every row exists; on any
  // failure no row is fed.
  const TDecoded<TBitmap> screen = DecodeGif(source, limits);
  if (!screen.Ok()) return Failed<TSize>(screen.Error());
  FeedRows(screen.Value(), false, sink);
  return screen.Value().Size();
}

TDecoded<TSize> ReadPngSize(const TPictureSource& source) {
  return ReadSize(source, GUID_ContainerFormatPng);
}

TDecoded<TPicture> DecodePng(const TPictureSource& source, const TDecodeLimits& limits) {
  return DecodeWhole(source, GUID_ContainerFormatPng, limits);
}

TDecoded<TSize> DecodePngRows(const TPictureSource& source, TRowSink& sink,
                              const TDecodeLimits& limits) {
  const TDecoded<TPicture> picture = DecodePng(source, limits);
  if (!picture.Ok()) return Failed<TSize>(picture.Error());
  // Rows and alpha go to `sink` through FeedPicture after the full decode; the returned size is
  // the bitmap's.
  FeedPicture(picture.Value(), sink);
  return picture.Value().Bitmap.Size();
}

TDecoded<TBitmap> ReadPngFile(const std::string& path) {
  TDecoded<TPicture> picture = DecodePng(TPictureSource::File(path));
  if (!picture.Ok()) return Failed<TBitmap>(picture.Error());
  return FlattenPicture(std::move(picture.Value()), 0);
}

TDecoded<TSize> ReadWebpSize(const TPictureSource& source) {
  return ReadSize(source, GUID_ContainerFormatWebp);
}

TDecoded<TPicture> DecodeWebp(const TPictureSource& source, const TDecodeLimits& limits) {
  return DecodeWhole(source, GUID_ContainerFormatWebp, limits);
}

// WIC's scaler averages the area of each target pixel (Fant) as libwebp's
// scaling does.
TDecoded<TPicture> DecodeWebpScaled(const TPictureSource& source, TSize target,
                                    const TDecodeLimits& limits) {
  // The target size is checked against the limits; the full picture is checked only by its sides,
  // since the bitmap copied out has the target's size.
  if (auto e = CheckPictureSize(target.Width, target.Height, limits)) return Failed<TPicture>(*e);
  TWicSession session;
  const TDecoded<TWicImage> image = OpenWicImage(session, source, &GUID_ContainerFormatWebp);
  if (!image.Ok()) return Failed<TPicture>(image.Error());
  const TWicImage& i = image.Value();
  if (i.Width > limits.MaxSide || i.Height > limits.MaxSide)
    return Failed<TPicture>("picture too large (" + std::to_string(i.Width) + "x" +
                            std::to_string(i.Height) + ")");
  ComPtr<IWICBitmapScaler> scaler;
  // One failure check covers both creating the scaler and initialising it on the frame.
  HRESULT hr = session.Factory()->CreateBitmapScaler(&scaler);
  if (SUCCEEDED(hr))
    hr = scaler->Initialize(i.Frame.Get(), static_cast<UINT>(target.Width),
                            static_cast<UINT>(target.Height), WICBitmapInterpolationModeFant);
  if (FAILED(hr)) return Failed<TPicture>(WicMessage(hr));
  // CopyWicPixels pulls the frame through the scaler, so the pixels arrive already at `target`
  // size.
  return CopyWicPixels(session, scaler.Get(), limits);
}

TDecoded<TSize> ReadHeifSize(const TPictureSource& source) {
  return ReadSize(source, GUID_ContainerFormatHeif);
}

// The primary image as the codec delivers it; its EXIF orientation turns it
// afterwards, like a JPEG.
TDecoded<TPicture> DecodeHeif(const TPictureSource& source, const TDecodeLimits& limits) {
  return DecodeWhole(source, GUID_ContainerFormatHeif, limits);
}

TDecoded<TSize> DecodeHeifRows(const TPictureSource& source, TRowSink& sink,
                               const TDecodeLimits& limits) {
  const TDecoded<TPicture> picture = DecodeHeif(source, limits);
  if (!picture.Ok()) return Failed<TSize>(picture.Error());
  FeedPicture(picture.Value(), sink);
  return picture.Value().Bitmap.Size();
}

int ReadExifOrientation(const TPictureSource& source) {
  // A session of its own, so the orientation can be read on any thread.
  TWicSession session;
  return WicOrientation(session, source);
}

// Our own encoder (portable/PngWriter.cpp) rather than WIC's: the same
// bitmap gives the same bytes as on Linux.
std::string WritePngFile(const std::string& path, const TBitmap& bitmap) {
  std::string error;
  // An empty encoding means failure, with `error` set by EncodePng; no file is created then.
  const std::vector<uint8_t> bytes = EncodePng(bitmap, error);
  if (bytes.empty()) return error;
  // The UTF-8 path goes through UTF-16 so that _wfopen can open names outside the ANSI code page.
  const std::wstring wide = WideFromUtf8(path);
  std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(wide.c_str(), L"wb"), &std::fclose);
  if (!file) return path + ": " + std::strerror(errno);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    return path + ": " + std::strerror(errno);
  // Closing is checked apart from writing, since buffered bytes are written at close; the release
  // keeps the deleter from closing the file a second time.
  if (std::fclose(file.release()) != 0) return path + ": " + std::strerror(errno);
  return {};
}
