// The one random generator of the game, seeded at start-up.
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
// A uniform integer 0..n-1; 0 when n is 1 or less.
int32_t Random(int32_t n);
