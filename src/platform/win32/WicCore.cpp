/*
 * Decodes pictures through the Windows Imaging Component (WIC). A TWicSession holds COM and the
 * imaging factory; every other call takes it and fails with its stored error when the factory
 * could not be made. A picture flows from OpenWicStream through OpenWicImage to its first frame,
 * and then through DecodeWicCovering or CopyWicPixels into a TBitmap of 0x00RRGGBB pixels.
 * Pictures that need to cover only a smaller area are first reduced by the codec itself or by a
 * WIC scaler. WicOrientation reads the EXIF orientation from the frame's metadata, or else from
 * the raw EXIF block.
 */
#include "platform/win32/WicCore.h"

#include <propidl.h>
#include <wincodecsdk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/portable/DecoderSupport.h"
#include "platform/portable/ExifBlock.h"
#include "system/Utf16.h"

// A codec's reduced decode. mingw-w64's headers lack the interface; this is
// its declaration from the Windows SDK. A COM object is freed by its own
// Release, never deleted through an interface, so interfaces have no virtual
// destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
MIDL_INTERFACE("3b16811b-6a43-4ec9-b713-3d5a0c13b940")
IWICBitmapSourceTransform : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(
      const WICRect* rect, UINT width, UINT height, WICPixelFormatGUID* format,
      WICBitmapTransformOptions transform, UINT stride, UINT size, BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT * width, UINT * height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID * format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform,
                                                         BOOL * supported) = 0;
};
#pragma GCC diagnostic pop
// Binds the interface's IID to the type, so that IID_PPV_ARGS and ComPtr::As can find it under
// mingw-w64.
__CRT_UUID_DECL(IWICBitmapSourceTransform, 0x3b16811b, 0x6a43, 0x4ec9, 0xb7, 0x13, 0x3d, 0x5a, 0x0c,
                0x13, 0xb9, 0x40)

namespace {

// WIC's own codes, which the system's message table may not hold.
struct TWicError {
  HRESULT Code;
  const char* Text;
};
// WicMessage searches these before the system's table, and the first matching code wins.
constexpr TWicError kWicErrors[] = {
    {WINCODEC_ERR_COMPONENTNOTFOUND, "no codec for this format is installed"},
    {WINCODEC_ERR_COMPONENTINITIALIZEFAILURE, "the codec could not start"},
    {WINCODEC_ERR_UNKNOWNIMAGEFORMAT, "not a picture of this format, or damaged"},
    {WINCODEC_ERR_BADHEADER, "damaged picture header"},
    {WINCODEC_ERR_BADIMAGE, "damaged picture"},
    {WINCODEC_ERR_FRAMEMISSING, "picture has no frame"},
    {WINCODEC_ERR_STREAMREAD, "read error"},
    {WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT, "unsupported pixel format"},
    {WINCODEC_ERR_UNSUPPORTEDOPERATION, "unsupported operation"},
    {E_OUTOFMEMORY, "out of memory"},
    // What wine's codecs answer for a file cut or damaged inside its data.
    {E_FAIL, "damaged or unreadable picture"},
};

// Rows copied per call: large enough to keep calls few, small enough that a
// damaged stretch costs little of what was decoded before it.
constexpr UINT kBandRows = 64;

// 32-bit CMYK (0 = no ink) to 0x00RRGGBB, rounding as the Linux reader does.
void CmykToRgb(TBitmap& bitmap) {
  // Each pixel keeps one channel per byte, lowest byte first: C, M, Y, K. A raw byte counts as
  // ink, so c, m, y and k are the light that is left. Example: raw C = 128 and K = 0 give c = 127
  // and k = 255, and red is (127 * 255 + 127) / 255 = 127. Any raw K of 255 makes the pixel black,
  // and the top byte of the result is always 0.
  TPixel* p = bitmap.Data();
  const size_t n = static_cast<size_t>(bitmap.Width()) * bitmap.Height();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = p[i];
    const uint32_t c = 255 - (v & 0xFF), m = 255 - (v >> 8 & 0xFF), y = 255 - (v >> 16 & 0xFF),
                   k = 255 - (v >> 24);
    p[i] = ((c * k + 127) / 255) << 16 | ((m * k + 127) / 255) << 8 | (y * k + 127) / 255;
  }
}

