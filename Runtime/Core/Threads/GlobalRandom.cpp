/*
 * Hands out one process-wide state by reference, so whoever steps or reseeds it changes it for
 * everyone.
 */
#include "Runtime/Core/Threads/GlobalRandom.h"

#include <ctime>

namespace
{
GlobalRandomState s_GlobalRandom;

// Seeds from the current time in seconds during static initialisation.
struct GlobalRandomSeeder
{
    GlobalRandomSeeder() { SeedGlobalRandom(static_cast<uint32_t>(time(nullptr))); }
};
GlobalRandomSeeder s_Seeder;
}

GlobalRandomState& GetGlobalRandom()
{
    return s_GlobalRandom;
}

void SeedGlobalRandom(uint32_t seed)
{
    s_GlobalRandom.x = seed;
    // Products wrap modulo 2^32: seed 0 gives y = 1, then z = 1812433254.
    s_GlobalRandom.y = s_GlobalRandom.x * 1812433253u + 1u;
    s_GlobalRandom.z = s_GlobalRandom.y * 1812433253u + 1u;
    s_GlobalRandom.w = s_GlobalRandom.z * 1812433253u + 1u;
}
