// The worker's handlers of the commands that make, fill and release the
// device's resources: shared data and skinning, render surfaces, textures,
// buffers and draws, and compute. A proxy the client handed out gets its real
// object here, and is freed here once the real one is gone.
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/ClientProxies.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

using namespace gfxstream;

// Releases of shared data are plain forwards. The skinning commands go through proxies, whose real
// object is filled in by the create command and looked up by the ones after it.
void GfxDeviceWorker::RunSharedDataCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case ReleaseSharedMeshDataCmd::kId:
        device.ReleaseSharedMeshData(GetCommand<ReleaseSharedMeshDataCmd>(reader).value);
        break;
    case ReleaseSharedTextureDataCmd::kId:
        device.ReleaseSharedTextureData(GetCommand<ReleaseSharedTextureDataCmd>(reader).value);
        break;
    case ReleaseAsyncCommandArgCmd::kId:
        device.ReleaseAsyncCommandArg(GetCommand<ReleaseAsyncCommandArgCmd>(reader).value);
        break;
    case CreateGPUSkinPoseBufferCmd::kId:
        // The client already holds the proxy and may have named it in later commands; stream order
        // makes sure that its real buffer is set before those run.
        GetCommand<CreateGPUSkinPoseBufferCmd>(reader).value->real = device.CreateGPUSkinPoseBuffer();
        break;
    case DeleteGPUSkinPoseBufferCmd::kId:
    {
        ThreadedGPUSkinPoseBuffer* proxy = GetCommand<DeleteGPUSkinPoseBufferCmd>(reader).value;
        // A proxy without a real buffer is still freed; only the device call is left out.
        if (proxy->real != nullptr)
            device.DeleteGPUSkinPoseBuffer(proxy->real);
        KOVEX_DELETE(proxy, MemLabel::GfxThread);
        break;
    }
    case UpdateSkinPoseBufferCmd::kId:
    {
        const UpdateSkinPoseBufferCmd c = GetCommand<UpdateSkinPoseBufferCmd>(reader);
        // The matrices follow the command as one block, count times the size of a matrix. The
        // count is widened before the multiplication, so the product is computed in size_t.
        const void* bones = ReadBlock(reader, sizeof(Matrix4x4f) * static_cast<size_t>(c.count), false);
        device.UpdateSkinPoseBuffer(c.buffer->real, static_cast<const Matrix4x4f*>(bones), c.count);
        break;
    }
    case SkinOnGPUCmd::kId:
    {
        const SkinOnGPUCmd c = GetCommand<SkinOnGPUCmd>(reader);
        // The source, influence and destination buffers are the client's proxies and are exchanged
        // for the real ones here. A draw without a pose buffer passes null on, since the proxy may
        // not be followed in that case.
        device.SkinOnGPU(static_cast<VertexBuffer*>(GetRealBuffer(c.source)), c.sourceStride,
                         static_cast<VertexBuffer*>(GetRealBuffer(c.influences)),
                         c.poseBuffer != nullptr ? c.poseBuffer->real : nullptr,
                         static_cast<VertexBuffer*>(GetRealBuffer(c.destination)), c.vertexCount, c.bonesPerVertex,
                         c.channelMask, c.lastInPass != 0);
        break;
    }
    }
}

