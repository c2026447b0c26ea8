// Loading a picture file into Picture: decode by extension, flatten onto the
// background colour, fit to the control and pad to the previous picture.

#include "base/Paths.h"
#include "base/StrUtil.h"
#include "raster/Blit.h"
#include "vorelscreen/Vorelscreen.h"

namespace {

struct TSize {
  int Width = 0;
  int Height = 0;
};

// The size FitPictureToControl gives a picture of size `p` on a control of
// size `c`; the picture's own size when it stays as it is.
TSize FittedSize(TSize p, TSize c, bool enlarge) {
  if (!enlarge && p.Width <= c.Width && p.Height <= c.Height) return p;
  const double rw = static_cast<double>(p.Width) / c.Width;
  const double rh = static_cast<double>(p.Height) / c.Height;
  if (rw > rh) return {c.Width, static_cast<int>(p.Height / rw)};
  return {static_cast<int>(p.Width / rh), c.Height};
}

}  // namespace

void TCustomVorelscreen::LoadPictureFromFile(const std::string& fileName) {
  (void)TryLoadPictureFromFile(fileName);
}

std::string TCustomVorelscreen::TryLoadPictureFromFile(const std::string& fileName) {
  try {
    const std::string ext = UpperCase(ExtractFileExt(fileName));
    const bool jpeg = ext == ".JPG" || ext == ".JPEG";
    const TPictureSource source = TPictureSource::File(fileName);
    if (jpeg || ext == ".GIF") {
      // The picture stays an (empty) bitmap when the decoder fails.
      TBitmap& target = FPicture.MakeBitmap();
      target = jpeg ? DecodeJpegForControl(source) : ValueOrThrow(DecodeGif(source));
      FPicture.Changed();
    } else {
      FPicture.LoadFromFile(fileName);
    }
    if (!jpeg && ext != ".GIF" && ext != ".BMP") {
      TBitmap flat(FPicture.Width(), FPicture.Height(), ColorToPixel(Color()));
      FPicture.Draw(flat, {0, 0});
      FPicture.SetBitmap(std::move(flat));
    }
    if (FShrinkToFit) FitPictureToControl(FEnlargeToFit);
    if (!FPreviousPicture) {
      FPreviousPicture = std::make_unique<TPictureObject>();
      FPreviousPicture->Assign(&FPicture);
    }
    PadPicture();
    return "";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "picture load failed";
  }
}

// A JPEG that will be shrunk is decoded straight at its fitted size, so the
// full-size picture is never held; the fitted size is the one computed from
// the full dimensions, and FitPictureToControl then finds nothing to do.
TBitmap TCustomVorelscreen::DecodeJpegForControl(const TPictureSource& source) {
  if (FShrinkToFit) {
    const TPictureSize full = ValueOrThrow(ReadJpegSize(source));
    const TSize fitted = FittedSize({full.Width, full.Height}, {Width(), Height()}, FEnlargeToFit);
    const bool shrinks = fitted.Width <= full.Width && fitted.Height <= full.Height &&
                         (fitted.Width < full.Width || fitted.Height < full.Height);
    if (shrinks && fitted.Width > 0 && fitted.Height > 0)
      return ValueOrThrow(DecodeJpegScaled(source, {fitted.Width, fitted.Height}));
  }
  return ValueOrThrow(DecodeJpeg(source));
}

void TCustomVorelscreen::FitPictureToControl(bool enlarge) {
  const TSize p{FPicture.Width(), FPicture.Height()};
  if (!enlarge && p.Width <= Width() && p.Height <= Height()) return;
  const TSize n = FittedSize(p, {Width(), Height()}, enlarge);
  TBitmap fitted(n.Width, n.Height, ColorToPixel(Color()));
  FPicture.StretchDraw(fitted, fitted.Bounds());
  FPicture.SetBitmap(std::move(fitted));
}

void TCustomVorelscreen::PadPicture() {
  const int pw = FPicture.Width();
  const int ph = FPicture.Height();
  FImageRect = {0, 0, pw, ph};
  const TRect target = FPadToClient ? ClientRect()
                                    : TRect{0, 0, FPreviousPicture ? FPreviousPicture->Width() : 0,
                                            FPreviousPicture ? FPreviousPicture->Height() : 0};
  const bool pad = FPadToClient || target.Width() > pw || target.Height() > ph;
  TBitmap padded;
  if (pad) {
    padded.SetSize(std::max(pw, target.Width()) + 3, std::max(ph, target.Height()) + 3,
                   ColorToPixel(Color()));
    const int ox = (padded.Width() - pw) / 2 + 1;
    const int oy = (padded.Height() - ph) / 2 + 1;
    CopyRect(padded, {ox, oy}, FPicture.Bitmap(), FPicture.Bitmap().Bounds());
    FImageRect = {ox, oy, ox + pw, oy + ph};
  }
  auto previous = std::make_unique<TPictureObject>();
  previous->Assign(&FPicture);
  FPreviousPicture = std::move(previous);
  if (pad) FPicture.SetBitmap(std::move(padded));
}
