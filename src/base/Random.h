// A pseudo-random generator: uniform integers for the slideshow, the effects
// and the playlist. Each show carries its own (the full-screen form shares
// its show's with the music), so a seeded run stays repeatable and two shows
// side by side do not disturb each other. Used on one thread at a time.
#pragma once

#include <cstdint>

class TRandom {
 public:
  // Seeded from the clock.
  TRandom();

  // Uniform integer in [0, n); 0 when n <= 0.
  int Next(int n);
  // Reseed from the clock (the full-screen window, the music list start),
  // unless a fixed seed was set: a run with a fixed seed stays repeatable.
  void Randomize();
  // Fixed seed for a repeatable run (tests and the companion tool); later
  // calls of Randomize keep the sequence.
  void SetSeed(uint32_t seed);

 private:
  uint32_t FSeed = 1;
  bool FFixed = false;
};