// The active targets and what is done to their contents.
void GfxDeviceWorker::RunSurfaceCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case DiscardContentsCmd::kId:
    {
        RenderSurfaceHandle real(GetRealSurface(GetCommand<DiscardContentsCmd>(reader).value));
        device.DiscardContents(real);
        break;
    }
    case SetRenderTargetsCmd::kId:
        // The setup names the client's surfaces, so it is translated as a whole before the device
        // sees it.
        device.SetRenderTargets(TranslateRenderSurfaceSetup(GetCommand<SetRenderTargetsCmd>(reader).value, device));
        break;
    case ResolveColorSurfaceCmd::kId:
    {
        const ResolveColorSurfaceCmd c = GetCommand<ResolveColorSurfaceCmd>(reader);
        device.ResolveColorSurface(RenderSurfaceHandle(GetRealSurface(c.first)),
                                   RenderSurfaceHandle(GetRealSurface(c.second)));
        break;
    }
    case ResolveDepthIntoTextureCmd::kId:
    {
        const ResolveDepthIntoTextureCmd c = GetCommand<ResolveDepthIntoTextureCmd>(reader);
        device.ResolveDepthIntoTexture(RenderSurfaceHandle(GetRealSurface(c.first)),
                                       RenderSurfaceHandle(GetRealSurface(c.second)));
        break;
    }
    case SetSurfaceUsageHintCmd::kId:
    {
        const SetSurfaceUsageHintCmd c = GetCommand<SetSurfaceUsageHintCmd>(reader);
        device.SetSurfaceUsageHint(RenderSurfaceHandle(GetRealSurface(c.surface)), c.hint);
        break;
    }
    case GrabIntoRenderTextureCmd::kId:
    {
        const GrabIntoRenderTextureCmd c = GetCommand<GrabIntoRenderTextureCmd>(reader);
        device.GrabIntoRenderTexture(RenderSurfaceHandle(GetRealSurface(c.color)),
                                     RenderSurfaceHandle(GetRealSurface(c.depth)), c.x, c.y, c.width, c.height);
        break;
    }
    case SetBackBufferColorDepthSurfaceCmd::kId:
    {
        const SetBackBufferColorDepthSurfaceCmd c = GetCommand<SetBackBufferColorDepthSurfaceCmd>(reader);
        // This call takes the bare surface pointers, unlike its neighbours, which wrap them in
        // handles.
        device.SetBackBufferColorDepthSurface(GetRealSurface(c.first), GetRealSurface(c.second));
        break;
    }
    default:
        // Ids not listed here are tried in the second switch, which ignores what it does not know.
        // A new surface command needs a case in one of the two, or its record stays unread.
        RunSurfaceRecordCommand(id, reader);
        break;
    }
}

// The surface records' real surfaces: made, given storage, described, named
// and freed.
void GfxDeviceWorker::RunSurfaceRecordCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    // The two commands differ only in the device call they end in, so one handler serves both and
    // decides by the id.
    case CreateColorRenderSurfacePlatformCmd::kId:
    case CreateDepthRenderSurfacePlatformCmd::kId:
        RunCreateSurfacePlatform(id, reader);
        break;
    case DestroyRenderSurfacePlatformCmd::kId:
        // The command is read in the condition, so the stream moves on even when there is no real
        // surface. Only the platform side is destroyed here; both surface records stay until the
        // dealloc command.
        if (RenderSurfaceBase* real = GetRealSurface(GetCommand<DestroyRenderSurfacePlatformCmd>(reader).value))
            device.DestroyRenderSurfacePlatform(real);
        break;
    case AllocRenderSurfaceCmd::kId:
    {
        const AllocRenderSurfaceCmd c = GetCommand<AllocRenderSurfaceCmd>(reader);
        // This has to come before the command that gives the surface storage: that one copies onto
        // the real record made here and reports failure if there is none.
        c.surface->real = device.AllocRenderSurface(c.color != 0);
        break;
    }
    case CopyRenderSurfaceDescCmd::kId:
    {
        const CopyRenderSurfaceDescCmd c = GetCommand<CopyRenderSurfaceDescCmd>(reader);
        RenderSurfaceBase* destination = GetRealSurface(c.first);
        RenderSurfaceBase* source = GetRealSurface(c.second);
        // The copy needs both real surfaces; if either is missing, nothing is copied and the
        // command is simply consumed.
        if (destination != nullptr && source != nullptr)
            device.CopyRenderSurfaceDesc(destination, source);
        break;
    }
    case DeallocRenderSurfaceCmd::kId:
    {
        ClientRenderSurface* surface = GetCommand<DeallocRenderSurfaceCmd>(reader).value;
        // The real surface goes first, because the client's record holds the only pointer used to
        // reach it here.
        if (surface->real != nullptr)
            device.DeallocRenderSurface(surface->real);
        // This record is released with KOVEX_FREE under the GfxDevice label, whereas the pose
        // buffer and compute holders use KOVEX_DELETE under GfxThread; the two are not
        // interchangeable.
        KOVEX_FREE(MemLabel::GfxDevice, surface);
        break;
    }
    case SetRenderSurfaceNameCmd::kId:
    {
        // The command is read in a statement of its own because the name follows it in the stream,
        // and C++ does not fix the order in which the arguments of a call are evaluated.
        RenderSurfaceBase* surface = GetCommand<SetRenderSurfaceNameCmd>(reader).value;
        device.SetRenderSurfaceName(GetRealSurface(surface), GetName(reader, nameScratch));
        break;
    }
    }
}

