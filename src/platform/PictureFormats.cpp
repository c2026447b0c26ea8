// Loading a picture file in one pass: the extension picks a row of the
// format table, the decoder delivers the picture at the size it will be shown
// at where it can (a JPEG or WebP shrinks while it decodes), the transparent
// parts are blended onto the background colour and the picture is turned
// upright as its EXIF orientation says.
#include "platform/PictureFormats.h"

#include "base/StrUtil.h"
#include "raster/Resample.h"

TSize FittedSize(TSize p, TSize c, bool enlarge) {
  if (!enlarge && p.Width <= c.Width && p.Height <= c.Height) return p;
  const double rw = static_cast<double>(p.Width) / c.Width;
  const double rh = static_cast<double>(p.Height) / c.Height;
  if (rw > rh) return {c.Width, static_cast<int>(p.Height / rw)};
  return {static_cast<int>(p.Width / rh), c.Height};
}

namespace {

TSize Turned(TSize s, int orientation) {
  return SwapsSides(orientation) ? TSize{s.Height, s.Width} : s;
}

// The size to decode a picture stored at `stored` at: its fitted size when
// turned by `orientation` and fitted, turned back.
TSize StoredTarget(TSize stored, int orientation, const TLoadRequest& request) {
  const TSize shown = Turned(stored, orientation);
  if (!request.Fit) return stored;
  return Turned(FittedSize(shown, request.Control, request.Enlarge), orientation);
}

// True when `target` is a real reduction of `full`.
bool Shrinks(TSize target, TSize full) {
  return target.Width > 0 && target.Height > 0 && target.Width <= full.Width &&
         target.Height <= full.Height && target != full;
}

// The decoded picture, blended onto the background and turned upright.
TDecoded<TBitmap> Shown(TDecoded<TPicture> decoded, int orientation, TPixel background) {
  if (!decoded.Ok()) return TDecoded<TBitmap>::Fail(decoded.Error());
  return Oriented(FlattenPicture(std::move(decoded.Value()), background), orientation);
}

TDecoded<TBitmap> Shown(TDecoded<TBitmap> decoded, int orientation) {
  if (!decoded.Ok()) return decoded;
  return Oriented(std::move(decoded.Value()), orientation);
}

// A JPEG that will be shrunk is decoded at its fitted size (smooth: through
// the filter as its rows come), so the full-size picture is never held; the fitted size is
// the one computed from the full dimensions, and fitting then finds nothing
// to do.
TDecoded<TBitmap> LoadJpeg(const TPictureSource& source, const TLoadRequest& request) {
  const int orientation = ReadExifOrientation(source);
  if (request.Fit) {
    const auto full = ReadJpegSize(source);
    if (!full.Ok()) return TDecoded<TBitmap>::Fail(full.Error());
    const TSize t = StoredTarget(full.Value(), orientation, request);
    if (Shrinks(t, full.Value()))
      return Shown(request.Smooth ? DecodeJpegSmooth(source, t) : DecodeJpegScaled(source, t),
                   orientation);
  }
  return Shown(DecodeJpeg(source), orientation);
}

// A WebP that will be shrunk is scaled by libwebp while it decodes (area
// averaging, also with the plain stretch), so neither the full-size picture
// nor a header claiming a huge one costs more than the fitted size.
TDecoded<TBitmap> LoadWebp(const TPictureSource& source, const TLoadRequest& request) {
  const int orientation = ReadExifOrientation(source);
  if (request.Fit) {
    const auto full = ReadWebpSize(source);
    if (!full.Ok()) return TDecoded<TBitmap>::Fail(full.Error());
    const TSize t = StoredTarget(full.Value(), orientation, request);
    if (Shrinks(t, full.Value()))
      return Shown(DecodeWebpScaled(source, t), orientation, request.Background);
  }
  return Shown(DecodeWebp(source), orientation, request.Background);
}

TDecoded<TBitmap> LoadGif(const TPictureSource& source, const TLoadRequest&) {
  return DecodeGif(source);
}
TDecoded<TBitmap> LoadBmp(const TPictureSource& source, const TLoadRequest&) {
  return DecodeBmp(source);
}
TDecoded<TBitmap> LoadIco(const TPictureSource& source, const TLoadRequest& request) {
  return Shown(DecodeIco(source), 1, request.Background);
}
TDecoded<TBitmap> LoadPng(const TPictureSource& source, const TLoadRequest& request) {
  return Shown(DecodePng(source), ReadExifOrientation(source), request.Background);
}
TDecoded<TBitmap> LoadHeif(const TPictureSource& source, const TLoadRequest& request) {
  return Shown(DecodeHeif(source), ReadExifOrientation(source), request.Background);
}
// A metafile is drawn at the size it is shown at, so fitting finds nothing
// left to do.
TDecoded<TBitmap> LoadMetafile(const TPictureSource& source, const TLoadRequest& request) {
  const auto size = ReadMetafileSize(source);
  if (!size.Ok()) return TDecoded<TBitmap>::Fail(size.Error());
  const TSize target =
      request.Fit ? FittedSize(size.Value(), request.Control, request.Enlarge) : size.Value();
  return Shown(DecodeMetafile(source, target), 1, request.Background);
}

constexpr TPictureFormat kPictureFormats[] = {
    {".JPG", LoadJpeg, true},      {".JPEG", LoadJpeg, true},  {".JPE", LoadJpeg, true},
    {".JFIF", LoadJpeg, true},     {".GIF", LoadGif, true},    {".BMP", LoadBmp, false},
    {".ICO", LoadIco, false},      {".PNG", LoadPng, false},   {".WEBP", LoadWebp, false},
    {".HEIC", LoadHeif, false},    {".HEIF", LoadHeif, false}, {".WMF", LoadMetafile, false},
    {".EMF", LoadMetafile, false},
};

}  // namespace

std::vector<std::string> PictureFileExtensions() {
  std::vector<std::string> extensions;
  for (const TPictureFormat& f : kPictureFormats) extensions.emplace_back(f.Extension);
  return extensions;
}

const TPictureFormat* FindPictureFormat(std::string_view extension) {
  const std::string upper = UpperCase(std::string(extension));
  for (const TPictureFormat& f : kPictureFormats)
    if (upper == f.Extension) return &f;
  return nullptr;
}
