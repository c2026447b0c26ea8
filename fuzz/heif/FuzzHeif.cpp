// Any input: the header read, the orientation and the decode return a value
// or an error; a picture's alpha matches its bitmap.
#include <cstdlib>

#include "../FuzzLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto source = TPictureSource::Memory({data, size});
  (void)ReadHeifSize(source);
  (void)ReadExifOrientation(source);
  const auto decoded = DecodeHeif(source, kFuzzLimits);
  if (decoded.Ok()) {
    const TPicture& p = decoded.Value();
    if (!p.Alpha.empty() &&
        p.Alpha.size() != static_cast<size_t>(p.Bitmap.Width()) * p.Bitmap.Height())
      std::abort();
  }
  return 0;
}
