// Loading a picture file into Picture: the platform's format table decodes
// it, then it is fitted to the control and padded to the previous picture.
// Picture changes once, at the end.

#include <algorithm>

#include "base/Paths.h"
#include "platform/PictureFormats.h"
#include "raster/Blit.h"
#include "raster/Resample.h"
#include "shell/MediaLists.h"
#include "system/Files.h"
#include "vorelscreen/FittedPicture.h"
#include "vorelscreen/Vorelscreen.h"

namespace {

// Scales `bitmap` to `size`: filtered, or the plain stretch (pixels dropped
// or repeated).
TBitmap Scaled(const TBitmap& bitmap, TSize size, bool smooth) {
  TBitmap out(size.Width, size.Height);
  // The filter runs only when both bitmaps have pixels. An empty source or target goes to
  // StretchCopy instead.
  if (smooth && !out.IsEmpty() && !bitmap.IsEmpty())
    ResampleSmooth(bitmap, out);
  else
    StretchCopy(out, out.Bounds(), bitmap, bitmap.Bounds());
  return out;
}

// `picture` fitted into `control` as the component fits it.
TBitmap Fitted(TBitmap picture, TSize control, bool enlarge, bool smooth) {
  const TSize p{picture.Width(), picture.Height()};
  // A picture that already fits and may not grow is returned without asking FittedSize. For
  // example, 800x600 in a 1024x768 control with enlarge off.
  if (!enlarge && p.Width <= control.Width && p.Height <= control.Height) return picture;
  const TSize n = FittedSize(p, control, enlarge);
  // When the size is unchanged, the moved-in picture is returned rather than being scaled to its
  // own size.
  if (n == p) return picture;
  return Scaled(picture, n, smooth);
}

}  // namespace

// Decided by the extension alone; the file is not opened.
bool IsPictureFileName(const std::string& fileName) {
  return FindPictureFormat(ExtractFileExt(fileName)) != nullptr;
}

// Reads only what PreparePictureLoad captured: the file name, the request and the padding. It
// leaves either FPadded or FError for FinishPictureLoad to apply. Exceptions end up in FError
// rather than leaving Run.
void TPictureLoad::Run(const std::atomic<bool>* cancelled) {
  try {
    const std::string ext = ExtractFileExt(FFileName);
    FFormat = FindPictureFormat(ext);
    if (!FFormat) {
      // The extension keeps its dot, which substr(1) drops, so ".xyz" is reported as "(.xyz)".
      FError = "Unknown picture file extension (." + (ext.empty() ? ext : ext.substr(1)) + ")";
      return;
    }
    auto decoded = FFormat->Load(TPictureSource::File(FFileName), FRequest);
    if (!decoded.Ok()) {
      FError = decoded.Error();
      // This marks that a format was found but its decoder failed. FinishPictureLoad reads it to
      // decide whether to clear Picture.
      FDecoderRefused = true;
      return;
    }
    TBitmap picture = std::move(decoded.Value());
    // Cancellation is checked only between stages. A cancelled run leaves both FPadded and FError
    // empty, so FinishPictureLoad returns an empty message.
    if (cancelled && *cancelled) return;
    if (FRequest.Fit)
      picture = Fitted(std::move(picture), FRequest.Control, FRequest.Enlarge, FRequest.Smooth);
    if (cancelled && *cancelled) return;
    // Here rather than on the main thread, which meanwhile shows the frames
    // of the other monitors: the copies of a screen-sized picture take a
    // frame's time.
    const TSize previous = FPadding.Previous.value_or(picture.Size());
    FPadded =
        PadFitted(std::move(picture), previous, FPadding.ToClient, FPadding.Client, FPadding.Color);
  } catch (const std::exception& e) {
    FError = e.what();
  } catch (...) {
    FError = "picture load failed";
  }
}

void TCustomVorelscreen::LoadPictureFromFile(const std::string& fileName) {
  (void)TryLoadPictureFromFile(fileName);
}

std::string TCustomVorelscreen::TryLoadPictureFromFile(const std::string& fileName) {
  TPictureLoad load = PreparePictureLoad(fileName);
  load.Run();
  return FinishPictureLoad(load);
}

