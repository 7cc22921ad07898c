// The client's compute: buffers and their data, random-write targets, and
// program proxies made, resolved (answered), dispatched and released on the
// render thread.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"

using namespace gfxstream;

// ---- compute ----

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    // The contents travel as streamed data, which a recording cannot hold, so a list being
    // recorded is marked as failed before anything is sent.
    currentRecordingState->recordFailed = true;
    // The command carries the full size and the bytes follow in pieces of at most
    // kStreamPieceSize, so a large upload need not fit in the stream at once.
    if (Send(SetComputeBufferDataCmd{id, uint64_t(size)}))
        Stream().WriteStreamingData(data, static_cast<uint32_t>(size), 4, kStreamPieceSize);
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetComputeBufferData(id, data, size);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    if (!UsesLiveStream())
    {
        if (wrappedDevice != nullptr)
            wrappedDevice->GetComputeBufferData(id, destination, size);
        return;
    }
    // The command carries the caller's destination pointer, and the render thread fills that
    // memory. Returning before the reply would let the caller read or free it too early.
    SendLive(GetComputeBufferDataCmd{id, uint64_t(size), destination});
    SubmitAndWaitForReply();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    SendOrForward(CopyComputeBufferCountCmd{source, destination, offset},
                  [&](GfxDevice& real) { real.CopyComputeBufferCount(source, destination, offset); });
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // The flag is kept on the client so that HasActiveRandomWriteTargets can answer without asking
    // the render thread. It changes when the call is made, before the command has run.
    randomWriteTargetsActive = true;
    SendOrForward(SetRandomWriteTargetTextureCmd{index, texture},
                  [&](GfxDevice& real) { real.SetRandomWriteTargetTexture(index, texture); });
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    randomWriteTargetsActive = true;
    SendOrForward(SetRandomWriteTargetBufferCmd{index, buffer},
                  [&](GfxDevice& real) { real.SetRandomWriteTargetBuffer(index, buffer); });
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    randomWriteTargetsActive = false;
    SendOrForward(ClearRandomWriteTargetsCmd{}, [](GfxDevice& real) { real.ClearRandomWriteTargets(); });
}

bool GfxDeviceClient::HasActiveRandomWriteTargets() const
{
    // Without compute shader support the answer is false, even if a target was set.
    return GetGraphicsCaps().hasComputeShaders && randomWriteTargetsActive;
}

void* GfxDeviceClient::CreateComputeProgram(const uint8_t* source, size_t size)
{
    currentRecordingState->recordFailed = true;
    ComputeProgramHolder* holder = KOVEX_NEW_ALIGNED(ComputeProgramHolder, MemLabel::GfxThread, 16)();
    if (holder == nullptr)
        return nullptr;
    if (UsesLiveStream())
    {
        ThreadedRingBuffer& live = LiveStream();
        // The holder goes into the command so that the render thread can store the real program in
        // it. The source bytes must come right after the command, whose size field says how many
        // to read.
        PutCommand(live, CreateComputeProgramCmd{holder, uint64_t(size)});
        live.WriteStreamingData(source, static_cast<uint32_t>(size), 4, kStreamPieceSize);
    }
    else if (wrappedDevice != nullptr)
        holder->real = wrappedDevice->CreateComputeProgram(source, size);
    return holder;
}

void GfxDeviceClient::DestroyComputeProgram(void*& program)
{
    if (program == nullptr)
        return;
    ComputeProgramHolder* holder = static_cast<ComputeProgramHolder*>(program);
    // The parameter is a reference, so this clears the caller's own handle, and a second call with
    // it returns early. It happens before the paths divide and therefore holds for all of them.
    program = nullptr;
    if (RecordRelease(DestroyComputeProgramCmd{holder}))
        return;
    if (UsesLiveStream())
    {
        // The holder is not freed on this path, because the queued command still has to read the
        // real program from it.
        SendLive(DestroyComputeProgramCmd{holder});
        return;
    }
    if (wrappedDevice != nullptr)
        wrappedDevice->DestroyComputeProgram(holder->real);
    KOVEX_DELETE(holder, MemLabel::GfxThread);
}

void GfxDeviceClient::ResolveComputeProgramResources(void* program, ComputeProgramResolve* resolve)
{
    if (program == nullptr)
        return;
    ComputeProgramHolder* holder = static_cast<ComputeProgramHolder*>(program);
    if (!UsesLiveStream())
    {
        if (wrappedDevice != nullptr)
            wrappedDevice->ResolveComputeProgramResources(holder->real, resolve);
        return;
    }
    // The results are written through the caller's pointer on the render thread, so this call
    // waits for the reply, just as GetComputeBufferData does.
    SendLive(ResolveComputeProgramResourcesCmd{holder, resolve});
    SubmitAndWaitForReply();
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    // Made again at each replay, the buffer would lose its contents.
    currentRecordingState->recordFailed = true;
    // Count and stride are widened to 64 bits so that the record has the same layout whatever the
    // width of size_t.
    SendOrForward(CreateComputeBufferCmd{id, flags, uint64_t(count), uint64_t(stride)},
                  [&](GfxDevice& real) { real.CreateComputeBuffer(id, count, stride, flags); });
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID id)
{
    // ID 0 stands for no buffer, so releasing it sends nothing.
    if (id == 0)
        return;
    if (RecordRelease(DestroyComputeBufferCmd{id}))
        return;
    SendOrForward(DestroyComputeBufferCmd{id}, [&](GfxDevice& real) { real.DestroyComputeBuffer(id); });
}

void GfxDeviceClient::ComputeProgramHook(void** program)
{
    if (program == nullptr || *program == nullptr)
        return;
    ComputeProgramHolder* holder = static_cast<ComputeProgramHolder*>(*program);
    // The direct call passes the address of the holder's real pointer, so the device can replace
    // the program while the caller's handle stays the same.
    SendOrForward(ComputeProgramHookCmd{holder}, [&](GfxDevice& real) { real.ComputeProgramHook(&holder->real); });
}

void GfxDeviceClient::DispatchComputeProgram(void* program, int x, int y, int z)
{
    if (program == nullptr)
        return;
    ComputeProgramHolder* holder = static_cast<ComputeProgramHolder*>(program);
    // The real program is read inside the direct call and not before it: with a render thread, the
    // holder may not have been filled yet.
    SendOrForward(DispatchComputeProgramCmd{holder, x, y, z},
                  [&](GfxDevice& real) { real.DispatchComputeProgram(holder->real, x, y, z); });
}

void GfxDeviceClient::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    SendOrForward(DrawNullGeometryCmd{topology, vertexCount, instanceCount},
                  [&](GfxDevice& real) { real.DrawNullGeometry(topology, vertexCount, instanceCount); });
}

void GfxDeviceClient::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset)
{
    // The draw counts lie in the compute buffer at this offset, so the client sends just the
    // buffer's ID and the offset.
    SendOrForward(DrawNullGeometryIndirectCmd{topology, buffer, argumentOffset},
                  [&](GfxDevice& real) { real.DrawNullGeometryIndirect(topology, buffer, argumentOffset); });
}