// The client's surface record is copied onto the real one, which the real
// device then gives storage; a failure marks both.
void GfxDeviceWorker::RunCreateSurfacePlatform(uint32_t id, ThreadedRingBuffer& reader)
{
    // Both create commands carry this same record, so the colour command's type is used to read
    // either of them. Their layouts have to stay alike for this to work.
    const CreateSurfacePlatformRecord c = GetCommand<CreateColorRenderSurfacePlatformCmd>(reader).value;
    RenderSurfaceBase* real = c.surface->real;
    bool ok = false;
    if (real != nullptr)
    {
        // Only the RenderSurfaceBase part is copied, so whatever the real device's own type adds
        // behind it is kept. The copy comes before the create call, which works from the
        // description in the real record, and it overwrites the base fields that were there.
        memcpy(static_cast<void*>(real), static_cast<RenderSurfaceBase*>(c.surface), sizeof(RenderSurfaceBase));
        ok = id == CreateColorRenderSurfacePlatformCmd::kId
                 ? realDevice->CreateColorRenderSurfacePlatform(real, c.format)
                 : realDevice->CreateDepthRenderSurfacePlatform(real, c.format);
        // The flag is added to the ones already set. It is needed on the real record too, because
        // the copy was made before the failure was known.
        if (!ok)
            real->flags |= kSurfaceCreateFailed;
    }
    // This also covers a surface that never got a real record: ok is still false then, and only
    // the client's record is marked.
    if (!ok)
        c.surface->flags |= kSurfaceCreateFailed;
}

// Textures are named by TextureID, which the real device takes as it is, so there is no proxy to
// look up or to free in these commands.
void GfxDeviceWorker::RunTextureCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case RegisterNativeTextureCmd::kId:
    {
        const RegisterNativeTextureCmd c = GetCommand<RegisterNativeTextureCmd>(reader);
        device.RegisterNativeTexture(c.texture, c.nativeTexture, c.dimension);
        break;
    }
    case UnregisterNativeTextureCmd::kId:
        device.UnregisterNativeTexture(GetCommand<UnregisterNativeTextureCmd>(reader).value);
        break;
    // The five uploads share one handler, which picks the record by the id and drops the temporary
    // data in one place for all of them.
    case UploadTexture2DCmd::kId:
    case UploadTextureSubData2DCmd::kId:
    case UploadTextureCubeCmd::kId:
    case UploadTexture3DCmd::kId:
    case UploadSparseTextureTileCmd::kId:
        RunUpload(id, reader);
        break;
    case DeleteTextureCmd::kId:
        device.DeleteTexture(GetCommand<DeleteTextureCmd>(reader).value);
        break;
    case CreateSparseTextureCmd::kId:
    {
        const CreateSparseTextureCmd c = GetCommand<CreateSparseTextureCmd>(reader);
        // Both results are written through the client's pointer during the call, so the answer may
        // only follow it.
        device.CreateSparseTexture(c.texture, c.width, c.height, c.format, c.mipCount, &c.result[0], &c.result[1]);
        Answer(reader);
        break;
    }
    case SetTextureNameCmd::kId:
    {
        // As with surfaces, the texture is read first because its name comes behind it in the
        // stream.
        const TextureID texture = GetCommand<SetTextureNameCmd>(reader).value;
        device.SetTextureName(texture, GetName(reader, nameScratch));
        break;
    }
    }
}

