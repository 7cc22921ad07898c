// The kit's one block-compressed output: PVRTC at 4 bits per pixel. Each
// 8-byte block of 4 x 4 texels (little-endian: the modulation word, then
// the colour word) holds two colours A and B, which a decoder upscales
// bilinearly from the block centres (wrapping at the edges) and blends per
// texel by a modulation weight of 0, 3/8, 5/8 or 1. Blocks are stored in
// Morton order; a level smaller than 8 x 8 still takes 2 x 2 blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace substancekit {
// The bytes one level of width x height takes.
size_t Pvrtc4LevelSize(int width, int height);
// Appends the encoding of one level of 8-bit RGBA texels (rows top first)
// to `out`. Opaque blocks keep 5-bit colours; a block with any alpha below
// 255 is stored translucent (3-bit alpha, 4-bit colours).
void EncodePvrtc4Level(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out);
}
