// The picture formats the saver loads, one row per file extension, each with
// the loader that takes a file to an upright, opaque bitmap.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "platform/PictureDecoder.h"

// What a loader asks of a decoder: fit into `Control` (when `Fit`), with a
// filtered resample (when `Smooth`), transparent parts on `Background`.
struct TLoadRequest {
  bool Fit = false;
  bool Enlarge = false;
  bool Smooth = false;
  TSize Control;
  TPixel Background = 0;
};

// `MakesBitmap`: the shown graphic becomes a bitmap before decoding, so a
// failure leaves an empty bitmap where another kind of graphic was; the other
// rows leave the graphic as it was.
struct TPictureFormat {
  const char* Extension;  // upper case, with the dot
  TDecoded<TBitmap> (*Load)(const TPictureSource&, const TLoadRequest&);
  bool MakesBitmap;
};

// The row for a file extension ("." included), in any mix of cases; none for
// an extension no loader knows.
[[nodiscard]] const TPictureFormat* FindPictureFormat(std::string_view extension);
// The extensions the loaders read (".JPG", ...), in the table's order.
[[nodiscard]] std::vector<std::string> PictureFileExtensions();

// The size a picture of size `picture` is fitted to on a control of size
// `control`: the aspect kept, shrunk to fit (or enlarged with `enlarge`); the
// picture's own size when it stays as it is.
[[nodiscard]] TSize FittedSize(TSize picture, TSize control, bool enlarge);

// What a thread other than the main one holds while it decodes pictures: on
// Windows an apartment of its own for the imaging decoders (COM objects), so
// that they are not set up again for every decode; nothing elsewhere.
class TDecoderThread {
 public:
  TDecoderThread();
  ~TDecoderThread();
  TDecoderThread(const TDecoderThread&) = delete;
  TDecoderThread& operator=(const TDecoderThread&) = delete;

 private:
  [[maybe_unused]] bool FJoined = false;  // Windows: the apartment is ours to leave
};
