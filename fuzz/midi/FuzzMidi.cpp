// Any input: the MIDI check says whether it holds a note, reading nothing
// outside the bytes.
#include <cstdint>
#include <span>

#include "platform/audio/SongFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)CheckMidi(std::span<const uint8_t>(data, size));
  return 0;
}
