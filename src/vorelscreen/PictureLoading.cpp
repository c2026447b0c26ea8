// Loading a picture file into Picture in one pass: the extension picks a
// row of the format table, the decoder delivers the picture at the size it
// will be shown at where it can (a JPEG shrinks while it decodes), the
// transparent parts are blended onto the background colour, the picture is
// fitted to the control and padded to the previous picture. Picture changes
// once, at the end.

#include <algorithm>

#include "base/Paths.h"
#include "base/StrUtil.h"
#include "raster/Blit.h"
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

// What the loader asks of a decoder: fit into `Control` (when `Fit`).
struct TLoadRequest {
  bool Fit = false;
  bool Enlarge = false;
  TPictureSize Control;
};

TPicture Opaque(TBitmap bitmap) {
  return TPicture{std::move(bitmap), {}};
}

template <class T>
TDecoded<TPicture> AsPicture(TDecoded<T> decoded) {
  if (!decoded.Ok()) return TDecoded<TPicture>::Fail(decoded.Error());
  if constexpr (std::is_same_v<T, TPicture>)
    return std::move(decoded.Value());
  else
    return Opaque(std::move(decoded.Value()));
}

// A JPEG that will be shrunk is decoded straight at its fitted size, so the
// full-size picture is never held; the fitted size is the one computed from
// the full dimensions, and fitting then finds nothing to do.
TDecoded<TPicture> LoadJpeg(const TPictureSource& source, const TLoadRequest& request) {
  if (request.Fit) {
    const auto full = ReadJpegSize(source);
    if (!full.Ok()) return TDecoded<TPicture>::Fail(full.Error());
    const TPictureSize f = FittedSize(full.Value(), request.Control, request.Enlarge);
    const bool shrinks =
        f.Width <= full.Value().Width && f.Height <= full.Value().Height && f != full.Value();
    if (shrinks && f.Width > 0 && f.Height > 0) return AsPicture(DecodeJpegScaled(source, f));
  }
  return AsPicture(DecodeJpeg(source));
}

TDecoded<TPicture> LoadGif(const TPictureSource& source, const TLoadRequest&) {
  return AsPicture(DecodeGif(source));
}
TDecoded<TPicture> LoadBmp(const TPictureSource& source, const TLoadRequest&) {
  return AsPicture(DecodeBmp(source));
}
TDecoded<TPicture> LoadIco(const TPictureSource& source, const TLoadRequest&) {
  return DecodeIco(source);
}
TDecoded<TPicture> LoadPng(const TPictureSource& source, const TLoadRequest&) {
  return DecodePng(source);
}

// One row per extension the loader knows, compared in upper case, so any
// mix of cases matches. `MakesBitmap`: the picture's graphic becomes a bitmap
// before decoding, so a failure leaves an empty bitmap where another kind of
// graphic was; the other rows leave the graphic as it was.
struct TPictureFormat {
  const char* Extension;
  TDecoded<TPicture> (*Load)(const TPictureSource&, const TLoadRequest&);
  bool MakesBitmap;
};

constexpr TPictureFormat kPictureFormats[] = {
    {".JPG", LoadJpeg, true}, {".JPEG", LoadJpeg, true}, {".GIF", LoadGif, true},
    {".BMP", LoadBmp, false}, {".ICO", LoadIco, false},  {".PNG", LoadPng, false},
};

const TPictureFormat* FindFormat(const std::string& upperExt) {
  for (const TPictureFormat& f : kPictureFormats)
    if (upperExt == f.Extension) return &f;
  return nullptr;
}

// Scales `bitmap` to `size` (nearest neighbour).
TBitmap Scaled(const TBitmap& bitmap, TPictureSize size) {
  TBitmap out(size.Width, size.Height);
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
    const TLoadRequest request{FShrinkToFit, FEnlargeToFit, {Width(), Height()}};
    auto decoded = format->Load(TPictureSource::File(fileName), request);
    if (!decoded.Ok()) {
      if (format->MakesBitmap && !FPicture.IsBitmap()) FPicture.SetBitmap(TBitmap());
      return decoded.Error();
    }
    TBitmap picture = FlattenPicture(std::move(decoded.Value()), ColorToPixel(Color()));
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
  return Scaled(picture, n);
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
