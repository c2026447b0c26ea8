// Any input: the WAV check either refuses it or hands SDL's loader bytes
// whose chunks fit in them, and the loader then allocates no more than the
// bytes allow (the run's memory limit catches a claim taken on trust).
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "platform/audio/SongFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (!PrepareWav(bytes).empty()) return 0;
  if (bytes.size() > size) __builtin_trap();  // the check only ever cuts
  SDL_AudioSpec format{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &format,
                     &samples, &length) != nullptr)
    SDL_FreeWAV(samples);
  return 0;
}
