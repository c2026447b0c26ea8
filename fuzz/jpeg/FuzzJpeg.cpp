// Any input: the header read, the full decode and a scaled decode (to a size
// taken from the input's last bytes) return a value or an error, and the
// scaled decode gives exactly the size asked for.
#include <cstdlib>

#include "../FuzzLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto source = TPictureSource::Memory({data, size});
  (void)ReadJpegSize(source);
  (void)DecodeJpeg(source, kFuzzLimits);
  const TSize target{size > 0 ? 1 + data[size - 1] : 1, size > 1 ? 1 + data[size - 2] : 1};
  const auto scaled = DecodeJpegScaled(source, target, kFuzzLimits);
  if (scaled.Ok() &&
      (scaled.Value().Width() != target.Width || scaled.Value().Height() != target.Height))
    std::abort();
  return 0;
}