// The fields are in TLoadRequest's order: Fit, Enlarge, Smooth, Control, Background. Fit takes
// FShrinkToFit.
TLoadRequest TCustomVorelscreen::LoadRequest() const {
  return {FShrinkToFit, FEnlargeToFit, FSmoothStretch, {Width(), Height()}, ColorToPixel(Color())};
}

TPictureLoad::TPadding TCustomVorelscreen::Padding() const {
  std::optional<TSize> previous;
  if (FPreviousPicture) previous = TSize{FPreviousPicture->Width(), FPreviousPicture->Height()};
  return {previous, FPadToClient, ClientRect(), ColorToPixel(Color())};
}

TPictureLoad TCustomVorelscreen::PreparePictureLoad(const std::string& fileName) const {
  return {fileName, LoadRequest(), Padding()};
}

// Every request field is compared; a load prepared under other settings is no longer current.
bool TCustomVorelscreen::PictureLoadCurrent(const TPictureLoad& load) const {
  const TLoadRequest now = LoadRequest();
  const TLoadRequest& then = load.Request();
  return now.Fit == then.Fit && now.Enlarge == then.Enlarge && now.Smooth == then.Smooth &&
         now.Control == then.Control && now.Background == then.Background;
}

std::string TCustomVorelscreen::FinishPictureLoad(TPictureLoad& load) {
  try {
    if (!load.FPadded) {
      // FFormat is set here, since FDecoderRefused is set only after a format was found.
      if (load.FDecoderRefused && load.FFormat->MakesBitmap && !FPicture.IsBitmap())
        FPicture.SetBitmap(TBitmap());
      return load.FError;
    }
    TPaddedPicture padded = std::move(*load.FPadded);
    // Reset so that the same result cannot be shown twice.
    load.FPadded.reset();
    // The padding made during Run still matches the control, so it is shown as it is.
    if (load.FPadding == Padding()) {
      ShowPadded(std::move(padded));
      return "";
    }
    // What the padding depends on changed meanwhile: padded anew.
    // The first picture is compared with itself, so it is never padded.
    const TSize previous = FPreviousPicture
                               ? TSize{FPreviousPicture->Width(), FPreviousPicture->Height()}
                               : padded.Kept.Size();
    // Only the padding is redone, from the unpadded Kept; the fit made under the load's request
    // stays.
    ShowPadded(std::move(padded.Kept), previous);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "picture load failed";
  }
}

TBitmap TCustomVorelscreen::FittedToControl(TBitmap picture, bool enlarge) const {
  return Fitted(std::move(picture), {Width(), Height()}, enlarge, FSmoothStretch);
}

void TCustomVorelscreen::FitPictureToControl(bool enlarge) {
  // The same early return as in Fitted, which also spares flattening a picture that stays
  // unchanged.
  if (!enlarge && FPicture.Width() <= Width() && FPicture.Height() <= Height()) return;
  TPicture graphic{FPicture.Bitmap(), FPicture.Alpha()};
  // The alpha is blended onto the background colour before fitting, so the result is a plain
  // bitmap.
  FPicture.SetBitmap(
      FittedToControl(FlattenPicture(std::move(graphic), ColorToPixel(Color())), enlarge));
}

void TCustomVorelscreen::PadPicture() {
  const TSize previous =
      FPreviousPicture ? TSize{FPreviousPicture->Width(), FPreviousPicture->Height()} : TSize{};
  ShowPadded(FPicture.Bitmap(), previous);
}

