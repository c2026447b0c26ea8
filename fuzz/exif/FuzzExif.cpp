// Any input: the walk to the EXIF block ends, and the block it finds parses
// to an orientation from 1 to 8.
#include <cstdlib>

#include "platform/portable/DecoderSupport.h"
#include "platform/portable/ExifBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto source = TPictureSource::Memory({data, size});
  const int orientation = ExifBlockOrientation(FindExifBlock(source));
  if (orientation < 1 || orientation > 8) std::abort();
  return 0;
}
