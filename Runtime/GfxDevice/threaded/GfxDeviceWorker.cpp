#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/ClientProxies.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/ThreadedCommandIds.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

using namespace gfxstream;

namespace
{
std::atomic<uint32_t> g_LastCommand{0};
}

uint32_t GfxDeviceWorker::GetLastCommand()
{
    return g_LastCommand.load(std::memory_order_relaxed);
}

void GfxDeviceWorker::SetLastCommand(uint32_t id)
{
    g_LastCommand.store(id, std::memory_order_relaxed);
}

GfxDeviceWorker::GfxDeviceWorker(int depthLimit, ThreadedRingBuffer* reader)
    : currentReader(reader), mainReader(reader),
      maxDepth(depthLimit < kMaxDisplayListDepth ? depthLimit : kMaxDisplayListDepth)
{
    temporaryData.set_memory_label(MemLabel::DynamicArray);
    presentSemaphore.Create();
    fenceSemaphore.Create();
    replySemaphore.Create();
    for (int i = 0; i < maxDepth; ++i)
        nestedReaders[i] = KOVEX_NEW_ALIGNED(ThreadedRingBuffer, MemLabel::GfxThread, 64)();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (thread != nullptr)
    {
        thread->WaitForExit(true);
        KOVEX_DELETE(thread, MemLabel::GfxThread);
        thread = nullptr;
        // The render thread let the device go before it ended.
        if (realDevice != nullptr)
            realDevice->AcquireThreadOwnership();
    }
    SetRealGfxDeviceThreadOwnership();
    if (realDevice != nullptr)
    {
        if (GetRealGfxDevice() == realDevice)
            DestroyRealGfxDevice();
        else
            KOVEX_DELETE(realDevice, MemLabel::GfxDevice);
        realDevice = nullptr;
    }
    while (depth > 0)
        PopDisplayList();
    for (ThreadedRingBuffer*& reader : nestedReaders)
    {
        KOVEX_DELETE(reader, MemLabel::GfxThread);
        reader = nullptr;
    }
}

GfxDevice* GfxDeviceWorker::Startup(int renderer, bool startThread, bool backEndFlag)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, backEndFlag);
    if (device == nullptr)
        return nullptr;
    realDevice = device;
    SetRealGfxDevice(device);
    if (startThread)
    {
        thread = KOVEX_NEW(Thread, MemLabel::GfxThread)();
        thread->SetName("KovexGfxDeviceWorker");
        device->ReleaseThreadOwnership();
        thread->Run(&GfxDeviceWorker::ThreadEntry, this, 0, GetThreadAffinity());
        thread->SetPriority(GetThreadPriority());
    }
    return device;
}

void* GfxDeviceWorker::ThreadEntry(void* self)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(self);
    worker->realDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    if (worker->realDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->realDevice)->OnRenderThreadStart();
    worker->RunLoop();
    // The device is left to the thread that destroys the worker.
    worker->realDevice->ReleaseThreadOwnership();
    return nullptr;
}

void GfxDeviceWorker::RunLoop()
{
    while (!quit)
        RunCommand(*currentReader);
}

void GfxDeviceWorker::ReportUnknownCommand(uint32_t lastCommand, uint32_t id, ThreadedRingBuffer&)
{
    ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", int(id), int(lastCommand)).c_str());
}

void GfxDeviceWorker::WaitForReply()
{
    replySemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitForPresent()
{
    presentSemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (static_cast<int32_t>(fence - completedFences.load(std::memory_order_acquire)) > 0)
        fenceSemaphore.WaitForSignal();
}

void GfxDeviceWorker::CopyPublishedStats(GfxDeviceStats& destination)
{
    Mutex::AutoLock lock(statsMutex);
    destination.CopyCountersFrom(publishedStats);
    destination.frameTime = publishedStats.frameTime;
}

void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list, bool calledFromList)
{
    if (depth >= maxDepth)
    {
        ErrorString("Display lists nest too deep; the inner list is skipped");
        if (!calledFromList)
            list->Release(MemLabel::GfxThread);
        return;
    }
    if (calledFromList)
        list->AddRef();
    displayListStack[depth] = list;
    dynamic_array<uint8_t>& commands = list->GetCommands();
    nestedReaders[depth]->CreateReadOnly(commands.data(), static_cast<uint32_t>(commands.size()));
    currentReader = nestedReaders[depth];
    ++depth;
}

void GfxDeviceWorker::PopDisplayList()
{
    if (depth == 0)
        return;
    --depth;
    ThreadedDisplayList* list = displayListStack[depth];
    displayListStack[depth] = nullptr;
    nestedReaders[depth]->Destroy();
    currentReader = depth > 0 ? nestedReaders[depth - 1] : mainReader;
    if (list != nullptr)
        list->Release(MemLabel::GfxThread);
}

void GfxDeviceWorker::RunDisplayList(ThreadedDisplayList& list)
{
    list.AddRef();
    const int base = depth;
    PushDisplayList(&list, false);
    while (depth > base && !quit)
        RunCommand(*currentReader);
}