TPaddedPicture PadFitted(TBitmap picture, TSize previous, bool toClient, const TRect& client,
                         TPixel color) {
  const int pw = picture.Width();
  const int ph = picture.Height();
  const TRect target = toClient ? client : TRect{0, 0, previous.Width, previous.Height};
  // Without client padding, a picture at least as large as the previous one in both directions is
  // left unpadded. Picture and Kept then hold the same pixels.
  if (!toClient && target.Width() <= pw && target.Height() <= ph) {
    TBitmap kept = picture;
    return {std::move(picture), {0, 0, pw, ph}, std::move(kept)};
  }
  // For example, 800x600 against a previous 1024x768 gives 1027x771, with ox = 227/2 + 1 = 114 and
  // oy = 171/2 + 1 = 86. The image rectangle is then {114, 86, 914, 686}.
  TBitmap padded(std::max(pw, target.Width()) + 3, std::max(ph, target.Height()) + 3, color);
  const int ox = (padded.Width() - pw) / 2 + 1;
  const int oy = (padded.Height() - ph) / 2 + 1;
  CopyRect(padded, {ox, oy}, picture, picture.Bounds());
  return {std::move(padded), {ox, oy, ox + pw, oy + ph}, std::move(picture)};
}

// Pads `picture` (fitted) with the background colour so that it covers the
// previous picture (or the client area), records where it lies, keeps it as
// the next load's previous picture and makes the result Picture: one change.
void TCustomVorelscreen::ShowPadded(TBitmap picture, TSize previous) {
  ShowPadded(
      PadFitted(std::move(picture), previous, FPadToClient, ClientRect(), ColorToPixel(Color())));
}

void TCustomVorelscreen::ShowPadded(TPaddedPicture padded) {
  // The rectangle and the previous picture are set before SetBitmap fires OnChange, so its
  // handlers already see both.
  FImageRect = padded.ImageRect;
  auto kept = std::make_unique<TPictureObject>();
  kept->SetBitmap(std::move(padded.Kept));
  // The unpadded picture is kept, so the next load pads against the fitted size, not the padded
  // one.
  FPreviousPicture = std::move(kept);
  FPicture.SetBitmap(std::move(padded.Picture));
}

TDecoded<TBitmap> LoadFittedPicture(const std::string& fileName, TSize box, bool enlarge,
                                    TPixel background) {
  const TPictureFormat* format = FindPictureFormat(ExtractFileExt(fileName));
  if (format == nullptr) return TDecoded<TBitmap>::Fail("not a picture file");
  try {
    // This path always fits and smooths, and it never pads.
    const TLoadRequest request{true, enlarge, true, box, background};
    auto decoded = format->Load(TPictureSource::File(fileName), request);
    if (!decoded.Ok()) return decoded;
    TBitmap picture = std::move(decoded.Value());
    const TSize p = picture.Size();
    const TSize n = FittedSize(p, box, enlarge);
    // A fitted size with no area returns the decoded picture unscaled.
    if (n == p || n.Width <= 0 || n.Height <= 0) return picture;
    return Scaled(picture, n, true);
  } catch (const std::exception& e) {
    return TDecoded<TBitmap>::Fail(e.what());
  }
}

// A folder stands for the first picture of its expanded list. An empty folder or a failed load
// gives an empty bitmap.
TBitmap LoadEntryThumbnail(const std::string& entry, bool subfolders, TSize box, bool enlarge,
                           TPixel background) {
  std::string file = entry;
  if (DirectoryExists(entry)) {
    TStringList pictures;
    ExpandPictureFolder(entry, pictures, subfolders);
    if (pictures.empty()) return {};
    file = pictures.front();
  }
  auto decoded = LoadFittedPicture(file, box, enlarge, background);
  return decoded.Ok() ? std::move(decoded.Value()) : TBitmap();
}

std::pair<TBitmap, TBitmap> LoadPicturePair(const std::vector<std::string>& files, TSize box,
                                            bool enlarge, TPixel background) {
  std::vector<TBitmap> loaded;
  for (const std::string& file : files) {
    auto decoded = LoadFittedPicture(file, box, enlarge, background);
    // Files that fail or decode empty are skipped; loading stops once two are held.
    if (decoded.Ok() && !decoded.Value().IsEmpty()) loaded.push_back(std::move(decoded.Value()));
    if (loaded.size() == 2) break;
  }
  if (loaded.empty()) return {};
  // A single picture fills both places, and none gives two default bitmaps.
  if (loaded.size() == 1) loaded.push_back(loaded.front());
  return {std::move(loaded[0]), std::move(loaded[1])};
}
