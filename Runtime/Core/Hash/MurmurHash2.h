// MurmurHash2A, the 32-bit hash of shader property names, property-sheet
// contents and script method names. Several blocks are chained by passing
// each result as the next block's seed.
#pragma once

#include <cstddef>
#include <cstdint>

// Seeds the engine hashes with.
constexpr uint32_t kMurmurSeedShaderProperties = 0x9747B28Cu;
constexpr uint32_t kMurmurSeedScriptMethods = 0xD00DD00Du;

uint32_t MurmurHash2(const void* bytes, size_t length, uint32_t seed);
