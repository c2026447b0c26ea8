// The process-wide pseudo-random generator shared by the slideshow, the effects
// and the playlist. Only the main thread uses it.
#pragma once

#include <cstdint>

// Uniform integer in [0, n); 0 when n <= 0.
int Random(int n);
// Reseed from the clock (start-up, full-screen window, music list start),
// unless a fixed seed was set: a run with a fixed seed stays repeatable.
void Randomize();
// Fixed seed for a repeatable run (tests and the companion tool); later calls
// of Randomize keep the sequence.
void SetRandomSeed(uint32_t seed);