// The codec's reduced decode at the size PickReducedSize finds, if any.
ComPtr<IWICBitmapSource> ReducedByCodec(const TWicSession& session, IWICBitmapFrameDecode* frame,
                                        TSize full, TSize cover) {
  // Codecs without the transform interface give nullptr here, and the caller then falls back to
  // WIC's scaler.
  ComPtr<IWICBitmapSourceTransform> transform;
  if (FAILED(frame->QueryInterface(IID_PPV_ARGS(&transform)))) return nullptr;
  const std::optional<TSize> size =
      PickReducedSize(full, cover, [&](TSize asked) -> std::optional<TSize> {
        UINT w = static_cast<UINT>(asked.Width), h = static_cast<UINT>(asked.Height);
        // The callback clamps the codec's unsigned answer to int, so PickReducedSize never
        // compares a negative size.
        if (FAILED(transform->GetClosestSize(&w, &h))) return std::nullopt;
        return TSize{static_cast<int>(std::min<UINT>(w, 0x7FFFFFFF)),
                     static_cast<int>(std::min<UINT>(h, 0x7FFFFFFF))};
      });
  if (!size) return nullptr;
  const UINT w = static_cast<UINT>(size->Width), h = static_cast<UINT>(size->Height);
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  // The codec may offer a format other than BGRA. Its bit depth then sets the stride, and
  // CopyWicPixels converts it later.
  if (FAILED(transform->GetClosestPixelFormat(&format))) return nullptr;
  ComPtr<IWICComponentInfo> info;
  ComPtr<IWICPixelFormatInfo> formatInfo;
  UINT bits = 0;
  if (FAILED(session.Factory()->CreateComponentInfo(format, &info)) ||
      FAILED(info.As(&formatInfo)) || FAILED(formatInfo->GetBitsPerPixel(&bits)))
    return nullptr;
  // Rows are padded to whole 4-byte words. Example: w = 101 at 24 bits gives (2424 + 31) / 32 * 4
  // = 304 bytes instead of 303.
  const UINT stride = (w * bits + 31) / 32 * 4;
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * h);
  if (FAILED(transform->CopyPixels(nullptr, w, h, &format, WICBitmapTransformRotate0, stride,
                                   static_cast<UINT>(pixels.size()), pixels.data())))
    return nullptr;
  ComPtr<IWICBitmap> bitmap;
  if (FAILED(session.Factory()->CreateBitmapFromMemory(
          w, h, format, stride, static_cast<UINT>(pixels.size()), pixels.data(), &bitmap)))
    return nullptr;
  return bitmap;
}

}  // namespace

// Width and height scaled by n/8, rounded up, in 64-bit so that a large side times 8 cannot
// overflow. Example: 1001 at n = 3 is 375.375, which becomes 376.
TSize ScaledSize(TSize full, int n) {
  return {static_cast<int>((int64_t{full.Width} * n + 7) / 8),
          static_cast<int>((int64_t{full.Height} * n + 7) / 8)};
}

// Returns the smallest n in eighths whose scaled size still covers `cover`, or 8 (full size) when
// none smaller does. Example: a 4000x3000 picture covering 1920x1080 fails at 500x375, 1000x750
// and 1500x1125, then succeeds at 2000x1500, so n = 4.
int CoveringScale(TSize full, TSize cover) {
  for (int n = 1; n < 8; ++n) {
    const TSize s = ScaledSize(full, n);
    if (s.Width >= cover.Width && s.Height >= cover.Height) return n;
  }
  return 8;
}

// Asks the codec for its nearest size at each scale from the covering one up to 7/8. An offer is
// taken only if it still covers, is smaller than full in some side and larger in none. A failed
// query ends the search at once. Scale 8 is never asked, because full size is no reduction.
std::optional<TSize> PickReducedSize(TSize full, TSize cover,
                                     const std::function<std::optional<TSize>(TSize)>& closest) {
  for (int n = CoveringScale(full, cover); n < 8; ++n) {
    const std::optional<TSize> offered = closest(ScaledSize(full, n));
    if (!offered) return std::nullopt;
    const bool covers = offered->Width >= cover.Width && offered->Height >= cover.Height;
    const bool reduced = offered->Width < full.Width || offered->Height < full.Height;
    const bool inside = offered->Width <= full.Width && offered->Height <= full.Height;
    if (covers && reduced && inside) return offered;
  }
  return std::nullopt;
}

