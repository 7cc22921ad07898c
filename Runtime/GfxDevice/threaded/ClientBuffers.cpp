// The client's buffers and draws: index and vertex buffer proxies, their
// data and staged writes, vertex declarations, buffer draws, the shared
// data released on the render thread, GPU skinning and draws without
// geometry.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"

using namespace gfxstream;

// ---- buffers ----

// A buffer proxy handed out at once; its real buffer is made by the render
// thread, or here without one.
template <class Proxy, class Command, class Create>
Proxy* GfxDeviceClient::CreateBufferProxy(Create create)
{
    Proxy* buffer = KOVEX_NEW_ALIGNED(Proxy, MemLabel::GfxThread, 16)();
    if (buffer == nullptr)
        return nullptr;
    OnCreateBuffer(buffer);
    // The creation goes to the live stream, not to Stream(), which may belong to a recording whose
    // commands run again at each replay. The proxy can be returned before its real buffer exists,
    // since later commands name the proxy and the real pointer is looked up when they run.
    if (UsesLiveStream())
        SendLiveAndSubmit(Command{buffer});
    else if (wrappedDevice != nullptr)
        buffer->real = create(*wrappedDevice);
    return buffer;
}

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    return CreateBufferProxy<ThreadedIndexBuffer, CreateIndexBufferCmd>([](GfxDevice& real)
                                                                        { return real.CreateIndexBuffer(); });
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    return CreateBufferProxy<ThreadedVertexBuffer, CreateVertexBufferCmd>([](GfxDevice& real)
                                                                          { return real.CreateVertexBuffer(); });
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int usageMode, int label, size_t size, const void* data,
                                   uint32_t flags)
{
    if (buffer == nullptr)
        return;
    // Mode and size are kept on the proxy at once, ahead of the render thread, because
    // BeginBufferWrite reads the size here when asked for the whole buffer.
    buffer->usageMode = usageMode;
    buffer->size = size;
    if (serializeCommands)
    {
        // A recording holds a copy of data passed by reference: the caller
        // keeps that memory only until the update first runs, and each replay
        // runs it again.
        const uint32_t sentFlags = isRecording ? flags & ~1u : flags;
        // The last field tells the reader whether a data block follows, so it must agree with the
        // test below. Bit 0 of the flags means data by reference: while recording, flags of 3 are
        // sent as 2, and the block is then written as a copy.
        PutCommand(Stream(), UpdateBufferCmd{buffer, usageMode, label, size, sentFlags, data != nullptr ? 1u : 0u});
        if (data != nullptr)
            PutDataBlock(Stream(), data, size, (sentFlags & 1) != 0, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UpdateBuffer(GetRealBuffer(buffer), usageMode, label, size, data, flags);
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    // The fields point into the proxy itself, so what is stored here is what EndBufferWrite finds.
    // Remembering which path the write took lets the end match the beginning even if
    // serializeCommands changes in between.
    ThreadedBufferFields fields = GetThreadedBufferFields(buffer);
    *fields.writeOnDevice = !serializeCommands;
    if (!serializeCommands)
        return wrappedDevice != nullptr ? wrappedDevice->BeginBufferWrite(GetRealBuffer(buffer), offset, size)
                                        : nullptr;
    // Offset 0 with size 0 asks for the whole buffer, using the size from the last UpdateBuffer. A
    // size that is still 0 after this gets no staging block, and the caller receives null.
    if (offset == 0 && size == 0)
        size = buffer->size;
    // A block left from a write that was not ended is freed first; its bytes are dropped without
    // being sent.
    if (*fields.staging != nullptr)
        KOVEX_FREE(MemLabel::GfxThread, *fields.staging);
    *fields.staging = size != 0 ? KOVEX_MALLOC_ALIGNED(MemLabel::GfxThread, size, 32) : nullptr;
    *fields.stagingOffset = offset;
    *fields.stagingSize = *fields.staging != nullptr ? size : 0;
    return *fields.staging;
}

// A write ends where it began, whatever a recording or a hand-over of the
// device changed meanwhile: the real device's mapping is closed by the real
// device, and staged bytes are sent or, when the client no longer writes
// commands, written to the real device at once.
void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    ThreadedBufferFields fields = GetThreadedBufferFields(buffer);
    // The flag is cleared before the call, so the proxy is ready for its next write. No staging
    // block was made for this write, which is why the cleanup at the end can be skipped.
    if (*fields.writeOnDevice)
    {
        *fields.writeOnDevice = false;
        CallRealDevice([&](GfxDevice& real) { real.EndBufferWrite(GetRealBuffer(buffer), bytesWritten); });
        return;
    }
    // Never more than the staging block holds.
    if (bytesWritten > *fields.stagingSize)
        bytesWritten = static_cast<size_t>(*fields.stagingSize);
    // A count of 0 sends nothing and goes straight to the cleanup. Otherwise the count is already
    // clamped: 300 bytes reported on a 256-byte block become 256.
    if (bytesWritten != 0 && serializeCommands)
    {
        PutCommand(Stream(), EndBufferWriteCmd{buffer, *fields.stagingOffset, bytesWritten});
        // The by-reference argument is false because the staging block is freed just below,
        // perhaps before the render thread has read the command. The stream must hold its own
        // copy.
        PutDataBlock(Stream(), *fields.staging, bytesWritten, false, isRecording);
        Submit();
    }
    else if (bytesWritten != 0)
        WriteStagedBytesToDevice(*fields.real, *fields.stagingOffset, *fields.staging, bytesWritten);
    if (*fields.staging != nullptr)
        KOVEX_FREE(MemLabel::GfxThread, *fields.staging);
    *fields.staging = nullptr;
    *fields.stagingOffset = 0;
    *fields.stagingSize = 0;
}

// As the worker writes the staged bytes of a write it replays.
void GfxDeviceClient::WriteStagedBytesToDevice(GfxBuffer* real, uint64_t offset, const void* bytes, size_t count)
{
    // Offset and count are each compared with the limit before their sum, so that one huge value
    // cannot wrap around and pass. With a real size of 256, offset 192 and count 64 fit exactly,
    // while count 65 is refused. A missing real buffer reports the same error.
    const uint64_t limit = real != nullptr ? real->size : 0;
    if (real == nullptr || offset > limit || count > limit || offset + count > limit)
    {
        ErrorString("Illegal offset/size in BeginBufferWrite()");
        return;
    }
    CallRealDevice(
        [&](GfxDevice& device)
        {
            // The real device may return no mapping. The bytes are then dropped, and
            // EndBufferWrite is not called for a write that did not begin.
            if (void* target = device.BeginBufferWrite(real, static_cast<size_t>(offset), count))
            {
                memcpy(target, bytes, count);
                device.EndBufferWrite(real, count);
            }
        });
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // This has to come before the release is recorded or sent, since the proxy is then in the
    // hands of that command. Those two paths return without freeing it, because the command still
    // points to it; the direct path frees it here, after its real buffer.
    OnDeleteBuffer(buffer);
    if (RecordRelease(DeleteBufferCmd{buffer}))
        return;
    if (UsesLiveStream())
    {
        SendLiveAndSubmit(DeleteBufferCmd{buffer});
        return;
    }
    if (wrappedDevice != nullptr && GetRealBuffer(buffer) != nullptr)
        wrappedDevice->DeleteBuffer(GetRealBuffer(buffer));
    FreeThreadedBuffer(buffer);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // The name follows its command directly in the stream, so nothing may be written between the
    // two.
    if (Send(SetBufferNameCmd{buffer}))
        PutName(Stream(), name);
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetBufferName(GetRealBuffer(buffer), name);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    // The cast relies on the cache holding threaded declarations. Equal layouts can share one
    // proxy, and its sent flag keeps the real declaration from being requested again on each
    // lookup.
    ThreadedVertexDeclaration* declaration =
        static_cast<ThreadedVertexDeclaration*>(vertexDeclarationCache.GetVertexDeclaration(layout));
    if (declaration == nullptr || declaration->sent)
        return declaration;
    if (UsesLiveStream())
        SendLiveAndSubmit(GetVertexDeclarationCmd{declaration, layout});
    else if (wrappedDevice != nullptr)
        declaration->real = wrappedDevice->GetVertexDeclaration(layout);
    declaration->sent = true;
    return declaration;
}

void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  const ChannelAssigns& channels)
{
    // Negative counts must go before the casts below: a count of -1 would become 4294967295 in the
    // command and a huge byte size in the record.
    if (streamCount < 0 || rangeCount < 0)
        return;
    if (WritesToRenderThread())
    {
        // The order is fixed: the command with both counts, then the streams, then the ranges. The
        // reader needs the counts to know how long each array is. The streams keep their proxy
        // pointers here, as the real buffers may not exist yet.
        PutCommand(Stream(),
                   DrawBuffersCmd{indexBuffer, uint32_t(streamCount), uint32_t(rangeCount), declaration, channels});
        PutRecord(Stream(), streams, sizeof(VertexStreamSource) * static_cast<size_t>(streamCount), true);
        PutRecord(Stream(), ranges, sizeof(DrawBuffersRange) * static_cast<size_t>(rangeCount), false);
        Submit();
        return;
    }
    if (wrappedDevice == nullptr)
        return;
    // The direct path needs real buffers, so the streams are copied to a local array and the
    // buffer pointer of each copy is replaced; the caller's array stays unchanged. Streams past
    // kMaxDrawStreams are left out.
    VertexStreamSource realStreams[kMaxDrawStreams];
    const int count = streamCount < kMaxDrawStreams ? streamCount : kMaxDrawStreams;
    for (int i = 0; i < count; ++i)
    {
        realStreams[i] = streams[i];
        realStreams[i].buffer = static_cast<VertexBuffer*>(GetRealBuffer(streams[i].buffer));
    }
    wrappedDevice->DrawBuffers(static_cast<IndexBuffer*>(GetRealBuffer(indexBuffer)), realStreams, count, ranges,
                               rangeCount, GetRealDeclaration(declaration), channels);
}

