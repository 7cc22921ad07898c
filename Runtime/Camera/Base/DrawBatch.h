// A run of draws that share the applied pass and the renderer kind, handed
// to the first renderer's batch entry by the render loops' batcher.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class BaseRenderer;

struct QueuedDraw
{
    Matrix4x4f worldMatrix;
    BaseRenderer* renderer;
    int32_t nodeIndex; // -1 for a renderer handed in directly
    int32_t subsetIndex;
    int32_t transformType;
};

struct DrawBatch
{
    const QueuedDraw* draws;
    int32_t count; // at least 2
    uint8_t enableDynamicBatching;
};