TWicSession::TWicSession() {
  // Each successful call, including S_FALSE, must be matched by CoUninitialize. RPC_E_CHANGED_MODE
  // is not a success, so the destructor must not undo it.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // RPC_E_CHANGED_MODE: the thread already has COM as a single-threaded
  // apartment, which WIC works in as well.
  FUninitialize = SUCCEEDED(init);
  const HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&FFactory));
  // The failure is kept rather than thrown. OpenWicStream reports it for every picture of this
  // session.
  if (FAILED(hr)) FError = "imaging component unavailable: " + WicMessage(hr);
}

TWicSession::~TWicSession() {
  // The factory is released while COM is still initialised, before the matching uninitialise.
  FFactory.Reset();
  if (FUninitialize) CoUninitialize();
}

std::string WicMessage(HRESULT hr) {
  for (const TWicError& e : kWicErrors)
    if (e.Code == hr) return e.Text;
  wchar_t* text = nullptr;
  // Falls back to the system's own text for HRESULTs the table lacks.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n > 0 && text ? Utf8FromWide(text) : std::string();
  if (text) LocalFree(text);
  // System texts end in a period and a line break. These are trimmed so the message fits inside a
  // longer sentence.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  if (!message.empty()) return message;
  char code[32];
  // With neither table nor system text, the code itself is shown, for example "WIC error
  // 0x88982F50".
  std::snprintf(code, sizeof code, "WIC error 0x%08lX", static_cast<unsigned long>(hr));
  return code;
}

TDecoded<ComPtr<IWICStream>> OpenWicStream(const TWicSession& session,
                                           const TPictureSource& source) {
  using TResult = TDecoded<ComPtr<IWICStream>>;
  if (!session.Error().empty()) return TResult::Fail(session.Error());
  // An empty buffer is refused here with a plain message, before WIC sees it.
  if (source.InMemory() && source.Bytes().empty()) return TResult::Fail("empty file");
  ComPtr<IWICStream> stream;
  HRESULT hr = session.Factory()->CreateStream(&stream);
  if (SUCCEEDED(hr)) {
    if (source.InMemory())
      // WIC only reads through the pointer.
      hr = stream->InitializeFromMemory(const_cast<BYTE*>(source.Bytes().data()),
                                        static_cast<DWORD>(source.Bytes().size()));
    else
      hr = stream->InitializeFromFilename(WideFromUtf8(source.Path()).c_str(), GENERIC_READ);
  }
  if (FAILED(hr)) return TResult::Fail(WicMessage(hr));
  return stream;
}

TDecoded<TWicImage> OpenWicImage(const TWicSession& session, const TPictureSource& source,
                                 const GUID* container) {
  using TResult = TDecoded<TWicImage>;
  TDecoded<ComPtr<IWICStream>> stream = OpenWicStream(session, source);
  if (!stream.Ok()) return TResult::Fail(stream.Error());
  TWicImage image;
  image.Stream = stream.Value();
  IWICImagingFactory* factory = session.Factory();
  HRESULT hr;
  // A known container gets its own decoder. Without one, WIC chooses a decoder from the stream's
  // content.
  if (container) {
    hr = factory->CreateDecoder(*container, nullptr, &image.Decoder);
    if (SUCCEEDED(hr))
      hr = image.Decoder->Initialize(image.Stream.Get(), WICDecodeMetadataCacheOnDemand);
  } else {
    hr = factory->CreateDecoderFromStream(image.Stream.Get(), nullptr,
                                          WICDecodeMetadataCacheOnDemand, &image.Decoder);
  }
  // Only the first frame is read; further frames or pages are ignored.
  if (SUCCEEDED(hr)) hr = image.Decoder->GetFrame(0, &image.Frame);
  UINT w = 0, h = 0;
  if (SUCCEEDED(hr)) hr = image.Frame->GetSize(&w, &h);
  if (FAILED(hr)) return TResult::Fail(WicMessage(hr));
  // Sizes are clamped so the int fields stay non-negative.
  image.Width = static_cast<int>(std::min<UINT>(w, 0x7FFFFFFF));
  image.Height = static_cast<int>(std::min<UINT>(h, 0x7FFFFFFF));
  return image;
}

