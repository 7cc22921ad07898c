// Merges duplicate vertices before the physics module builds collision
// meshes: equal positions (and, when given, nearly equal attribute floats
// with identical attribute words) become one vertex, kept in order of first
// occurrence, and the index list is rewritten. One hash table per call, no
// per-vertex allocation.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"

// 32 bytes per vertex: four floats compared within 1e-6, then four words
// compared bit for bit.
struct WeldVertexAttributes
{
    float values[4];
    uint32_t words[4];
};
static_assert(sizeof(WeldVertexAttributes) == 32, "weld attribute records are 32 bytes");

// False when every vertex was unique (nothing changes) or the input is
// inconsistent (reported; nothing changes). On true the positions (and a
// non-empty attribute array) are shrunk to the unique vertices and every
// index is remapped; remap[old vertex] = new vertex.
bool WeldVerticesWithAttributes(dynamic_array<Vector3f>& positions, dynamic_array<WeldVertexAttributes>& attributes,
                                dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
