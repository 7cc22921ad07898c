// SpookyHash V2 (128-bit form): the content hash behind Hash128. Inputs
// shorter than 192 bytes take the short path; longer ones are mixed in
// 96-byte blocks and finished by End. Results are the published ones on a
// little-endian machine, so hashes stored in data files stay valid.
#pragma once

#include <cstddef>
#include <cstdint>

class SpookyHash
{
public:
    static constexpr size_t kNumVars = 12;
    static constexpr size_t kBlockSize = kNumVars * 8; // 96 bytes
    static constexpr size_t kBufSize = 2 * kBlockSize; // inputs below this take Short
    static constexpr uint64_t kConst = 0xDEADBEEFDEADBEEFull;

    // hash1 and hash2 are the two seeds on entry and the two result halves on
    // return.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);

    // The short path, for any length (Hash128 uses it below kBufSize).
    static void Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);

    // The final mix of the long path: adds the last (padded) block to the
    // twelve state words and mixes them three times.
    static void End(const uint64_t* data, uint64_t state[kNumVars]);
};