TDecoded<TPicture> CopyWicPixels(const TWicSession& session, IWICBitmapSource* source,
                                 const TDecodeLimits& limits) {
  using TResult = TDecoded<TPicture>;
  UINT w = 0, h = 0;
  WICPixelFormatGUID format{};
  HRESULT hr = source->GetSize(&w, &h);
  if (SUCCEEDED(hr)) hr = source->GetPixelFormat(&format);
  if (FAILED(hr)) return TResult::Fail(WicMessage(hr));
  // Limits are checked before any pixel buffer is allocated.
  if (auto e = CheckPictureSize(w, h, limits)) return TResult::Fail(*e);
  // CMYK is copied as it is and converted by CmykToRgb, and every other format goes through WIC's
  // converter to 32-bit BGRA. Either way a pixel is 4 bytes, so stride is w * 4.
  const bool cmyk = IsEqualGUID(format, GUID_WICPixelFormat32bppCMYK);
  ComPtr<IWICBitmapSource> pixels = source;
  if (!cmyk) {
    ComPtr<IWICFormatConverter> converter;
    hr = session.Factory()->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
      hr = converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                 nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return TResult::Fail(WicMessage(hr));
    pixels = converter;
  }
  TPicture picture;
  picture.Bitmap.SetSize(static_cast<int>(w), static_cast<int>(h));
  const UINT stride = w * 4;
  // Bands cover the rows in steps of kBandRows. Example: h = 150 gives bands at rows 0, 64 and
  // 128, with heights 64, 64 and 22.
  for (UINT y = 0; y < h; y += kBandRows) {
    const WICRect band{0, static_cast<INT>(y), static_cast<INT>(w),
                       static_cast<INT>(std::min(kBandRows, h - y))};
    hr = pixels->CopyPixels(&band, stride, stride * static_cast<UINT>(band.Height),
                            reinterpret_cast<BYTE*>(picture.Bitmap.Row(static_cast<int>(y))));
    // A failure on the first band fails the picture. A later failure keeps the rows already
    // decoded.
    if (FAILED(hr)) {
      if (y == 0) return TResult::Fail(WicMessage(hr));
      break;
    }
  }
  if (cmyk)
    CmykToRgb(picture.Bitmap);
  else
    picture.Alpha = TakeAlpha(picture.Bitmap);
  return picture;
}

TDecoded<TBitmap> DecodeWicCovering(const TWicSession& session, const TWicImage& image, TSize cover,
                                    const TDecodeLimits& limits) {
  using TResult = TDecoded<TBitmap>;
  const TSize full{image.Width, image.Height};
  // The size is checked against the limits at the scale to be decoded, not at full size. This lets
  // a huge picture pass when only a reduction of it is needed.
  const int n = CoveringScale(full, cover);
  const TSize size = ScaledSize(full, n);
  if (auto e = CheckPictureSize(size.Width, size.Height, limits)) return TResult::Fail(*e);
  ComPtr<IWICBitmapSource> source = image.Frame;
  // At n = 8 the full frame is decoded. Otherwise the codec's own reduction is tried first, and
  // the Fant scaler is used only when the codec offers none.
  if (n < 8) {
    source = ReducedByCodec(session, image.Frame.Get(), full, cover);
    if (!source) {
      ComPtr<IWICBitmapScaler> scaler;
      HRESULT hr = session.Factory()->CreateBitmapScaler(&scaler);
      if (SUCCEEDED(hr))
        hr = scaler->Initialize(image.Frame.Get(), static_cast<UINT>(size.Width),
                                static_cast<UINT>(size.Height), WICBitmapInterpolationModeFant);
      if (FAILED(hr)) return TResult::Fail(WicMessage(hr));
      source = scaler;
    }
  }
  // A codec's reduced size may differ from `size`, so CopyWicPixels checks the limits again on the
  // size it really gets.
  TDecoded<TPicture> picture = CopyWicPixels(session, source.Get(), limits);
  if (!picture.Ok()) return TResult::Fail(picture.Error());
  return std::move(picture.Value().Bitmap);
}

std::optional<int64_t> WicMetadataNumber(IWICMetadataQueryReader* reader, const wchar_t* query) {
  PROPVARIANT value;
  PropVariantInit(&value);
  // On failure nothing was stored, so no clear is needed.
  if (FAILED(reader->GetMetadataByName(query, &value))) return std::nullopt;
  std::optional<int64_t> number;
  // Integer and boolean types widen to int64_t without loss. Any other type, such as a string or a
  // float, reads as absent. A VT_BOOL is 1 for any non-zero value.
  switch (value.vt) {
    case VT_UI1:
      number = value.bVal;
      break;
    case VT_UI2:
      number = value.uiVal;
      break;
    case VT_UI4:
      number = value.ulVal;
      break;
    case VT_I1:
      number = value.cVal;
      break;
    case VT_I2:
      number = value.iVal;
      break;
    case VT_I4:
      number = value.lVal;
      break;
    case VT_BOOL:
      number = value.boolVal ? 1 : 0;
      break;
    default:
      break;
  }
  // Cleared after each successful read, whatever the type.
  PropVariantClear(&value);
  return number;
}

