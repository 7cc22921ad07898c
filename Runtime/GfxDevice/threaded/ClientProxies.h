// The records the client device hands out at once, on the main thread, for
// objects the real device creates later on the render thread. Each holds a
// field for the real object: the worker fills it when it performs the
// creating command and reads it in every later command naming the record.
// Without a render thread the client fills it at once.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

// Render-state records: the description first, so that the real device can
// read a record as its own state type's description.
struct ClientBlendState : DeviceBlendState
{
    const DeviceBlendState* real = nullptr;
};
struct ClientDepthState : DeviceDepthState
{
    const DeviceDepthState* real = nullptr;
};
struct ClientStencilState : DeviceStencilState
{
    const DeviceStencilState* real = nullptr;
};
struct ClientRasterState : DeviceRasterState
{
    const DeviceRasterState* real = nullptr;
};

class ThreadedVertexBuffer : public VertexBuffer
{
public:
    GfxBuffer* real = nullptr;
    void* staging = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    // The write under way went to the real device, not to a staging block.
    bool writeOnDevice = false;
};

class ThreadedIndexBuffer : public IndexBuffer
{
public:
    GfxBuffer* real = nullptr;
    void* staging = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    // The write under way went to the real device, not to a staging block.
    bool writeOnDevice = false;
};

// The proxy fields of either buffer kind.
struct ThreadedBufferFields
{
    GfxBuffer** real;
    void** staging;
    uint64_t* stagingOffset;
    uint64_t* stagingSize;
    bool* writeOnDevice;
};
ThreadedBufferFields GetThreadedBufferFields(GfxBuffer* buffer);
GfxBuffer* GetRealBuffer(GfxBuffer* buffer);
// Destroys a proxy made by the client (label GfxThread).
void FreeThreadedBuffer(GfxBuffer* buffer);
// The job tasks with each client buffer replaced by its real buffer, for the
// real device to map; false when there is no room for the copy.
bool CopyTasksWithRealBuffers(const GeometryJobTask* tasks, int count, dynamic_array<GeometryJobTask>& copy);

struct ThreadedGPUSkinPoseBuffer
{
    int32_t boneCount = 0;
    void* real = nullptr;
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* real = nullptr;
    bool sent = false;
};

inline VertexDeclaration* GetRealDeclaration(VertexDeclaration* declaration)
{
    return declaration != nullptr ? static_cast<ThreadedVertexDeclaration*>(declaration)->real : nullptr;
}

class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// The real compute program, null until created.
struct ComputeProgramHolder
{
    void* real = nullptr;
};

// A compute constant buffer: the real device's handle, null until created,
// and the size it was asked for.
struct ComputeConstantBufferHolder
{
    void* real = nullptr;
    uint32_t size = 0;
};

struct ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* real;
    int32_t usageState;
};

inline RenderSurfaceBase* GetRealSurface(RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<ClientRenderSurface*>(surface)->real : nullptr;
}
inline RenderSurfaceHandle GetRealSurface(RenderSurfaceHandle surface)
{
    return RenderSurfaceHandle(GetRealSurface(surface.object));
}
