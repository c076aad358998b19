/*
 * Draws come from one shared Mersenne Twister; n of 1 or less returns 0 without advancing it.
 */
#include "database/GameRandom.h"

#include <random>

namespace {
std::mt19937& Generator() {
    static std::mt19937 gen(5489u);
    return gen;
}
} // namespace

void SeedRandom(uint32_t seed) {
    Generator().seed(seed);
}

int32_t Random(int32_t n) {
    if (n <= 1) return 0;
    return std::uniform_int_distribution<int32_t>(0, n - 1)(Generator());
}
