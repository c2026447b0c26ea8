// Any input: the header read, the orientation, the full and the scaled
// decode return a value or an error; a picture's alpha matches its bitmap
// and the scaled decode has the size asked for.
#include <cstdlib>

#include "../FuzzLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto source = TPictureSource::Memory({data, size});
  (void)ReadWebpSize(source);
  (void)ReadExifOrientation(source);
  const auto full = DecodeWebp(source, kFuzzLimits);
  if (full.Ok()) {
    const TPicture& p = full.Value();
    if (!p.Alpha.empty() &&
        p.Alpha.size() != static_cast<size_t>(p.Bitmap.Width()) * p.Bitmap.Height())
      std::abort();
  }
  const auto scaled = DecodeWebpScaled(source, {7, 5}, kFuzzLimits);
  if (scaled.Ok() && (scaled.Value().Bitmap.Width() != 7 || scaled.Value().Bitmap.Height() != 5))
    std::abort();
  return 0;
}
