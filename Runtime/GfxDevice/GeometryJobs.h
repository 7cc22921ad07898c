// Geometry jobs: renderers that build vertices every frame hand the device a
// job function and one task per piece of geometry; the device maps the
// destination memory (a buffer range, or one dynamic vertex buffer chunk for
// all tasks), schedules the jobs and unmaps once they are finished.
#pragma once

#include <cstdint>

#include "Runtime/Core/Jobs/JobTypes.h"

class VertexBuffer;
class IndexBuffer;
class GfxBuffer;

struct GeometryJobOutput
{
    void* vertexPointer = nullptr;
    void* indexPointer = nullptr;
    uint32_t vertexSize = 0; // bytes for buffer jobs, vertices for chunk jobs
    uint32_t indexSize = 0;
};

struct GeometryJobTask
{
    uint32_t handle = 0; // low 24 bits index the device's geometry-job table
    GeometryJobOutput* output = nullptr;
    JobFence dependsOn;
    // Dynamic vertex buffer jobs.
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t unused = 0;
    // Buffer jobs.
    VertexBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexBytes = 0;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexBytes = 0;
};

struct GeometryJobData
{
    GfxBuffer* mappedVertexBuffer = nullptr;
    GfxBuffer* mappedIndexBuffer = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
    JobFence fence;
    uint32_t chunkVertexCount = 0;
    uint32_t chunkIndexCount = 0;
};

uint32_t LeastCommonMultiple(uint32_t a, uint32_t b);

// The one dynamic vertex buffer chunk a set of chunk tasks shares: the least
// common multiple of their strides, the vertices it takes when each task's
// block starts at a multiple of its own stride, and all their indices.
struct GeometryChunkSize
{
    uint32_t stride = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
};
GeometryChunkSize MeasureGeometryChunk(const GeometryJobTask* tasks, int count);
