// Any input: the header read and the decode return a value or an error, and
// a decoded icon's alpha matches its bitmap.
#include <cstdlib>

#include "../FuzzLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto source = TPictureSource::Memory({data, size});
  (void)ReadIcoSize(source);
  const auto picture = DecodeIco(source, kFuzzLimits);
  if (picture.Ok()) {
    const TPicture& p = picture.Value();
    const size_t pixels = static_cast<size_t>(p.Bitmap.Width()) * p.Bitmap.Height();
    if (!p.Alpha.empty() && p.Alpha.size() != pixels) std::abort();
    (void)FlattenPicture(p, 0x808080);
  }
  return 0;
}
