#include "base/Random.h"

#include <chrono>

// A linear congruential generator: cheap, and the same sequence on every
// platform for a given seed, which keeps tests and tool runs repeatable.
TRandom::TRandom() {
  Randomize();
}

int TRandom::Next(int n) {
  if (n <= 0) return 0;
  FSeed = FSeed * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(FSeed) * static_cast<uint32_t>(n)) >> 32);
}

void TRandom::Randomize() {
  if (FFixed) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  FSeed = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void TRandom::SetSeed(uint32_t seed) {
  FSeed = seed;
  FFixed = true;
}
