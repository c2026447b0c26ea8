// Pictures through the Windows Imaging Component: a decoder of one container
// format opened on a file or on memory, its first frame copied into our
// bitmaps, reduced decodes, and values from the frame's metadata.
#pragma once

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/PictureDecoder.h"

using Microsoft::WRL::ComPtr;

// COM on the calling thread while it lives (joining whatever the thread
// already has) and the imaging factory. One per decode: decodes may run on
// any thread. The saver's main thread keeps an apartment for the whole run
// (TComApartment), so a session there only joins it.
class TWicSession {
 public:
  TWicSession();
  ~TWicSession();
  TWicSession(const TWicSession&) = delete;
  TWicSession& operator=(const TWicSession&) = delete;

  // Empty when the factory is usable.
  [[nodiscard]] const std::string& Error() const { return FError; }
  [[nodiscard]] IWICImagingFactory* Factory() const { return FFactory.Get(); }

 private:
  bool FUninitialize = false;
  ComPtr<IWICImagingFactory> FFactory;
  std::string FError;
};

// The first frame of a picture and what keeps it readable.
struct TWicImage {
  ComPtr<IWICStream> Stream;
  ComPtr<IWICBitmapDecoder> Decoder;
  ComPtr<IWICBitmapFrameDecode> Frame;
  int Width = 0;
  int Height = 0;
};

// One line for a failed call: the system's text, else the code.
[[nodiscard]] std::string WicMessage(HRESULT hr);

// A stream over the file or memory.
[[nodiscard]] TDecoded<ComPtr<IWICStream>> OpenWicStream(const TWicSession& session,
                                                         const TPictureSource& source);

// Opens `source` with the decoder of `container` only (a file of another
// format fails as that format's reader would), or with whichever decoder
// recognises it when `container` is null.
[[nodiscard]] TDecoded<TWicImage> OpenWicImage(const TWicSession& session,
                                               const TPictureSource& source, const GUID* container);

// Every pixel of `source` as 0x00RRGGBB with alpha beside it (empty when
// every pixel is opaque). CMYK is turned into RGB here, as the Linux JPEG
// reader does. Damaged data after some rows keeps the rows read.
[[nodiscard]] TDecoded<TPicture> CopyWicPixels(const TWicSession& session, IWICBitmapSource* source,
                                               const TDecodeLimits& limits);

// A picture's sides at scale n/8, rounded up as a JPEG reader's are.
[[nodiscard]] TSize ScaledSize(TSize full, int n);
// The smallest scale n (of 8) whose size covers `cover`; 8 when none below.
[[nodiscard]] int CoveringScale(TSize full, TSize cover);
// The size to ask a codec's reduced decode for. From the covering scale
// upwards, each n/8 size is offered to `closest` (the codec's answer: the
// nearest size it can decode to, which with coarser steps, halves or
// quarters, may be smaller); the first answer that covers `cover` and is
// below full size wins. None when the codec has nothing between.
[[nodiscard]] std::optional<TSize> PickReducedSize(
    TSize full, TSize cover, const std::function<std::optional<TSize>(TSize)>& closest);

// The picture reduced to the smallest of the sizes ceil(side * n / 8) that
// still covers `cover` (full size at most): the codec's own reduced decode
// where it offers one, else WIC's scaler on the full decode.
[[nodiscard]] TDecoded<TBitmap> DecodeWicCovering(const TWicSession& session,
                                                  const TWicImage& image, TSize cover,
                                                  const TDecodeLimits& limits);

// A number from a metadata query ("/logscrdesc/Width"), if present.
[[nodiscard]] std::optional<int64_t> WicMetadataNumber(IWICMetadataQueryReader* reader,
                                                       const wchar_t* query);

// The EXIF orientation of a picture, 1 to 8; 1 when it has none. The frame's
// metadata gives it where a codec shows its metadata; otherwise (wine's
// codecs, or no codec for the format) a JPEG's, PNG's or WebP's EXIF block
// is found in the file and read by WIC's IFD reader.
[[nodiscard]] int WicOrientation(const TWicSession& session, const TPictureSource& source);
