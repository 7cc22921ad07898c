// The engine's shared pseudo-random state: four 32-bit words that callers
// step themselves. Seeded from the clock when the program starts.
#pragma once

#include <cstdint>

struct GlobalRandomState
{
    uint32_t x;
    uint32_t y;
    uint32_t z;
    uint32_t w;
};

GlobalRandomState& GetGlobalRandom();

// Word 0 is the seed; each further word is the previous × 1812433253 + 1.
void SeedGlobalRandom(uint32_t seed);