// Every upload is its record, then its pixels as a data block.
void GfxDeviceWorker::RunUpload(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    if (id == UploadTexture2DCmd::kId)
    {
        const UploadTexture2DCmd c = GetCommand<UploadTexture2DCmd>(reader);
        // Bit 0 of uploadFlags sets ReadBlock's last argument: flags of 5 give true, flags of 4
        // give false. The device still receives the flags whole.
        const void* data = ReadBlock(reader, c.size, (c.uploadFlags & 1) != 0);
        device.UploadTexture2D(c.texture, c.dimension, static_cast<const uint8_t*>(data), c.size, c.width, c.height,
                               c.format, c.mipCount, c.uploadFlags, c.colorSpace);
    }
    else if (id == UploadTextureSubData2DCmd::kId)
    {
        const UploadTextureSubData2DCmd c = GetCommand<UploadTextureSubData2DCmd>(reader);
        // This record has no upload flags, so the last argument is fixed to false.
        const void* data = ReadBlock(reader, c.size, false);
        device.UploadTextureSubData2D(c.texture, static_cast<const uint8_t*>(data), c.size, c.mipLevel, c.x, c.y,
                                      c.width, c.height, c.format, c.colorSpace);
    }
    else if (id == UploadTextureCubeCmd::kId)
    {
        const UploadTextureCubeCmd c = GetCommand<UploadTextureCubeCmd>(reader);
        const void* data = ReadBlock(reader, c.size, (c.uploadFlags & 1) != 0);
        device.UploadTextureCube(c.texture, static_cast<const uint8_t*>(data), c.size, c.faceDataSize, c.width,
                                 c.format, c.mipCount, c.uploadFlags, c.colorSpace);
    }
    else if (id == UploadTexture3DCmd::kId)
    {
        const UploadTexture3DCmd c = GetCommand<UploadTexture3DCmd>(reader);
        const void* data = ReadBlock(reader, c.size, (c.uploadFlags & 1) != 0);
        device.UploadTexture3D(c.texture, static_cast<const uint8_t*>(data), c.size, c.width, c.height, c.depth,
                               c.format, c.mipCount, c.uploadFlags);
    }
    else
    {
        const UploadSparseTextureTileCmd c = GetCommand<UploadSparseTextureTileCmd>(reader);
        // With a size of 0 no block is read, and the device gets a null pointer together with the
        // zero size.
        const void* data = c.size != 0 ? ReadBlock(reader, c.size, false) : nullptr;
        device.UploadSparseTextureTile(c.texture, c.tileX, c.tileY, c.mip, static_cast<const uint8_t*>(data), c.size,
                                       c.pitch);
    }
    // This waits until the device call of the chosen branch has returned, since the pixels passed
    // to it may lie in the temporary data.
    DropTemporaryData();
}

// Buffers and declarations are proxies here: create commands store the real object in them, and
// the others look it up at the moment they run. Dynamic chunks are left to ThreadedDynamicVBO,
// which reads its own records.
void GfxDeviceWorker::RunBufferCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    // The fields' real member is itself a pointer to the proxy's slot, hence the star: the new
    // buffer is stored in the proxy and not in a temporary.
    case CreateIndexBufferCmd::kId:
        *GetThreadedBufferFields(GetCommand<CreateIndexBufferCmd>(reader).value).real = device.CreateIndexBuffer();
        break;
    case CreateVertexBufferCmd::kId:
        *GetThreadedBufferFields(GetCommand<CreateVertexBufferCmd>(reader).value).real = device.CreateVertexBuffer();
        break;
    case DeleteBufferCmd::kId:
    {
        GfxBuffer* proxy = GetCommand<DeleteBufferCmd>(reader).value;
        // The real buffer is looked up and deleted while the proxy still exists, since the proxy
        // is the way to it. The proxy is freed even if it never had one.
        if (GfxBuffer* real = GetRealBuffer(proxy))
            device.DeleteBuffer(real);
        FreeThreadedBuffer(proxy);
        break;
    }
    case UpdateBufferCmd::kId:
    {
        const UpdateBufferCmd c = GetCommand<UpdateBufferCmd>(reader);
        // Without data no block is in the stream, so none is read; the device gets null with the
        // full size and can still set the buffer up.
        const void* data = c.hasData != 0 ? ReadBlock(reader, c.size, (c.flags & 1) != 0) : nullptr;
        device.UpdateBuffer(GetRealBuffer(c.buffer), c.usageMode, c.label, c.size, data, c.flags);
        break;
    }
    case EndBufferWriteCmd::kId:
        RunEndBufferWrite(reader);
        break;
    case GetVertexDeclarationCmd::kId:
    {
        const GetVertexDeclarationCmd c = GetCommand<GetVertexDeclarationCmd>(reader);
        // The declaration object stays the client's; only its real pointer is filled, for draws
        // and batches that look it up later.
        c.declaration->real = device.GetVertexDeclaration(c.layout);
        break;
    }
    case DrawBuffersCmd::kId:
        RunDrawBuffers(reader);
        break;
    case SetBufferNameCmd::kId:
    {
        // Read ahead of the call for the same reason as the other name commands: the name comes
        // behind the buffer.
        GfxBuffer* buffer = GetCommand<SetBufferNameCmd>(reader).value;
        device.SetBufferName(GetRealBuffer(buffer), GetName(reader, nameScratch));
        break;
    }
    case DynamicVBOChunkCmd::kId:
        ThreadedDynamicVBO::RunChunkCommand(device, reader);
        break;
    case DynamicVBODrawCmd::kId:
        ThreadedDynamicVBO::RunDrawCommand(device, reader);
        break;
    case AdvanceDynamicVBOFrameCmd::kId:
        device.AdvanceDynamicVBOFrame(GetCommand<AdvanceDynamicVBOFrameCmd>(reader).value);
        break;
    case DrawNullGeometryCmd::kId:
    {
        const DrawNullGeometryCmd c = GetCommand<DrawNullGeometryCmd>(reader);
        device.DrawNullGeometry(c.topology, c.vertexCount, c.instanceCount);
        break;
    }
    case DrawNullGeometryIndirectCmd::kId:
    {
        const DrawNullGeometryIndirectCmd c = GetCommand<DrawNullGeometryIndirectCmd>(reader);
        device.DrawNullGeometryIndirect(c.topology, c.buffer, c.argumentOffset);
        break;
    }
    }
}

