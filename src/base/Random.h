// The process-wide pseudo-random generator shared by the slideshow, the effects
// and the playlist. Only the main thread uses it.
#pragma once

#include <cstdint>

// Uniform integer in [0, n); 0 when n <= 0.
int Random(int n);
// Reseed from the clock (start-up, full-screen window, music list start).
void Randomize();
// Fixed seed, for tests and the companion tool.
void SetRandomSeed(uint32_t seed);