namespace {

// Where each codec keeps the EXIF orientation (tag 274): JPEG in its APP1
// block, TIFF-like containers (HEIF among them) in their first IFD; the
// photo policy name reaches it in the other containers that have one.
std::optional<int> FrameOrientation(IWICBitmapFrameDecode* frame) {
  constexpr const wchar_t* kQueries[] = {L"/app1/ifd/{ushort=274}", L"/ifd/{ushort=274}",
                                         L"System.Photo.Orientation"};
  ComPtr<IWICMetadataQueryReader> reader;
  if (FAILED(frame->GetMetadataQueryReader(&reader))) return std::nullopt;
  // The first query that finds a number wins. A value outside 1 to 8 counts as 1 (upright) rather
  // than as missing.
  for (const wchar_t* query : kQueries)
    if (const std::optional<int64_t> value = WicMetadataNumber(reader.Get(), query))
      return *value >= 1 && *value <= 8 ? static_cast<int>(*value) : 1;
  return std::nullopt;
}

uint32_t BigEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

uint32_t LittleEndian(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

// CLSID_WICIfdMetadataReader, which mingw-w64's import libraries lack.
constexpr GUID kIfdReader = {
    0x8f914656, 0x9d0a, 0x4eb2, {0x90, 0x19, 0x0b, 0xf9, 0x6d, 0x8a, 0x9e, 0xe6}};

// Tag 274 of the first IFD of TIFF data, read by WIC's IFD reader.
std::optional<int> TiffOrientation(const TWicSession& session, std::vector<uint8_t> tiff) {
  if (tiff.size() < 8) return std::nullopt;
  // TIFF data starts with "MM" for big-endian or "II" for little-endian. Bytes 4 to 7 give the
  // offset of the first IFD, which must lie past the 8-byte header and inside the data.
  const bool big = tiff[0] == 'M' && tiff[1] == 'M';
  if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return std::nullopt;
  const uint32_t first = big ? BigEndian(tiff.data() + 4, 4) : LittleEndian(tiff.data() + 4);
  if (first < 8 || first >= tiff.size()) return std::nullopt;
  ComPtr<IWICMetadataReader> reader;
  ComPtr<IWICPersistStream> persist;
  ComPtr<IWICStream> stream;
  LARGE_INTEGER at;
  at.QuadPart = first;
  // WIC's IFD reader is loaded from a memory stream positioned at the first IFD. The byte order
  // found above is passed on, since the reader does not read the header.
  if (FAILED(CoCreateInstance(kIfdReader, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&reader))) ||
      FAILED(reader.As(&persist)) || FAILED(session.Factory()->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(tiff.data(), static_cast<DWORD>(tiff.size()))) ||
      FAILED(stream->Seek(at, STREAM_SEEK_SET, nullptr)) ||
      FAILED(persist->LoadEx(stream.Get(), nullptr,
                             big ? WICPersistOptionBigEndian : WICPersistOptionLittleEndian)))
    return std::nullopt;
  PROPVARIANT id, value;
  PropVariantInit(&id);
  PropVariantInit(&value);
  // The item is looked up by its tag number, as an unsigned 16-bit id.
  id.vt = VT_UI2;
  id.uiVal = 274;
  std::optional<int> orientation;
  // Only a 16-bit value is taken. A value outside 1 to 8 reads as 1, and a missing tag gives
  // nullopt.
  if (SUCCEEDED(reader->GetValue(nullptr, &id, &value)) && value.vt == VT_UI2)
    orientation = value.uiVal >= 1 && value.uiVal <= 8 ? value.uiVal : 1;
  PropVariantClear(&value);
  return orientation;
}

}  // namespace

int WicOrientation(const TWicSession& session, const TPictureSource& source) {
  {
    const TDecoded<TWicImage> image = OpenWicImage(session, source, nullptr);
    if (image.Ok())
      if (const std::optional<int> o = FrameOrientation(image.Value().Frame.Get())) return *o;
  }
  // The raw EXIF block is the fallback for codecs whose metadata does not show the tag. When
  // neither source has it, the result is 1.
  return TiffOrientation(session, FindExifBlock(source)).value_or(1);
}