void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* object)
{
    // The release is given in two forms, a command and a direct call, and both must name the same
    // object. The other shared releases follow the same pattern.
    ReleaseSharedData(ReleaseSharedMeshDataCmd{object}, [&](GfxDevice& real) { real.ReleaseSharedMeshData(object); });
}

void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* object)
{
    ReleaseSharedData(ReleaseSharedTextureDataCmd{object},
                      [&](GfxDevice& real) { real.ReleaseSharedTextureData(object); });
}

void GfxDeviceClient::ReleaseAsyncCommandArg(ThreadSharedObject* object)
{
    ReleaseSharedData(ReleaseAsyncCommandArgCmd{object}, [&](GfxDevice& real) { real.ReleaseAsyncCommandArg(object); });
}

// ---- skinning ----

void* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    ThreadedGPUSkinPoseBuffer* buffer = KOVEX_NEW_ALIGNED(ThreadedGPUSkinPoseBuffer, MemLabel::GfxThread, 16)();
    if (buffer == nullptr)
        return nullptr;
    // As with buffer proxies, the handle is returned at once and its real pose buffer is filled in
    // later when a live stream is used. Callers treat the pointer as opaque, and the other
    // skinning calls cast it back to this type.
    if (UsesLiveStream())
        SendLiveAndSubmit(CreateGPUSkinPoseBufferCmd{buffer});
    else if (wrappedDevice != nullptr)
        buffer->real = wrappedDevice->CreateGPUSkinPoseBuffer();
    return buffer;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(void* buffer)
{
    if (buffer == nullptr)
        return;
    if (RecordRelease(DeleteGPUSkinPoseBufferCmd{static_cast<ThreadedGPUSkinPoseBuffer*>(buffer)}))
        return;
    if (UsesLiveStream())
    {
        SendLiveAndSubmit(DeleteGPUSkinPoseBufferCmd{static_cast<ThreadedGPUSkinPoseBuffer*>(buffer)});
        return;
    }
    // Without a stream nothing else refers to the proxy, so it is freed here. The real pose buffer
    // goes first, because the proxy holds the pointer to it.
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    if (wrappedDevice != nullptr && proxy->real != nullptr)
        wrappedDevice->DeleteGPUSkinPoseBuffer(proxy->real);
    KOVEX_DELETE(proxy, MemLabel::GfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(void* buffer, const Matrix4x4f* bones, int count)
{
    // A negative count would turn into an enormous byte size below. A count of 0 passes and is
    // recorded on the proxy like any other.
    if (buffer == nullptr || count < 0)
        return;
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    proxy->boneCount = count;
    if (WritesToRenderThread())
    {
        PutCommand(Stream(), UpdateSkinPoseBufferCmd{proxy, count});
        // The bones are sent as a copy, so the caller may reuse its matrices once this returns.
        PutDataBlock(Stream(), bones, sizeof(Matrix4x4f) * static_cast<size_t>(count), false, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UpdateSkinPoseBuffer(proxy->real, bones, count);
}

void GfxDeviceClient::SkinOnGPU(VertexBuffer* source, uint32_t sourceStride, VertexBuffer* influences, void* poseBuffer,
                                VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                                bool lastInPass)
{
    if (WritesToRenderThread())
    {
        // Proxies are sent as they are, while the direct path below looks up each real buffer
        // first. A null pose buffer is allowed on both paths and is passed on as null.
        PutCommand(Stream(),
                   SkinOnGPUCmd{source, influences, destination, static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer),
                                sourceStride, vertexCount, bonesPerVertex, channelMask, lastInPass ? 1u : 0u});
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SkinOnGPU(static_cast<VertexBuffer*>(GetRealBuffer(source)), sourceStride,
                                 static_cast<VertexBuffer*>(GetRealBuffer(influences)),
                                 poseBuffer != nullptr ? static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer)->real
                                                       : nullptr,
                                 static_cast<VertexBuffer*>(GetRealBuffer(destination)), vertexCount, bonesPerVertex,
                                 channelMask, lastInPass);
}
