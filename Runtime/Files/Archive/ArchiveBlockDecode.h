// Decoding a complete compressed buffer whose decoded size is a stored,
// untrusted claim. The output buffer is sized from what the decoder really
// produces, growing geometrically up to the claim, so that a small damaged
// block claiming gigabytes costs what it decodes to, not what it claims.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class IDecompressor;

// Claims up to this size are allocated at once: ordinary blocks decode in
// one call.
constexpr uint64_t kTrustedDecodeSize = 256 * 1024;

// True when `source` decodes to exactly `claimed` bytes, left in `out`; on
// false `out` holds nothing.
bool DecodeToClaimedSize(IDecompressor& decompressor, const uint8_t* source, size_t sourceSize, uint64_t claimed,
                         dynamic_array<uint8_t>& out);
