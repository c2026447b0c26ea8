// Any input: the header read and the decode return a value or an error. The
// decode takes chunks with wrong checksums, or nearly every mutation would
// stop at the first checksum and never reach the decoding.
#include "../FuzzLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto source = TPictureSource::Memory({data, size});
  (void)ReadPngSize(source);
  TDecodeLimits limits = kFuzzLimits;
  limits.IgnoreChecksums = true;
  (void)DecodePng(source, limits);
  return 0;
}
