// Any input: walks it as the Windows decoder does (an ID3v2 tag, then frame
// headers, two in a row of one stream before a frame counts), reading the
// encoder's information from each frame that fits.
#include <cstdint>

#include "Mp3Frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A tag may claim more than the input holds; the reader's caller checks.
  size_t at = Id3v2Length(data, size);
  while (at + 4 <= size) {
    const auto header = ParseFrameHeader(data + at);
    if (!header || header->Bytes < 4) {
      ++at;
      continue;
    }
    const size_t next = at + static_cast<size_t>(header->Bytes);
    if (next + 4 <= size) (void)SameStream(data + at, data + next);
    if (next <= size)
      (void)ParseEncoderInfo(data + at, static_cast<size_t>(header->Bytes), *header);
    at = next;
  }
  return 0;
}