// The bytes go into the real buffer only within its size.
void GfxDeviceWorker::RunEndBufferWrite(ThreadedRingBuffer& reader)
{
    const EndBufferWriteCmd c = GetCommand<EndBufferWriteCmd>(reader);
    // The block is read before the range is checked, so that a refused write still uses up its
    // bytes and the next command starts where it should.
    const void* data = ReadBlock(reader, c.size, false);
    GfxBuffer* real = GetRealBuffer(c.buffer);
    const uint64_t limit = real != nullptr ? real->size : 0;
    // The end of the range may equal the size: with 100 bytes, offset 80 and size 20 pass, while
    // size 30 is refused. The first two comparisons keep a huge offset or size from wrapping the
    // sum round to a small number that would pass.
    if (real == nullptr || c.offset > limit || c.size > limit || c.offset + c.size > limit)
    {
        ErrorString("Illegal offset/size in BeginBufferWrite()");
        return;
    }
    // When the device gives no memory, nothing is copied and the write is not ended either, as
    // none was begun.
    if (void* target = realDevice->BeginBufferWrite(real, c.offset, c.size))
    {
        memcpy(target, data, c.size);
        realDevice->EndBufferWrite(real, c.size);
    }
}

// The streams name the client's buffers; the draw gets the real ones.
void GfxDeviceWorker::RunDrawBuffers(ThreadedRingBuffer& reader)
{
    // The command is followed by all its streams and then all its ranges, and both records are
    // read at their full counts before anything is limited.
    const DrawBuffersCmd c = GetCommand<DrawBuffersCmd>(reader);
    const auto* streams =
        static_cast<const VertexStreamSource*>(GetRecord(reader, sizeof(VertexStreamSource) * c.streamCount, true));
    const auto* ranges =
        static_cast<const DrawBuffersRange*>(GetRecord(reader, sizeof(DrawBuffersRange) * c.rangeCount, false));
    VertexStreamSource realStreams[kMaxDrawStreams];
    // The limit applies to the copy alone, whose array has kMaxDrawStreams entries. Streams past
    // it are left out of the draw, but the reader has already moved over them.
    const uint32_t count = c.streamCount < uint32_t(kMaxDrawStreams) ? c.streamCount : uint32_t(kMaxDrawStreams);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The whole entry is copied first so that its other fields are kept, and then only the
        // buffer is exchanged. The stream's own record is const and stays as it was.
        realStreams[i] = streams[i];
        realStreams[i].buffer = static_cast<VertexBuffer*>(GetRealBuffer(streams[i].buffer));
    }
    // The ranges are passed straight from their record, without a copy, so that memory has to stay
    // valid until the draw returns.
    realDevice->DrawBuffers(static_cast<IndexBuffer*>(GetRealBuffer(c.indexBuffer)), realStreams, int(count), ranges,
                            int(c.rangeCount), GetRealDeclaration(c.declaration), c.channels);
}

