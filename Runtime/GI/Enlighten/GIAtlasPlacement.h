// Where a GI system's output may land in its atlas. The kit writes a
// system's whole output, row by row at the atlas's pitch, from the
// system's offset: a system is placed only where its output fits wholly
// inside the atlas, so that no write leaves the texture or reaches a
// neighbour's texels. An atlas is made only as large as the data of its
// systems can fill (with room for packing), so that a scene mapping of a
// few bytes cannot ask for textures its GI data does not describe.
#pragma once

#include <cstdint>

// 64-bit arithmetic: offsets and sizes come from scene mappings and GI
// files.
bool GISystemFitsInAtlas(int32_t atlasSize, int32_t offsetX, int32_t offsetY, int32_t width, int32_t height);

// The texels an atlas may have for systems whose outputs hold
// `systemTexels` texels in all: four times as many (packing into a
// power-of-two square leaves at most that much unused), and a small
// atlas always.
constexpr uint64_t kGIMinAtlasTexels = 256 * 256;
uint64_t MaxGIAtlasTexels(uint64_t systemTexels);