namespace
{
template <class T>
decltype(T::real) RealState(const void* record)
{
    return record != nullptr ? static_cast<const T*>(record)->real : nullptr;
}

// Large blocks are not kept between uploads.
void FreeTemporaryData(dynamic_array<uint8_t>& data)
{
    dynamic_array<uint8_t> empty(MemLabel::DynamicArray);
    data.swap(empty);
}

void Reply(Semaphore& semaphore)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    semaphore.Signal();
}
}

void GfxDeviceWorker::RunCommand(ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    const bool nested = depth > 0;
    const uint32_t id = GetWord<uint32_t>(reader);
    if (IsUnhandledGfxCommand(id))
    {
        ReportUnknownCommand(GetLastCommand(), id, reader);
        return;
    }
    switch (id)
    {
    case kGfxCmd_InvalidateState:
        device.InvalidateState();
        break;
    case kGfxCmd_SetDeviceSetting:
        device.SetDeviceSetting(GetWord<int32_t>(reader));
        break;
    case kGfxCmd_Clear:
    {
        const ClearRecord r = GetRecordOf<ClearRecord>(reader, false);
        device.Clear(r.flags, r.color, r.depth, static_cast<uint32_t>(r.stencil));
        break;
    }
    case kGfxCmd_SetUserBackfaceMode:
        device.SetUserBackfaceMode(GetWord<uint32_t>(reader) != 0);
        break;
    case kGfxCmd_SetForceCullMode:
        device.SetForceCullMode(GetWord<int32_t>(reader));
        break;
    case kGfxCmd_SetFlipProjection:
        device.SetFlipProjection(GetWord<uint32_t>(reader) != 0);
        break;
    case kGfxCmd_BlendBarrier:
        device.BlendBarrier();
        break;
    case kGfxCmd_CreateBlendState:
    {
        ClientBlendState* record = GetCell<ClientBlendState*>(reader);
        record->real = device.CreateBlendState(record->sourceState);
        break;
    }
    case kGfxCmd_CreateDepthState:
    {
        ClientDepthState* record = GetCell<ClientDepthState*>(reader);
        record->real = device.CreateDepthState(record->sourceState);
        break;
    }
    case kGfxCmd_CreateStencilState:
    {
        ClientStencilState* record = GetCell<ClientStencilState*>(reader);
        record->real = device.CreateStencilState(record->sourceState);
        break;
    }
    case kGfxCmd_CreateRasterState:
    {
        ClientRasterState* record = GetCell<ClientRasterState*>(reader);
        record->real = device.CreateRasterState(record->sourceState);
        break;
    }
    case kGfxCmd_SetBlendState:
        device.SetBlendState(RealState<ClientBlendState>(GetCell<const void*>(reader)));
        break;
    case kGfxCmd_SetDepthState:
        device.SetDepthState(RealState<ClientDepthState>(GetCell<const void*>(reader)));
        break;
    case kGfxCmd_SetStencilState:
    {
        const void* record = GetCell<const void*>(reader);
        const int32_t ref = GetWord<int32_t>(reader);
        device.SetStencilState(RealState<ClientStencilState>(record), ref);
        break;
    }
    case kGfxCmd_SetRasterState:
        device.SetRasterState(RealState<ClientRasterState>(GetCell<const void*>(reader)));
        break;
    case kGfxCmd_SetSRGBWrite:
        device.SetSRGBWrite(GetWord<uint32_t>(reader) != 0);
        break;
    case kGfxCmd_SetWorldMatrix:
        device.SetWorldMatrix(GetRecordOf<Matrix4x4f>(reader, false));
        break;
    case kGfxCmd_SetViewMatrix:
        device.SetViewMatrix(GetRecordOf<Matrix4x4f>(reader, false));
        break;
    case kGfxCmd_SetProjectionMatrix:
        device.SetProjectionMatrix(GetRecordOf<Matrix4x4f>(reader, false));
        break;
    case kGfxCmd_SetLODFade:
        device.SetLODFade(GetWord<float>(reader));
        break;
    case kGfxCmd_SetNegativeScaleFaceFlip:
        device.SetNegativeScaleFaceFlip((GetWord<uint32_t>(reader) & 0xFF) != 0);
        break;
    case kGfxCmd_SetViewport:
        device.SetViewport(GetRecordOf<RectInt>(reader, false));
        break;
    case kGfxCmd_SetScissorRect:
        device.SetScissorRect(GetRecordOf<RectInt>(reader, false));
        break;
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        break;
    case kGfxCmd_SetTextures:
    {
        const ShaderType stage = static_cast<ShaderType>(GetWord<int32_t>(reader));
        const int32_t count = GetWord<int32_t>(reader);
        const void* bindings = GetRecord(reader, sizeof(TextureBinding) * static_cast<size_t>(count), false);
        device.SetTextures(stage, count, static_cast<const TextureBinding*>(bindings));
        break;
    }
    case kGfxCmd_SetTextureParams:
    {
        const TextureParamsRecord r = GetRecordOf<TextureParamsRecord>(reader, false);
        device.SetTextureParams(r.texture, r.dimension, r.filter, r.wrap, r.anisoLevel, r.mipBias, r.hasMipMap != 0,
                                r.colorSpace);
        break;
    }
    case kGfxCmd_ApplyParameterValues:
    case kGfxCmd_ApplySharedParameterValues:
    {
        const uint64_t size = GetCell<uint64_t>(reader);
        const uint8_t* values = static_cast<const uint8_t*>(GetRecord(reader, size, false));
        if (values != nullptr)
            device.ApplyParameterValues(values);
        break;
    }
    case kGfxCmd_CreateGpuProgram:
    {
        const CreateProgramRecord r = GetRecordOf<CreateProgramRecord>(reader, true);
        dynamic_array<char> source(MemLabel::DynamicArray);
        source.resize_uninitialized(r.length + 1);
        if (r.source != nullptr)
            memcpy(source.data(), r.source, r.length);
        source[r.length] = '\0';
        *r.result = device.CreateGpuProgram(r.programType, source.data(), *r.output);
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    }
    case kGfxCmd_SetShaders:
    {
        const SetShadersRecord r = GetRecordOf<SetShadersRecord>(reader, true);
        const uint8_t* buffers[kShaderTypeCount] = {};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (r.programs[stage] == nullptr)
                continue;
            const uint32_t size = GetWord<uint32_t>(reader);
            buffers[stage] = static_cast<const uint8_t*>(GetRecord(reader, size, false));
        }
        if (device.IsThreadable())
        {
            GpuProgram* programs[kShaderTypeCount];
            memcpy(programs, r.programs, sizeof(programs));
            static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, buffers);
        }
        else
        {
            GpuProgramStageBinding stages[kShaderTypeCount];
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
                stages[stage] = GpuProgramStageBinding{r.programs[stage], r.parameters[stage], buffers[stage]};
            device.SetShadersMainThread(stages, 0);
        }
        break;
    }
    case kGfxCmd_DestroyGpuProgramParameters:
        device.DestroyGpuProgramParameters(GetCell<GpuProgramParameters*>(reader));
        break;
    case kGfxCmd_SetConstantBufferInfo:
    {
        const int32_t nameID = GetWord<int32_t>(reader);
        device.SetConstantBufferInfo(nameID, GetWord<int32_t>(reader));
        break;
    }
    case kGfxCmd_FinishAllGeometryJobs:
        device.FinishAllGeometryJobs();
        break;
    case kGfxCmd_FinishGeometryJob:
        device.FinishGeometryJob(GetWord<uint32_t>(reader));
        break;
    case kGfxCmd_AddStaticBatchStats:
    {
        const StatsRecord r = GetRecordOf<StatsRecord>(reader, false);
        device.AddStaticBatchStats(r.primitives, r.vertices, r.objects);
        break;
    }
    case kGfxCmd_AddDrawCallStats:
    {
        const StatsRecord r = GetRecordOf<StatsRecord>(reader, false);
        device.AddDrawCallStats(r.primitives, r.vertices, r.objects);
        break;
    }
    case kGfxCmd_RecordSetPassCall:
        device.RecordSetPassCall();
        break;
    case kGfxCmd_ReleaseSharedMeshData:
        device.ReleaseSharedMeshData(GetCell<ThreadSharedObject*>(reader));
        break;
    case kGfxCmd_ReleaseSharedTextureData:
        device.ReleaseSharedTextureData(GetCell<ThreadSharedObject*>(reader));
        break;
    case kGfxCmd_ReleaseAsyncCommandArg:
        device.ReleaseAsyncCommandArg(GetCell<ThreadSharedObject*>(reader));
        break;
    case kGfxCmd_CreateGPUSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* proxy = GetCell<ThreadedGPUSkinPoseBuffer*>(reader);
        proxy->real = device.CreateGPUSkinPoseBuffer();
        break;
    }
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* proxy = GetCell<ThreadedGPUSkinPoseBuffer*>(reader);
        if (proxy->real != nullptr)
            device.DeleteGPUSkinPoseBuffer(proxy->real);
        KOVEX_DELETE(proxy, MemLabel::GfxThread);
        break;
    }
    case kGfxCmd_UpdateSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* proxy = GetCell<ThreadedGPUSkinPoseBuffer*>(reader);
        const int32_t count = GetWord<int32_t>(reader);
        const void* bones =
            GetDataBlock(reader, sizeof(Matrix4x4f) * static_cast<size_t>(count), false, nested, temporaryData);
        device.UpdateSkinPoseBuffer(proxy->real, static_cast<const Matrix4x4f*>(bones), count);
        break;
    }
    case kGfxCmd_SkinOnGPU:
    {
        const SkinRecord r = GetRecordOf<SkinRecord>(reader, true);
        device.SkinOnGPU(static_cast<VertexBuffer*>(GetRealBuffer(r.source)), r.sourceStride,
                         static_cast<VertexBuffer*>(GetRealBuffer(r.influences)),
                         r.poseBuffer != nullptr ? static_cast<ThreadedGPUSkinPoseBuffer*>(r.poseBuffer)->real
                                                 : nullptr,
                         static_cast<VertexBuffer*>(GetRealBuffer(r.destination)), r.vertexCount, r.bonesPerVertex,
                         r.channelMask, r.lastInPass != 0);
        break;
    }
    case kGfxCmd_CreateColorRenderSurfacePlatform:
    case kGfxCmd_CreateDepthRenderSurfacePlatform:
    {
        ClientRenderSurface* surface = GetCell<ClientRenderSurface*>(reader);
        const int32_t format = GetWord<int32_t>(reader);
        RenderSurfaceBase* real = surface->real;
        bool ok = false;
        if (real != nullptr)
        {
            memcpy(static_cast<void*>(real), static_cast<RenderSurfaceBase*>(surface), sizeof(RenderSurfaceBase));
            ok = id == kGfxCmd_CreateColorRenderSurfacePlatform ? device.CreateColorRenderSurfacePlatform(real, format)
                                                                : device.CreateDepthRenderSurfacePlatform(real, format);
            if (!ok)
                real->flags |= kSurfaceCreateFailed;
        }
        if (!ok)
            surface->flags |= kSurfaceCreateFailed;
        break;
    }
    case kGfxCmd_DestroyRenderSurfacePlatform:
    {
        RenderSurfaceBase* real = GetRealSurface(GetCell<RenderSurfaceBase*>(reader));
        if (real != nullptr)
            device.DestroyRenderSurfacePlatform(real);
        break;
    }
    case kGfxCmd_DiscardContents:
    {
        RenderSurfaceHandle real(GetRealSurface(GetCell<RenderSurfaceBase*>(reader)));
        device.DiscardContents(real);
        break;
    }
    case kGfxCmd_SetRenderTargets:
    {
        const RenderSurfaceSetup setup = GetRecordOf<RenderSurfaceSetup>(reader, true);
        device.SetRenderTargets(TranslateRenderSurfaceSetup(setup, device));
        break;
    }
    case kGfxCmd_ResolveColorSurface:
    {
        RenderSurfaceBase* source = GetRealSurface(GetCell<RenderSurfaceBase*>(reader));
        RenderSurfaceBase* destination = GetRealSurface(GetCell<RenderSurfaceBase*>(reader));
        device.ResolveColorSurface(RenderSurfaceHandle(source), RenderSurfaceHandle(destination));
        break;
    }
    case kGfxCmd_ResolveDepthIntoTexture:
    {
        const SurfacePairRecord r = GetRecordOf<SurfacePairRecord>(reader, true);
        device.ResolveDepthIntoTexture(RenderSurfaceHandle(GetRealSurface(r.color)),
                                       RenderSurfaceHandle(GetRealSurface(r.depth)));
        break;
    }
    case kGfxCmd_SetSurfaceUsageHint:
    {
        const SurfaceHintRecord r = GetRecordOf<SurfaceHintRecord>(reader, true);
        device.SetSurfaceUsageHint(RenderSurfaceHandle(GetRealSurface(r.surface)), r.hint);
        break;
    }
    case kGfxCmd_RegisterNativeTexture:
    {
        const NativeTextureRecord r = GetRecordOf<NativeTextureRecord>(reader, true);
        device.RegisterNativeTexture(r.texture, r.nativeTexture, r.dimension);
        break;
    }
    case kGfxCmd_UnregisterNativeTexture:
        device.UnregisterNativeTexture(GetWord<TextureID>(reader));
        break;
    case kGfxCmd_UploadTexture2D:
    {
        const Upload2DRecord r = GetRecordOf<Upload2DRecord>(reader, false);
        const void* data = GetDataBlock(reader, r.size, (r.uploadFlags & 1) != 0, nested, temporaryData);
        device.UploadTexture2D(r.texture, r.dimension, static_cast<const uint8_t*>(data), r.size, r.width, r.height,
                               r.format, r.mipCount, r.uploadFlags, r.colorSpace);
        FreeTemporaryData(temporaryData);
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        const UploadSubData2DRecord r = GetRecordOf<UploadSubData2DRecord>(reader, false);
        const void* data = GetDataBlock(reader, r.size, false, nested, temporaryData);
        device.UploadTextureSubData2D(r.texture, static_cast<const uint8_t*>(data), r.size, r.mipLevel, r.x, r.y,
                                      r.width, r.height, r.format, r.colorSpace);
        FreeTemporaryData(temporaryData);
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        const UploadCubeRecord r = GetRecordOf<UploadCubeRecord>(reader, false);
        const void* data = GetDataBlock(reader, r.size, (r.uploadFlags & 1) != 0, nested, temporaryData);
        device.UploadTextureCube(r.texture, static_cast<const uint8_t*>(data), r.size, r.faceDataSize, r.width,
                                 r.format, r.mipCount, r.uploadFlags, r.colorSpace);
        FreeTemporaryData(temporaryData);
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        const Upload3DRecord r = GetRecordOf<Upload3DRecord>(reader, false);
        const void* data = GetDataBlock(reader, r.size, (r.uploadFlags & 1) != 0, nested, temporaryData);
        device.UploadTexture3D(r.texture, static_cast<const uint8_t*>(data), r.size, r.width, r.height, r.depth,
                               r.format, r.mipCount, r.uploadFlags);
        FreeTemporaryData(temporaryData);
        break;
    }
    case kGfxCmd_DeleteTexture:
        device.DeleteTexture(GetWord<TextureID>(reader));
        break;
    case kGfxCmd_CreateSparseTexture:
    {
        const SparseTextureRecord r = GetRecordOf<SparseTextureRecord>(reader, true);
        device.CreateSparseTexture(r.texture, r.width, r.height, r.format, r.mipCount, &r.result[0], &r.result[1]);
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    }
    case kGfxCmd_UploadSparseTextureTile:
    {
        const SparseTileRecord r = GetRecordOf<SparseTileRecord>(reader, false);
        const void* data = r.size != 0 ? GetDataBlock(reader, r.size, false, nested, temporaryData) : nullptr;
        device.UploadSparseTextureTile(r.texture, r.tileX, r.tileY, r.mip, static_cast<const uint8_t*>(data), r.size,
                                       r.pitch);
        FreeTemporaryData(temporaryData);
        break;
    }
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        break;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        break;
    case kGfxCmd_Present:
    {
        const PresentRecord r = GetRecordOf<PresentRecord>(reader, false);
        if (r.hasArguments != 0)
            device.PresentFrame(GetRecordOf<PresentArguments>(reader, false).frameInfo);
        else
            device.PresentToScreen();
        reader.ReleaseReadData();
        if (r.signalWhenDone != 0)
            presentSemaphore.Signal();
        break;
    }
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    case kGfxCmd_InsertCPUFence:
        reader.ReleaseReadData();
        completedFences.fetch_add(1, std::memory_order_release);
        fenceSemaphore.Signal();
        break;
    case kGfxCmd_ImmediateVertex:
    case kGfxCmd_ImmediateNormal:
    case kGfxCmd_ImmediateTexCoordAll:
    {
        float v[3];
        memcpy(v, GetRecord(reader, sizeof(v), false), sizeof(v));
        if (id == kGfxCmd_ImmediateVertex)
            device.ImmediateVertex(v[0], v[1], v[2]);
        else if (id == kGfxCmd_ImmediateNormal)
            device.ImmediateNormal(v[0], v[1], v[2]);
        else
            device.ImmediateTexCoordAll(v[0], v[1], v[2]);
        break;
    }
    case kGfxCmd_ImmediateColor:
    {
        float v[4];
        memcpy(v, GetRecord(reader, sizeof(v), false), sizeof(v));
        device.ImmediateColor(v[0], v[1], v[2], v[3]);
        break;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        const int32_t unit = GetWord<int32_t>(reader);
        float v[3];
        memcpy(v, GetRecord(reader, sizeof(v), false), sizeof(v));
        device.ImmediateTexCoord(unit, v[0], v[1], v[2]);
        break;
    }
    case kGfxCmd_ImmediateBegin:
    {
        const ImmediateBeginRecord r = GetRecordOf<ImmediateBeginRecord>(reader, false);
        ChannelAssigns channels;
        if (r.hasChannels != 0)
            channels = GetRecordOf<ChannelAssigns>(reader, false);
        device.ImmediateBegin(r.primitive, r.hasChannels != 0 ? &channels : nullptr);
        break;
    }
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        break;
    case kGfxCmd_CaptureScreenshot:
    {
        const ScreenshotRecord r = GetRecordOf<ScreenshotRecord>(reader, true);
        *r.result = device.CaptureScreenshot(r.x, r.y, r.width, r.height, r.destination);
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    }
    case kGfxCmd_ReadbackImage:
    {
        const ReadbackRecord r = GetRecordOf<ReadbackRecord>(reader, true);
        *r.result = device.ReadbackImage(*r.image, r.x, r.y, r.width, r.height, r.destX, r.destY);
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        const GrabRecord r = GetRecordOf<GrabRecord>(reader, true);
        device.GrabIntoRenderTexture(RenderSurfaceHandle(GetRealSurface(r.color)),
                                     RenderSurfaceHandle(GetRealSurface(r.depth)), r.x, r.y, r.width, r.height);
        break;
    }
    case kGfxCmd_SetActiveContext:
        device.SetActiveContext(GetCell<void*>(reader));
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    case kGfxCmd_ResetFrameStats:
        device.ResetFrameStats();
        break;
    case kGfxCmd_BeginFrameStats:
        reader.SetReaderWaitSeconds(0);
        device.GfxDevice::BeginFrameStats();
        break;
    case kGfxCmd_EndFrameStats:
        device.GfxDevice::EndFrameStats();
        // Time spent waiting for commands is not render time.
        device.GetFrameStats().frameTime -= static_cast<float>(reader.GetReaderWaitSeconds());
        break;
    case kGfxCmd_SaveStats:
        device.SaveStats();
        break;
    case kGfxCmd_RestoreStats:
        device.RestoreStats();
        break;
    case kGfxCmd_SynchronizeStats:
    {
        Mutex::AutoLock lock(statsMutex);
        device.SynchronizeStats();
        publishedStats.CopyCountersFrom(device.GetFrameStats());
        publishedStats.frameTime = device.GetFrameStats().frameTime;
        break;
    }
    case kGfxCmd_SetGlobalDepthBias:
    {
        const float factor = GetWord<float>(reader);
        device.SetGlobalDepthBias(factor, GetWord<float>(reader));
        break;
    }
    case kGfxCmd_SetWireframe:
        device.SetWireframe(GetWord<uint32_t>(reader) != 0);
        break;
    case kGfxCmd_Quit:
        quit = true;
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    case kGfxCmd_CreateIndexBuffer:
    case kGfxCmd_CreateVertexBuffer:
    {
        GfxBuffer* proxy = GetCell<GfxBuffer*>(reader);
        *GetThreadedBufferFields(proxy).real = id == kGfxCmd_CreateIndexBuffer
                                                   ? static_cast<GfxBuffer*>(device.CreateIndexBuffer())
                                                   : static_cast<GfxBuffer*>(device.CreateVertexBuffer());
        break;
    }
    case kGfxCmd_DeleteBuffer:
    {
        GfxBuffer* proxy = GetCell<GfxBuffer*>(reader);
        if (GfxBuffer* real = GetRealBuffer(proxy))
            device.DeleteBuffer(real);
        FreeThreadedBuffer(proxy);
        break;
    }
    case kGfxCmd_UpdateBuffer:
    {
        const UpdateBufferRecord r = GetRecordOf<UpdateBufferRecord>(reader, true);
        const void* data =
            r.hasData != 0 ? GetDataBlock(reader, r.size, (r.flags & 1) != 0, nested, temporaryData) : nullptr;
        device.UpdateBuffer(GetRealBuffer(r.buffer), r.usageMode, r.label, r.size, data, r.flags);
        break;
    }
    case kGfxCmd_EndBufferWrite:
    {
        const EndBufferWriteRecord r = GetRecordOf<EndBufferWriteRecord>(reader, true);
        const void* data = GetDataBlock(reader, r.size, false, nested, temporaryData);
        GfxBuffer* real = GetRealBuffer(r.buffer);
        const uint64_t limit = real != nullptr ? real->size : 0;
        if (real == nullptr || r.offset > limit || r.size > limit || r.offset + r.size > limit)
        {
            ErrorString("Illegal offset/size in BeginBufferWrite()");
            break;
        }
        if (void* target = device.BeginBufferWrite(real, r.offset, r.size))
        {
            memcpy(target, data, r.size);
            device.EndBufferWrite(real, r.size);
        }
        break;
    }
    case kGfxCmd_GetVertexDeclaration:
    {
        ThreadedVertexDeclaration* declaration = GetCell<ThreadedVertexDeclaration*>(reader);
        const VertexChannelsLayout layout = GetRecordOf<VertexChannelsLayout>(reader, false);
        declaration->real = device.GetVertexDeclaration(layout);
        break;
    }
    case kGfxCmd_DrawBuffers:
    {
        const DrawBuffersRecord r = GetRecordOf<DrawBuffersRecord>(reader, true);
        const VertexStreamSource* streams =
            static_cast<const VertexStreamSource*>(GetRecord(reader, sizeof(VertexStreamSource) * r.streamCount, true));
        const DrawBuffersRange* ranges =
            static_cast<const DrawBuffersRange*>(GetRecord(reader, sizeof(DrawBuffersRange) * r.rangeCount, false));
        VertexStreamSource realStreams[kMaxDrawStreams];
        const uint32_t count = r.streamCount < uint32_t(kMaxDrawStreams) ? r.streamCount : uint32_t(kMaxDrawStreams);
        for (uint32_t i = 0; i < count; ++i)
        {
            realStreams[i] = streams[i];
            realStreams[i].buffer = static_cast<VertexBuffer*>(GetRealBuffer(streams[i].buffer));
        }
        device.DrawBuffers(static_cast<IndexBuffer*>(GetRealBuffer(r.indexBuffer)), realStreams, int(count), ranges,
                           int(r.rangeCount), GetRealDeclaration(r.declaration), r.channels);
        break;
    }
    case kGfxCmd_DynamicVBOChunk:
        ThreadedDynamicVBO::RunChunkCommand(device, reader);
        break;
    case kGfxCmd_DynamicVBODraw:
        ThreadedDynamicVBO::RunDrawCommand(device, reader);
        break;
    case kGfxCmd_AdvanceDynamicVBOFrame:
        device.AdvanceDynamicVBOFrame(GetWord<uint32_t>(reader));
        break;
    case kGfxCmd_CallDisplayList:
    {
        ThreadedDisplayList* list = GetCell<ThreadedDisplayList*>(reader);
        const uint8_t* values[GpuProgramPatchInfo::kKindCount] = {};
        for (int kind = 0; kind < GpuProgramPatchInfo::kKindCount; ++kind)
        {
            const size_t count = list->GetPatches().records[kind].size();
            if (count != 0)
                values[kind] = static_cast<const uint8_t*>(
                    GetRecord(reader, count * ThreadedDisplayList::kPatchValueSize[kind], false));
        }
        list->ApplyPatchValues(values);
        reader.ReleaseReadData();
        PushDisplayList(list, nested);
        break;
    }
    case kGfxCmd_EndOfDisplayList:
        PopDisplayList();
        break;
    case kGfxCmd_AllocRenderSurface:
    {
        ClientRenderSurface* surface = GetCell<ClientRenderSurface*>(reader);
        const bool color = (GetWord<uint32_t>(reader) & 0xFF) != 0;
        surface->real = device.AllocRenderSurface(color);
        break;
    }
    case kGfxCmd_CopyRenderSurfaceDesc:
    {
        RenderSurfaceBase* destination = GetRealSurface(GetCell<RenderSurfaceBase*>(reader));
        RenderSurfaceBase* source = GetRealSurface(GetCell<RenderSurfaceBase*>(reader));
        if (destination != nullptr && source != nullptr)
            device.CopyRenderSurfaceDesc(destination, source);
        break;
    }
    case kGfxCmd_DeallocRenderSurface:
    {
        ClientRenderSurface* surface = GetCell<ClientRenderSurface*>(reader);
        if (surface->real != nullptr)
            device.DeallocRenderSurface(surface->real);
        KOVEX_FREE(MemLabel::GfxDevice, surface);
        break;
    }
    case kGfxCmd_TakeDevice:
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    case kGfxCmd_GiveDeviceBack:
        device.ReleaseThreadOwnership();
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    case kGfxCmd_InsertCustomMarker:
        device.InsertCustomMarker(GetWord<int32_t>(reader));
        break;
    case kGfxCmd_InsertCustomMarkerCallback:
    {
        GfxCallbackFunc callback = GetCell<GfxCallbackFunc>(reader);
        device.InsertCustomMarkerCallback(callback, GetWord<int32_t>(reader));
        break;
    }
    case kGfxCmd_SetComputeBufferData:
    {
        const ComputeBufferID buffer = GetWord<ComputeBufferID>(reader);
        const uint64_t size = GetCell<uint64_t>(reader);
        temporaryData.resize_uninitialized(size);
        reader.ReadStreamingData(temporaryData.data(), static_cast<uint32_t>(size), 4, kStreamPieceSize);
        device.SetComputeBufferData(buffer, temporaryData.data(), size);
        FreeTemporaryData(temporaryData);
        break;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        const ComputeBufferID buffer = GetWord<ComputeBufferID>(reader);
        const uint64_t size = GetCell<uint64_t>(reader);
        void* destination = GetCell<void*>(reader);
        device.GetComputeBufferData(buffer, destination, size);
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        const ComputeBufferID source = GetWord<ComputeBufferID>(reader);
        const ComputeBufferID destination = GetWord<ComputeBufferID>(reader);
        device.CopyComputeBufferCount(source, destination, GetWord<uint32_t>(reader));
        break;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        const int32_t index = GetWord<int32_t>(reader);
        device.SetRandomWriteTargetTexture(index, GetWord<TextureID>(reader));
        break;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        const int32_t index = GetWord<int32_t>(reader);
        device.SetRandomWriteTargetBuffer(index, GetWord<ComputeBufferID>(reader));
        break;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        break;
    case kGfxCmd_CreateComputeProgram:
    {
        ComputeProgramHolder* holder = GetCell<ComputeProgramHolder*>(reader);
        const uint64_t size = GetCell<uint64_t>(reader);
        temporaryData.resize_uninitialized(size);
        reader.ReadStreamingData(temporaryData.data(), static_cast<uint32_t>(size), 4, kStreamPieceSize);
        holder->real = device.CreateComputeProgram(temporaryData.data(), size);
        FreeTemporaryData(temporaryData);
        break;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        ComputeProgramHolder* holder = GetCell<ComputeProgramHolder*>(reader);
        device.DestroyComputeProgram(holder->real);
        KOVEX_DELETE(holder, MemLabel::GfxThread);
        break;
    }
    case kGfxCmd_ResolveComputeProgramResources:
    {
        const ResolveComputeRecord r = GetRecordOf<ResolveComputeRecord>(reader, true);
        device.ResolveComputeProgramResources(static_cast<ComputeProgramHolder*>(r.holder)->real, r.resources);
        reader.ReleaseReadData();
        Reply(replySemaphore);
        break;
    }
    case kGfxCmd_CreateComputeBuffer:
    {
        const ComputeBufferID buffer = GetWord<ComputeBufferID>(reader);
        const uint64_t count = GetCell<uint64_t>(reader);
        const uint64_t stride = GetCell<uint64_t>(reader);
        device.CreateComputeBuffer(buffer, count, stride, GetWord<uint32_t>(reader));
        break;
    }
    case kGfxCmd_DestroyComputeBuffer:
        device.DestroyComputeBuffer(GetWord<ComputeBufferID>(reader));
        break;
    case kGfxCmd_ComputeProgramHook:
        device.ComputeProgramHook(&GetCell<ComputeProgramHolder*>(reader)->real);
        break;
    case kGfxCmd_DispatchComputeProgram:
    {
        ComputeProgramHolder* holder = GetCell<ComputeProgramHolder*>(reader);
        const int32_t x = GetWord<int32_t>(reader);
        const int32_t y = GetWord<int32_t>(reader);
        device.DispatchComputeProgram(holder->real, x, y, GetWord<int32_t>(reader));
        break;
    }
    case kGfxCmd_DrawNullGeometry:
    case kGfxCmd_DrawNullGeometryIndirect:
    {
        const int32_t topology = GetWord<int32_t>(reader);
        const int32_t a = GetWord<int32_t>(reader);
        const int32_t b = GetWord<int32_t>(reader);
        if (id == kGfxCmd_DrawNullGeometry)
            device.DrawNullGeometry(topology, a, b);
        else
            device.DrawNullGeometryIndirect(topology, ComputeBufferID(a), uint32_t(b));
        break;
    }
    case kGfxCmd_DestroyGpuProgram:
        device.DestroyGpuProgram(GetCell<GpuProgram*>(reader));
        break;
    case kGfxCmd_SetStereoTarget:
        device.SetStereoTarget(GetWord<int32_t>(reader));
        break;
    case kGfxCmd_ForwardToVRDeviceA:
        device.ForwardToVRDeviceA(GetWord<int32_t>(reader));
        break;
    case kGfxCmd_ForwardToVRDeviceB:
        device.ForwardToVRDeviceB(GetWord<int32_t>(reader));
        break;
    case kGfxCmd_ForwardToVRDeviceC:
        device.ForwardToVRDeviceC(GetWord<int32_t>(reader));
        break;
    case kGfxCmd_SetTextureName:
    {
        const TextureID texture = GetWord<TextureID>(reader);
        device.SetTextureName(texture, GetName(reader, nameScratch));
        break;
    }
    case kGfxCmd_SetRenderSurfaceName:
    case kGfxCmd_SetBufferName:
    case kGfxCmd_SetGpuProgramName:
    {
        const NamedObjectRecord r = GetRecordOf<NamedObjectRecord>(reader, true);
        const char* name = GetName(reader, nameScratch);
        if (id == kGfxCmd_SetRenderSurfaceName)
            device.SetRenderSurfaceName(GetRealSurface(static_cast<RenderSurfaceBase*>(r.object)), name);
        else if (id == kGfxCmd_SetBufferName)
            device.SetBufferName(GetRealBuffer(static_cast<GfxBuffer*>(r.object)), name);
        else
            device.SetGpuProgramName(static_cast<GpuProgram*>(r.object), name);
        break;
    }
    case kGfxCmd_SetActiveDisplay:
        device.SetActiveDisplay(GetWord<int32_t>(reader));
        break;
    case kGfxCmd_ProcessAsyncUploads:
    {
        const int32_t slice = GetWord<int32_t>(reader);
        device.ProcessAsyncUploads(slice, GetWord<int32_t>(reader));
        break;
    }
    case kGfxCmd_WaitForAsyncUpload:
    {
        const int32_t unused = GetWord<int32_t>(reader);
        const WaitForUploadRecord r = GetRecordOf<WaitForUploadRecord>(reader, true);
        const int32_t bufferSize = GetWord<int32_t>(reader);
        device.WaitForAsyncUpload(unused, static_cast<AsyncUploadRequest*>(r.request), int(r.expectedCount),
                                  bufferSize);
        break;
    }
    case kGfxCmd_SetBackBufferColorDepthSurface:
    {
        RenderSurfaceBase* color = GetRealSurface(GetCell<RenderSurfaceBase*>(reader));
        RenderSurfaceBase* depthSurface = GetRealSurface(GetCell<RenderSurfaceBase*>(reader));
        device.SetBackBufferColorDepthSurface(color, depthSurface);
        break;
    }
    default:
        ReportUnknownCommand(GetLastCommand(), id, reader);
        return;
    }
    // Every argument of the command has been used: its room goes back to
    // the writer.
    if (id != kGfxCmd_CallDisplayList && id != kGfxCmd_EndOfDisplayList)
        reader.ReleaseReadData();
    SetLastCommand(id);
}
