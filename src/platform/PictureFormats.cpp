// Loading a picture file in one pass: the extension picks a row of the
// format table, the decoder delivers the picture at the size it will be shown
// at where it can (a JPEG or WebP shrinks while it decodes), the transparent
// parts are blended onto the background colour and the picture is turned
// upright as its EXIF orientation says.
#include "platform/PictureFormats.h"

#include <memory>

#include "base/StrUtil.h"
#include "raster/Blend.h"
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

// Nearest source index for each of `to` destination positions (pixel
// centres), as the plain stretch samples.
std::vector<int> SampleMap(int from, int to) {
  std::vector<int> map(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i)
    map[i] = static_cast<int>((int64_t{2} * i + 1) * from / (int64_t{2} * to));
  return map;
}

// Fits a picture while its decoder delivers the rows: each row is blended
// onto the background and goes straight into the filter (or the plain
// stretch keeps the rows it samples), so only the fitted picture and a few
// source rows are held. A picture that keeps its size, or a load that does
// not fit, is kept whole. The picture is fitted as stored and turned after.
class TFittingRows final : public TRowSink {
 public:
  TFittingRows(const TLoadRequest& request, int orientation)
      : FRequest(request), FOrientation(orientation) {}

  void Begin(TSize size, bool alpha) override {
    FAlpha = alpha;
    FWidth = size.Width;
    const TSize target = StoredTarget(size, FOrientation, FRequest);
    if (!FRequest.Fit || target == size || target.Width <= 0 || target.Height <= 0) {
      FOut.SetSize(size.Width, size.Height);
      return;
    }
    FOut.SetSize(target.Width, target.Height);
    if (FRequest.Smooth) {
      FResampler = std::make_unique<TRowResampler>(size.Width, size.Height, FOut);
      return;
    }
    FColumns = SampleMap(size.Width, target.Width);
    FRows = SampleMap(size.Height, target.Height);
    FRoom.resize(static_cast<size_t>(size.Width));
  }

  TPixel* NextRow() override {
    if (FResampler)
      FRow = FResampler->NextRow();
    else if (FRows.empty())
      FRow = FOut.Row(FNext);
    else
      FRow = FRoom.data();
    return FRow;
  }

  void AddRow() override {
    if (FAlpha) {
      for (int x = 0; x < FWidth; ++x) {
        const uint32_t a = FRow[x] >> 24;
        FRow[x] &= 0xFFFFFF;
        if (a != 255) FRow[x] = BlendPixel(FRow[x], FRequest.Background, a);
      }
    }
    if (FResampler) FResampler->AddRow(FRow);
    for (; FY < static_cast<int>(FRows.size()) && FRows[FY] == FNext; ++FY) {
      TPixel* out = FOut.Row(FY);
      for (int x = 0; x < FOut.Width(); ++x) out[x] = FRow[FColumns[x]];
    }
    ++FNext;
  }

  // The fitted picture, turned upright.
  [[nodiscard]] TBitmap Take() { return Oriented(std::move(FOut), FOrientation); }

 private:
  TLoadRequest FRequest;
  int FOrientation;
  bool FAlpha = false;
  int FWidth = 0;
  TBitmap FOut;
  std::unique_ptr<TRowResampler> FResampler;
  std::vector<int> FColumns;  // the plain stretch's samples
  std::vector<int> FRows;
  std::vector<TPixel> FRoom;
  TPixel* FRow = nullptr;
  int FNext = 0;  // source rows received
  int FY = 0;     // destination rows written (plain stretch)
};

// A format whose decoder delivers rows, loaded through TFittingRows.
template <auto DecodeRows>
TDecoded<TBitmap> LoadRows(const TPictureSource& source, const TLoadRequest& request,
                           int orientation) {
  TFittingRows rows(request, orientation);
  const auto decoded = DecodeRows(source, rows, TDecodeLimits{});
  if (!decoded.Ok()) return TDecoded<TBitmap>::Fail(decoded.Error());
  return rows.Take();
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

TDecoded<TBitmap> LoadGif(const TPictureSource& source, const TLoadRequest& request) {
  return LoadRows<DecodeGifRows>(source, request, 1);
}
TDecoded<TBitmap> LoadBmp(const TPictureSource& source, const TLoadRequest& request) {
  return LoadRows<DecodeBmpRows>(source, request, 1);
}
TDecoded<TBitmap> LoadIco(const TPictureSource& source, const TLoadRequest& request) {
  return Shown(DecodeIco(source), 1, request.Background);
}
TDecoded<TBitmap> LoadPng(const TPictureSource& source, const TLoadRequest& request) {
  return LoadRows<DecodePngRows>(source, request, ReadExifOrientation(source));
}
TDecoded<TBitmap> LoadHeif(const TPictureSource& source, const TLoadRequest& request) {
  return LoadRows<DecodeHeifRows>(source, request, ReadExifOrientation(source));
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
