/*
 * Holds the device behaviour that does not depend on the graphics API: built-in shader values,
 * render surface records, immediate drawing, statistics, buffer lists and the dynamic vertex
 * buffer. Work that needs the API is passed to other device functions, such as the surface
 * functions ending in Platform, after the common part is filled in here. The constructor makes the
 * helper objects and the dynamic vertex buffer follows on first use. At shutdown
 * DestroyDeviceOwnedResources gives up what needs a working back end, and the destructor then
 * frees the rest.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Core/Pools/VersionedHandlePool.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "platform/system/MonotonicClock.h"

// Many base bodies ignore their arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

GfxTextureReloadHooks& GetGfxTextureReloadHooks()
{
    // A function-local static is built on the first call, so the hooks can be filled in before any
    // device exists, and all devices share them.
    static GfxTextureReloadHooks hooks;
    return hooks;
}

GfxDevice::GfxDevice()
{
    InitBuiltinParamValues(builtinParams);
    stats.ResetFrameStats();
    for (int i = 0; i < kShaderTypeCount; ++i)
        stageBuiltinMatrices[i] = noBuiltinMatrices;
    // Each buffer kind gets a bare node as the head of its list; OnCreateBuffer links buffers in
    // behind it.
    for (int kind = 0; kind < kGfxBufferKindCount; ++kind)
        bufferLists[kind] = KOVEX_NEW(GfxBufferListNode, MemLabel::GfxDevice)();
    batching.channels.Clear();
    geometryJobs = KOVEX_NEW(dynamic_array<GeometryJobData>, MemLabel::GfxDevice)(MemLabel::GfxDevice);
    geometryJobHandles = KOVEX_NEW(VersionedHandlePool, MemLabel::GfxDevice)(MemLabel::GfxDevice);
    immediate = KOVEX_NEW(ImmediateModeData, MemLabel::GfxDevice)(*this);
}

GfxDevice::~GfxDevice()
{
    // Finishing a job may hand its chunk back to the dynamic vertex buffer, so this has to come
    // before that object is deleted.
    FinishAllGeometryJobs();
    ReleaseDynamicVBO();
    // The concrete device normally destroyed these already; a device that
    // did not still leaves nothing behind.
    KOVEX_DELETE(immediate, MemLabel::GfxDevice);
    immediate = nullptr;
    for (int kind = 0; kind < kGfxBufferKindCount; ++kind)
    {
        // Buffers still listed are only unlinked, not deleted. Otherwise their nodes would keep
        // pointing at a freed list head.
        if (bufferLists[kind] != nullptr)
            while (bufferLists[kind]->IsInList())
                bufferLists[kind]->next->Unlink();
        KOVEX_DELETE(bufferLists[kind], MemLabel::GfxDevice);
    }
    KOVEX_DELETE(geometryJobs, MemLabel::GfxDevice);
    KOVEX_DELETE(geometryJobHandles, MemLabel::GfxDevice);
}

void GfxDevice::InvalidateState()
{
    userBackfaceMode = false;
    forceCullMode = -1;
    if (immediate != nullptr)
        immediate->Reset();
}

void GfxDevice::SetFlipProjection(bool flip)
{
    // The matrix is negated in place, so a repeated call with the same value would undo the flip
    // without this test.
    if (flip == invertProjectionMatrix)
        return;
    invertProjectionMatrix = flip;
    builtinParams.vectors[kBuiltinVectorProjectionParams].x = flip ? -1.0f : 1.0f;
    Matrix4x4f& projection = builtinParams.matrices[kBuiltinMatrixProjection];
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
}

// An odd number of negative scale axes mirrors the object and reverses its triangle winding, so
// the face flip has to be set together with the matrix.
void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    SetNegativeScaleFaceFlip((transformType & kTransformOddNegativeScale) != 0);
}

// Turns a matrix with clip depth from -w to w into one with depth from 0 to w. With glStyle the
// matrix stays untouched, and invertY is then ignored as well.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool glStyle, bool invertY) const
{
    if (glStyle)
        return;
    if (invertY)
        for (int column = 0; column < 4; ++column)
            m.Get(1, column) = -m.Get(1, column);
    // New z is half of old z plus half of w: z = -w becomes 0 and z = w stays w. Row 3 is only
    // read, so the order of the columns does not matter.
    for (int column = 0; column < 4; ++column)
        m.Get(2, column) = 0.5f * m.Get(2, column) + 0.5f * m.Get(3, column);
}

// Stores the fade along with a copy rounded down to sixteenths. A fade of 0.4 gives 6 steps and
// 0.375; a fade of 1 would give 16 steps and is held at 15, or 0.9375. Negative fades are not
// clamped.
void GfxDevice::SetLODFade(float fade)
{
    float steps = floorf(fade * 16.0f);
    if (steps > 15.0f)
        steps = 15.0f;
    builtinParams.vectors[kBuiltinVectorLODFade] = Vector4f(fade, steps / 16.0f, 0.0f, 0.0f);
}

GpuProgram* GfxDevice::CreateGpuProgram(int programType, const char* source, CreatedGpuProgramData& output)
{
    // The leading :: is needed because the member function hides the free function of the same
    // name.
    return ::CreateGpuProgram(renderer, programType, source, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    KOVEX_DELETE(program, MemLabel::GfxDevice);
}

void GfxDevice::AddStaticBatchStats(int primitives, int vertices, int objects)
{
    stats.counters.staticBatches.Add(1, objects, primitives, vertices);
}

void GfxDevice::AddDrawCallStats(int primitives, int vertices, int objects)
{
    stats.counters.drawCalls.Add(1, objects, primitives, vertices);
}

void GfxDevice::RecordSetPassCall()
{
    ++stats.counters.setPassCalls;
}

// This and the two functions below accept null and differ only in the memory label they pass to
// Release.
void GfxDevice::ReleaseSharedMeshData(ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release(MemLabel::VertexData);
}

void GfxDevice::ReleaseSharedTextureData(ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release(MemLabel::Texture);
}

void GfxDevice::ReleaseAsyncCommandArg(ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release(MemLabel::TempJobAlloc);
}

namespace
{
// What both surface kinds fill before their platform part is made.
void FillRenderSurface(RenderSurfaceBase& surface, TextureID texture, int width, int height, int samples, int depth,
                       int dimension, uint32_t createFlags)
{
    surface.textureID = texture;
    surface.width = width;
    surface.height = height;
    surface.samples = samples;
    surface.depth = depth;
    surface.dimension = dimension;
    surface.flags = createFlags;
    surface.backBuffer = false;
}
}

// The handle is empty only when the record cannot be allocated. If the platform part fails, the
// caller still gets a surface, marked kSurfaceCreateFailed, which it has to check for and destroy.
RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                        int depth, int dimension, int format, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    if (surface == nullptr)
        return RenderSurfaceHandle();
    FillRenderSurface(*surface, texture, width, height, samples, depth, dimension, createFlags);
    if (!CreateColorRenderSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateFailed;
    return RenderSurfaceHandle(surface);
}

RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                        int dimension, int depthFormat, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    if (surface == nullptr)
        return RenderSurfaceHandle();
    FillRenderSurface(*surface, texture, width, height, samples, 1, dimension, createFlags);
    if (!CreateDepthRenderSurfacePlatform(surface, depthFormat))
        surface->flags |= kSurfaceCreateFailed;
    return RenderSurfaceHandle(surface);
}

// Back buffer records belong to the device and are left alone here. Clearing the handle makes a
// second call do nothing, but other copies of the handle still point at the freed record.
void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (surface.object == nullptr || surface.object->backBuffer)
        return;
    DestroyRenderSurfacePlatform(surface.object);
    DeallocRenderSurface(surface.object);
    surface.object = nullptr;
}

int GfxDevice::GetCurrentTargetWidth() const
{
    RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
    return surface.object != nullptr ? surface.object->width : 0;
}

int GfxDevice::GetCurrentTargetHeight() const
{
    RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
    return surface.object != nullptr ? surface.object->height : 0;
}

// Copies the descriptions into records the device keeps, so pointers to those records stay good
// when the back buffer changes. Passing null leaves that record's description as it was.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (backBufferColor == nullptr)
        backBufferColor = AllocRenderSurface(true);
    if (backBufferDepth == nullptr)
        backBufferDepth = AllocRenderSurface(false);
    if (color != nullptr && backBufferColor != nullptr)
        CopyRenderSurfaceDesc(backBufferColor, color);
    if (depth != nullptr && backBufferDepth != nullptr)
        CopyRenderSurfaceDesc(backBufferDepth, depth);
    // Set after the copy, which overwrites the whole record including this flag. Without it
    // DestroyRenderSurface would free a record the device still uses.
    if (backBufferColor != nullptr)
        backBufferColor->backBuffer = true;
    if (backBufferDepth != nullptr)
        backBufferDepth->backBuffer = true;
}

// The back end reports the size of its own surface struct, which begins with the base part. No
// constructor runs, so fields the back end adds start out as zero bytes.
RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    size_t size = GetRenderSurfaceStructSize();
    if (size < sizeof(RenderSurfaceBase))
        size = sizeof(RenderSurfaceBase);
    void* block = KOVEX_MALLOC_ALIGNED(MemLabel::GfxDevice, size, 16);
    if (block == nullptr)
        return nullptr;
    memset(block, 0, size);
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(block);
    surface->samples = 1;
    surface->colorSurface = color;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    KOVEX_FREE(MemLabel::GfxDevice, surface);
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    size_t size = GetRenderSurfaceStructSize();
    if (size < sizeof(RenderSurfaceBase))
        size = sizeof(RenderSurfaceBase);
    // Copies the full back end size, so the source must also be a record of that size and not a
    // bare RenderSurfaceBase.
    memcpy(static_cast<void*>(destination), source, size);
}

bool GfxDevice::IsValidRenderTextureSize(int width, int height) const
{
    // A size below 1 is refused too: no storage can be made of it, and a
    // surface of no size only fails later in the back end.
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    return width >= 1 && height >= 1 && width <= limit && height <= limit;
}

TextureID GfxDevice::CreateTextureID()
{
    return NextTextureID();
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    TextureIdMapRegister(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    TextureIdMapUnregister(texture);
}

// This version creates no storage and reports tiles of 1 by 1.
void GfxDevice::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int* tileWidth,
                                    int* tileHeight)
{
    if (tileWidth != nullptr)
        *tileWidth = 1;
    if (tileHeight != nullptr)
        *tileHeight = 1;
}

void GfxDevice::AdvanceDynamicVBOFrame(uint32_t frameIndex)
{
    GetDynamicVBO().NewFrame(frameIndex);
}

void GfxDevice::DrawImmediateShape(int shape, float x, float y, float z, float size)
{
    // BuildImmediateShape is not told the size of this array, so no shape may produce more than
    // 108 vertices.
    float vertices[108][3];
    int count = 0;
    int primitive = 0;
    if (!BuildImmediateShape(shape, x, y, z, size, vertices, &count, &primitive))
    {
        ErrorString("Unknown ImmediateShape");
        return;
    }
    ImmediateBegin(primitive, nullptr);
    ImmediateNormal(0, 0, 0);
    for (int i = 0; i < count; ++i)
        ImmediateVertex(vertices[i][0], vertices[i][1], vertices[i][2]);
    ImmediateEnd();
}

// The immediate mode calls here use the object without a null test, so they must not be made after
// DestroyDeviceOwnedResources.
void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    immediate->Vertex(x, y, z);
}
void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    immediate->Normal(x, y, z);
}
void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    immediate->Color(r, g, b, a);
}
void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    immediate->TexCoordAll(x, y, z);
}
void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    immediate->TexCoord(unit, x, y, z);
}
void GfxDevice::ImmediateBegin(int primitive, const ChannelAssigns* channels)
{
    immediate->Begin(primitive, channels);
}
void GfxDevice::ImmediateEnd()
{
    immediate->End();
}

void GfxDevice::BeginFrameStats()
{
    stats.timingActive = true;
    stats.frameStartTime = GetTimeSinceStartup();
}

void GfxDevice::EndFrameStats()
{
    stats.timingActive = false;
    // The time is added up, so several begin and end pairs within a frame sum into one total.
    stats.frameTime += static_cast<float>(GetTimeSinceStartup() - stats.frameStartTime);
}

void GfxDevice::InsertCustomMarker(int eventID)
{
    if (RenderingPluginEventHandler handler = GetRenderingPluginEventHandler())
        handler(eventID);
}

// The hooks before and after run even when there is no callback.
void GfxDevice::InsertCustomMarkerCallback(GfxCallbackFunc callback, int eventID)
{
    BeforePluginEvent();
    if (callback != nullptr)
        callback(eventID);
    AfterPluginEvent();
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return NextComputeBufferID();
}

void GfxDevice::ProcessAsyncUploads(int timeSliceMS, int bufferSizeMB)
{
    GetAsyncUploadManager().ProcessUploads(*this, timeSliceMS, bufferSizeMB);
}

// Does the uploads on the calling thread, in slices of 2 ms, until the manager no longer reports
// the request as pending. A null request returns at once.
void GfxDevice::WaitForAsyncUpload(int unused, AsyncUploadRequest* request, int expectedCount, int bufferSizeMB)
{
    if (request == nullptr)
        return;
    AsyncUploadManager& manager = GetAsyncUploadManager();
    while (manager.IsRequestPending(request, expectedCount))
        ProcessAsyncUploads(2, bufferSizeMB);
}

// Waits on the fence first, so the function can rely on the job's results; it then runs on the
// calling thread.
int GfxDevice::SyncJobThenCall(GfxSyncJobFunc function, void* userData, JobFence& fence)
{
    if (fence.IsSet())
        SyncFence(fence);
    return function(userData);
}

// Created on first use. The result is dereferenced without a test, so CreateDynamicVBO has to
// return an object.
DynamicVBO& GfxDevice::GetDynamicVBO()
{
    if (dynamicVBO == nullptr)
        dynamicVBO = CreateDynamicVBO();
    return *dynamicVBO;
}

// The pointer is cleared so that the next GetDynamicVBO makes a new object.
void GfxDevice::ReleaseDynamicVBO()
{
    KOVEX_DELETE(dynamicVBO, MemLabel::GfxDevice);
    dynamicVBO = nullptr;
}

// Meant to run while the back end can still delete buffers. Each pointer is cleared, so the
// destructor finds nothing left to free twice.
void GfxDevice::DestroyDeviceOwnedResources()
{
    KOVEX_DELETE(immediate, MemLabel::GfxDevice);
    immediate = nullptr;
    for (VertexBuffer*& buffer : defaultVertexBuffers)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = nullptr;
    }
    // The records are freed directly because DestroyRenderSurface refuses anything marked as a
    // back buffer.
    if (backBufferColor != nullptr)
        DeallocRenderSurface(backBufferColor);
    if (backBufferDepth != nullptr)
        DeallocRenderSurface(backBufferDepth);
    backBufferColor = backBufferDepth = nullptr;
}

void GfxDevice::OnCreateBuffer(GfxBuffer* buffer)
{
    if (buffer != nullptr && buffer->kind >= 0 && buffer->kind < kGfxBufferKindCount)
        buffer->listNode.InsertAfter(*bufferLists[buffer->kind]);
}

void GfxDevice::OnDeleteBuffer(GfxBuffer* buffer)
{
    if (buffer != nullptr)
        buffer->listNode.Unlink();
}

// Returns a buffer in which each vertex holds the same two words, 8 bytes in all, for at least
// vertexCount vertices. Kind 1 has its own buffer and other kinds share the first. The buffer is
// kept and only grows.
VertexBuffer* GfxDevice::GetDefaultVertexBuffer(int kind, int vertexCount)
{
    const int slot = kind == 1 ? 1 : 0;
    VertexBuffer*& buffer = defaultVertexBuffers[slot];
    if (buffer == nullptr)
        buffer = CreateVertexBuffer();
    if (buffer == nullptr)
        return nullptr;
    // Zero and negative counts are treated as one vertex.
    const uint32_t n = vertexCount > 1 ? static_cast<uint32_t>(vertexCount) : 1u;
    if (buffer->size < 8ull * n)
    {
        uint32_t m = 1;
        // Rounds up to a power of two so that slowly rising counts do not refill the buffer each
        // time: 100 vertices give m = 128 and 1024 bytes.
        while (m < n)
            m <<= 1;
        uint32_t* words = static_cast<uint32_t*>(KOVEX_MALLOC(MemLabel::TempAlloc, 8ull * m));
        // The buffer comes back at its old size here, so it may hold fewer vertices than were
        // asked for.
        if (words == nullptr)
            return buffer;
        for (uint32_t i = 0; i < m; ++i)
        {
            words[2 * i] = slot == 1 ? 0x00FF0000u : 0xFFFFFFFFu;
            words[2 * i + 1] = slot == 1 ? 0x000000FFu : 0u;
        }
        UpdateBuffer(buffer, 0, 1, 8ull * m, words, 0);
        buffer->size = 8ull * m;
        KOVEX_FREE(MemLabel::TempAlloc, words);
    }
    return buffer;
}

// Converts between a top and a bottom origin in a target of height h. With h = 100, y = 10 and
// height 30 become y = 60 and height 30. Taking the smaller and larger edge also turns a negative
// height into a positive one.
void GfxDevice::FlipRectVertically(RectInt& rect, int h)
{
    const int a = h - rect.y - rect.height;
    const int b = h - rect.y;
    int y = a < b ? a : b;
    // Cuts off what lies below zero: with h = 100, y = 80 and height 30 the edges are -10 and 20,
    // leaving y = 0 and height 20. A rectangle wholly below zero ends up with height 0.
    if (y < 0)
        y = 0;
    int height = (a > b ? a : b) - y;
    if (height < 0)
        height = 0;
    rect.y = y;
    rect.height = height;
}

// The flags can be combined, and hooks that were not set are skipped. Shaders are not reloaded
// here; asking for them only logs an error.
void GfxDevice::ReloadResourcesAfterContextLoss(int flags)
{
    const GfxTextureReloadHooks& hooks = GetGfxTextureReloadHooks();
    if ((flags & kReloadTextures) != 0 && hooks.reloadAllTextures != nullptr)
        hooks.reloadAllTextures();
    if ((flags & kReloadShaders) != 0)
        ErrorString("Cannot reload shaders on this platform");
    if ((flags & kReloadRenderTextures) != 0)
    {
        // The back buffer is made active before the render textures are recreated.
        if (hooks.activateBackBuffer != nullptr)
            hooks.activateBackBuffer();
        if (hooks.recreateRenderTextures != nullptr)
            hooks.recreateRenderTextures();
    }
}

// Threadable devices refuse this call: it logs an error and binds nothing.
void GfxThreadableDevice::SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int extra)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

#pragma GCC diagnostic pop
