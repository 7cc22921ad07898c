// Per-frame counters of the device, the screen parameters and the frame
// timing. ResetFrameStats zeroes the counters; the screen parameters stay.
#pragma once

#include <cstdint>

struct GfxDrawCallStats
{
    uint32_t calls = 0;
    uint32_t batchedObjects = 0;
    uint32_t primitives = 0;
    uint32_t vertices = 0;

    void Add(uint32_t addCalls, uint32_t objects, uint32_t addPrimitives, uint32_t addVertices)
    {
        calls += addCalls;
        batchedObjects += objects;
        primitives += addPrimitives;
        vertices += addVertices;
    }
};

// The counters ResetFrameStats clears and SaveStats/RestoreStats copy.
struct GfxFrameCounters
{
    uint32_t renderTargetChanges = 0;
    uint32_t indexBufferUpdates = 0;
    uint32_t indexBufferUpdateBytes = 0;
    uint32_t vertexBufferUpdates = 0;
    uint32_t vertexBufferUpdateBytes = 0;
    uint32_t reserved = 0;
    uint32_t drawBuffersCalls = 0;
    GfxDrawCallStats drawCalls;
    // Counted beside the draw-call group: instances and vertices of
    // procedural draws.
    uint32_t proceduralElements = 0;
    GfxDrawCallStats staticBatches;
    uint32_t setPassCalls = 0;
    uint64_t dynamicBatchingTime = 0;
    uint64_t wideCounters[8] = {};
};

class GfxDeviceStats
{
public:
    GfxDeviceStats() = default;
    virtual ~GfxDeviceStats() {}

    virtual void SetScreenParams(int width, int height, int backBufferBpp, int frontBufferBpp, int depthBpp,
                                 int antiAliasing);

    void ResetFrameStats() { counters = GfxFrameCounters(); }
    void CopyCountersFrom(const GfxDeviceStats& other) { counters = other.counters; }

    GfxFrameCounters counters;

    int32_t screenWidth = 64;
    int32_t screenHeight = 64;
    int32_t frontBufferBpp = 4;
    int32_t backBufferBpp = 4;
    int32_t depthBpp = 4;
    int32_t antiAliasing = 0;
    int32_t screenMemory = 49152;

    double frameStartTime = 0;
    float frameTime = 0;
    bool timingActive = false;
};
