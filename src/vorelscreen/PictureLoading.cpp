// Loading a picture file into Picture in one pass: the extension picks a
// row of the format table, the decoder delivers the picture at the size it
// will be shown at where it can (a JPEG or WebP shrinks while it decodes),
// the transparent parts are blended onto the background colour, the picture
// is turned upright as its EXIF orientation says, fitted to the control and
// padded to the previous picture. Picture changes once, at the end.

#include <algorithm>

#include "base/Paths.h"
#include "base/StrUtil.h"
#include "raster/Blit.h"
#include "raster/Resample.h"
#include "vorelscreen/FittedPicture.h"
#include "vorelscreen/Vorelscreen.h"

namespace {

// The size FitPictureToControl gives a picture of size `p` on a control of
// size `c`; the picture's own size when it stays as it is.
TPictureSize FittedSize(TPictureSize p, TPictureSize c, bool enlarge) {
  if (!enlarge && p.Width <= c.Width && p.Height <= c.Height) return p;
  const double rw = static_cast<double>(p.Width) / c.Width;
  const double rh = static_cast<double>(p.Height) / c.Height;
  if (rw > rh) return {c.Width, static_cast<int>(p.Height / rw)};
  return {static_cast<int>(p.Width / rh), c.Height};
}

// What the loader asks of a decoder: fit into `Control` (when `Fit`), with a
// filtered resample (when `Smooth`), transparent parts on `Background`.
struct TLoadRequest {
  bool Fit = false;
  bool Enlarge = false;
  bool Smooth = false;
  TPictureSize Control;
  TPixel Background = 0;
};

TPictureSize Turned(TPictureSize s, int orientation) {
  return SwapsSides(orientation) ? TPictureSize{s.Height, s.Width} : s;
}

// The size to decode a picture stored at `stored` at: its fitted size when
// turned by `orientation` and fitted, turned back.
TPictureSize StoredTarget(TPictureSize stored, int orientation, const TLoadRequest& request) {
  const TPictureSize shown = Turned(stored, orientation);
  if (!request.Fit) return stored;
  return Turned(FittedSize(shown, request.Control, request.Enlarge), orientation);
}

// True when `target` is a real reduction of `full`.
bool Shrinks(TPictureSize target, TPictureSize full) {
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
    const TPictureSize t = StoredTarget(full.Value(), orientation, request);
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
    const TPictureSize t = StoredTarget(full.Value(), orientation, request);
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
  const TPictureSize target =
      request.Fit ? FittedSize(size.Value(), request.Control, request.Enlarge) : size.Value();
  return Shown(DecodeMetafile(source, target), 1, request.Background);
}

// One row per extension the loader knows, compared in upper case, so any
// mix of cases matches. `MakesBitmap`: the picture's graphic becomes a bitmap
// before decoding, so a failure leaves an empty bitmap where another kind of
// graphic was; the other rows leave the graphic as it was.
struct TPictureFormat {
  const char* Extension;
  TDecoded<TBitmap> (*Load)(const TPictureSource&, const TLoadRequest&);
  bool MakesBitmap;
};

constexpr TPictureFormat kPictureFormats[] = {
    {".JPG", LoadJpeg, true},      {".JPEG", LoadJpeg, true},     {".GIF", LoadGif, true},
    {".BMP", LoadBmp, false},      {".ICO", LoadIco, false},      {".PNG", LoadPng, false},
    {".WEBP", LoadWebp, false},    {".HEIC", LoadHeif, false},    {".HEIF", LoadHeif, false},
    {".WMF", LoadMetafile, false}, {".EMF", LoadMetafile, false},
};

const TPictureFormat* FindFormat(const std::string& upperExt) {
  for (const TPictureFormat& f : kPictureFormats)
    if (upperExt == f.Extension) return &f;
  return nullptr;
}

// Scales `bitmap` to `size`: filtered, or the plain stretch (pixels dropped
// or repeated).
TBitmap Scaled(const TBitmap& bitmap, TPictureSize size, bool smooth) {
  TBitmap out(size.Width, size.Height);
  if (smooth && !out.IsEmpty() && !bitmap.IsEmpty())
    ResampleSmooth(bitmap, out);
  else
    StretchCopy(out, out.Bounds(), bitmap, bitmap.Bounds());
  return out;
}

}  // namespace

void TCustomVorelscreen::LoadPictureFromFile(const std::string& fileName) {
  (void)TryLoadPictureFromFile(fileName);
}

