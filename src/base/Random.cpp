#include "base/Random.h"

#include <chrono>

namespace {
// A linear congruential generator: cheap, and the same sequence on every
// platform for a given seed, which keeps tests and tool runs repeatable.
uint32_t RandSeed = 1;
bool FixedSeed = false;
}  // namespace

int Random(int n) {
  if (n <= 0) return 0;
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n)) >> 32);
}

void Randomize() {
  if (FixedSeed) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  RandSeed =
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetRandomSeed(uint32_t seed) {
  RandSeed = seed;
  FixedSeed = true;
}
