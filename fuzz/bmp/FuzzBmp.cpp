// Any input: the header read and the decode return a value or an error.
#include "../FuzzLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto source = TPictureSource::Memory({data, size});
  (void)ReadBmpSize(source);
  (void)DecodeBmp(source, kFuzzLimits);
  return 0;
}