std::string TCustomVorelscreen::TryLoadPictureFromFile(const std::string& fileName) {
  try {
    const std::string ext = ExtractFileExt(fileName);
    const TPictureFormat* format = FindFormat(UpperCase(ext));
    if (!format)
      return "Unknown picture file extension (." + (ext.empty() ? ext : ext.substr(1)) + ")";
    const TLoadRequest request{
        FShrinkToFit, FEnlargeToFit, FSmoothStretch, {Width(), Height()}, ColorToPixel(Color())};
    auto decoded = format->Load(TPictureSource::File(fileName), request);
    if (!decoded.Ok()) {
      if (format->MakesBitmap && !FPicture.IsBitmap()) FPicture.SetBitmap(TBitmap());
      return decoded.Error();
    }
    TBitmap picture = std::move(decoded.Value());
    if (FShrinkToFit) picture = FittedToControl(std::move(picture), FEnlargeToFit);
    // The first picture is compared with itself, so it is never padded.
    const TPictureSize previous =
        FPreviousPicture ? TPictureSize{FPreviousPicture->Width(), FPreviousPicture->Height()}
                         : TPictureSize{picture.Width(), picture.Height()};
    ShowPadded(std::move(picture), previous);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "picture load failed";
  }
}

TBitmap TCustomVorelscreen::FittedToControl(TBitmap picture, bool enlarge) const {
  const TPictureSize p{picture.Width(), picture.Height()};
  const TPictureSize c{Width(), Height()};
  if (!enlarge && p.Width <= c.Width && p.Height <= c.Height) return picture;
  const TPictureSize n = FittedSize(p, c, enlarge);
  if (n == p) return picture;
  return Scaled(picture, n, FSmoothStretch);
}

void TCustomVorelscreen::FitPictureToControl(bool enlarge) {
  if (!enlarge && FPicture.Width() <= Width() && FPicture.Height() <= Height()) return;
  TPicture graphic{FPicture.Bitmap(), FPicture.Alpha()};
  FPicture.SetBitmap(
      FittedToControl(FlattenPicture(std::move(graphic), ColorToPixel(Color())), enlarge));
}

void TCustomVorelscreen::PadPicture() {
  const TPictureSize previous =
      FPreviousPicture ? TPictureSize{FPreviousPicture->Width(), FPreviousPicture->Height()}
                       : TPictureSize{};
  ShowPadded(FPicture.Bitmap(), previous);
}

// Pads `picture` (fitted) with the background colour so that it covers the
// previous picture (or the client area), records where it lies, keeps it as
// the next load's previous picture and makes the result Picture: one change.
void TCustomVorelscreen::ShowPadded(TBitmap picture, TPictureSize previous) {
  const int pw = picture.Width();
  const int ph = picture.Height();
  const TRect target = FPadToClient ? ClientRect() : TRect{0, 0, previous.Width, previous.Height};
  auto kept = std::make_unique<TPictureObject>();
  if (!FPadToClient && target.Width() <= pw && target.Height() <= ph) {
    FImageRect = {0, 0, pw, ph};
    kept->SetBitmap(picture);
    FPreviousPicture = std::move(kept);
    FPicture.SetBitmap(std::move(picture));
    return;
  }
  TBitmap padded(std::max(pw, target.Width()) + 3, std::max(ph, target.Height()) + 3,
                 ColorToPixel(Color()));
  const int ox = (padded.Width() - pw) / 2 + 1;
  const int oy = (padded.Height() - ph) / 2 + 1;
  CopyRect(padded, {ox, oy}, picture, picture.Bounds());
  FImageRect = {ox, oy, ox + pw, oy + ph};
  kept->SetBitmap(std::move(picture));
  FPreviousPicture = std::move(kept);
  FPicture.SetBitmap(std::move(padded));
}

std::vector<std::string> PictureFileExtensions() {
  std::vector<std::string> extensions;
  for (const TPictureFormat& f : kPictureFormats) extensions.emplace_back(f.Extension);
  return extensions;
}

bool IsPictureFileName(const std::string& fileName) {
  return FindFormat(UpperCase(ExtractFileExt(fileName))) != nullptr;
}

TDecoded<TBitmap> LoadFittedPicture(const std::string& fileName, TPictureSize box, bool enlarge,
                                    TPixel background) {
  const TPictureFormat* format = FindFormat(UpperCase(ExtractFileExt(fileName)));
  if (format == nullptr) return TDecoded<TBitmap>::Fail("not a picture file");
  try {
    const TLoadRequest request{true, enlarge, true, box, background};
    auto decoded = format->Load(TPictureSource::File(fileName), request);
    if (!decoded.Ok()) return decoded;
    TBitmap picture = std::move(decoded.Value());
    const TPictureSize p{picture.Width(), picture.Height()};
    const TPictureSize n = FittedSize(p, box, enlarge);
    if (n == p || n.Width <= 0 || n.Height <= 0) return picture;
    return Scaled(picture, n, true);
  } catch (const std::exception& e) {
    return TDecoded<TBitmap>::Fail(e.what());
  }
}
