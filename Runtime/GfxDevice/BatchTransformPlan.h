// How the vertices of one source layout go into the dynamic batch layout:
// worked out for one mesh and kept for the meshes after it with the same
// layout, as the meshes of one batch mostly are (working it out cost a
// quarter of a small mesh's batching).
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class Matrix4x4f;

struct BatchTransformPlan
{
    // What the plan was made for: the source's layout, streams and the
    // batch's channel mask.
    bool made = false;
    uint32_t channelMask = 0;
    VertexChannelsLayout layout;
    uint32_t streamOffsets[4] = {};
    uint32_t streamStrides[4] = {};

    // Transforms vertexCount vertices whose first position is at source.
    // Null when the source takes the general path (channels read at
    // different strides, or no room in a vertex for 16-byte moves).
    using Transform = void (*)(uint8_t* destination, const uint8_t* source, uint32_t vertexCount,
                               const Matrix4x4f& matrix, const BatchTransformPlan& plan);
    Transform transform = nullptr;
    uint32_t positionFrom = 0; // the first vertex's position, from the data's start
    uint32_t sourceStride = 0;
    uint32_t stride = 0; // the batch layout's
    // The other channels' distances from a vertex's position.
    int32_t normalFrom = 0;
    int32_t blockFrom = 0;
    int32_t tangentFrom = 0;
    uint32_t blockBytes = 0; // the colour and coordinate block
    uint32_t blockAt = 0;
    uint32_t tangentAt = 0;
};