// Buffer contents, counters and random write targets are handled here. Other ids go down a chain,
// first to the program commands and from there to the bindings.
void GfxDeviceWorker::RunComputeCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case SetComputeBufferDataCmd::kId:
    {
        const SetComputeBufferDataCmd c = GetCommand<SetComputeBufferDataCmd>(reader);
        // The bytes are gathered into one continuous buffer, because the device takes them as a
        // single pointer and size. It is dropped right after the call, so the device has to take
        // what it needs during it.
        temporaryData.resize_uninitialized(c.size);
        reader.ReadStreamingData(temporaryData.data(), static_cast<uint32_t>(c.size), 4, kStreamPieceSize);
        device.SetComputeBufferData(c.buffer, temporaryData.data(), c.size);
        DropTemporaryData();
        break;
    }
    case GetComputeBufferDataCmd::kId:
    {
        const GetComputeBufferDataCmd c = GetCommand<GetComputeBufferDataCmd>(reader);
        // The device writes directly into the client's memory, which therefore has to stay valid
        // until the answer.
        device.GetComputeBufferData(c.buffer, c.destination, c.size);
        Answer(reader);
        break;
    }
    case CopyComputeBufferCountCmd::kId:
    {
        const CopyComputeBufferCountCmd c = GetCommand<CopyComputeBufferCountCmd>(reader);
        device.CopyComputeBufferCount(c.source, c.destination, c.offset);
        break;
    }
    case SetRandomWriteTargetTextureCmd::kId:
    {
        const SetRandomWriteTargetTextureCmd c = GetCommand<SetRandomWriteTargetTextureCmd>(reader);
        device.SetRandomWriteTargetTexture(c.index, c.texture);
        break;
    }
    case SetRandomWriteTargetBufferCmd::kId:
    {
        const SetRandomWriteTargetBufferCmd c = GetCommand<SetRandomWriteTargetBufferCmd>(reader);
        device.SetRandomWriteTargetBuffer(c.index, c.buffer);
        break;
    }
    case ClearRandomWriteTargetsCmd::kId:
        device.ClearRandomWriteTargets();
        break;
    default:
        RunComputeProgramCommand(id, reader);
        break;
    }
}

void GfxDeviceWorker::RunComputeProgramCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case CreateComputeProgramCmd::kId:
    {
        const CreateComputeProgramCmd c = GetCommand<CreateComputeProgramCmd>(reader);
        temporaryData.resize_uninitialized(c.size);
        reader.ReadStreamingData(temporaryData.data(), static_cast<uint32_t>(c.size), 4, kStreamPieceSize);
        // The holder stands in for the program on the client's side, and this fills it. Commands
        // that use the program come later in the stream and so find it set.
        c.holder->real = device.CreateComputeProgram(temporaryData.data(), c.size);
        DropTemporaryData();
        break;
    }
    case DestroyComputeProgramCmd::kId:
    {
        ComputeProgramHolder* holder = GetCommand<DestroyComputeProgramCmd>(reader).value;
        // The program is destroyed before its holder, which still has to be read for it. No later
        // command may name the holder.
        device.DestroyComputeProgram(holder->real);
        KOVEX_DELETE(holder, MemLabel::GfxThread);
        break;
    }
    case ResolveComputeProgramResourcesCmd::kId:
    {
        const ResolveComputeProgramResourcesCmd c = GetCommand<ResolveComputeProgramResourcesCmd>(reader);
        // Resolving is finished before the answer, so a waiting client does not look at the
        // outcome too early.
        device.ResolveComputeProgramResources(c.holder->real, c.resolve);
        Answer(reader);
        break;
    }
    case CreateComputeBufferCmd::kId:
    {
        const CreateComputeBufferCmd c = GetCommand<CreateComputeBufferCmd>(reader);
        // Compute buffers have no holder, in contrast to programs: the client's own name for the
        // buffer is given to the device, and the destroy command uses it again.
        device.CreateComputeBuffer(c.buffer, c.count, c.stride, c.flags);
        break;
    }
    case DestroyComputeBufferCmd::kId:
        device.DestroyComputeBuffer(GetCommand<DestroyComputeBufferCmd>(reader).value);
        break;
    case ComputeProgramHookCmd::kId:
        // The device gets the address of the holder's pointer, not its value, so it can put
        // another program in its place. Later commands read the holder again and pick that up.
        device.ComputeProgramHook(&GetCommand<ComputeProgramHookCmd>(reader).value->real);
        break;
    case DispatchComputeProgramCmd::kId:
    {
        const DispatchComputeProgramCmd c = GetCommand<DispatchComputeProgramCmd>(reader);
        // The program is taken from the holder when the command runs, so a change made by an
        // earlier command counts.
        device.DispatchComputeProgram(c.holder->real, c.x, c.y, c.z);
        break;
    }
    default:
        // The last link of the chain: an id unknown there as well matches no case and reads
        // nothing from the stream.
        RunComputeBindingCommand(id, reader);
        break;
    }
}
