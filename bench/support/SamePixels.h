// The check benchmarks of drawing run before timing: the two sides' frames,
// read back as RGBA, are the same to the byte and something was drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// Prints how many pixels `ourSide` lit and how many differ from `peerSide`.
inline bool SamePixelsLit(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs, const char* ourSide,
                          const char* peerSide)
{
    size_t lit = 0, differing = 0;
    for (size_t i = 0; i + 3 < ours.size() && i + 3 < theirs.size(); i += 4)
    {
        lit += ours[i] != 0 || ours[i + 1] != 0 || ours[i + 2] != 0;
        differing += std::memcmp(&ours[i], &theirs[i], 4) != 0;
    }
    std::printf("check: %zu of %zu pixels lit %s, %zu differ from %s\n", lit, ours.size() / 4, ourSide, differing,
                peerSide);
    return !ours.empty() && ours.size() == theirs.size() && lit > 0 && differing == 0;
}
