// The client's resources: buffers, declarations, render surfaces and their
// usage states, textures, programs, skinning, compute and the remaining
// forwarded operations. Each hands out its proxy at once and either writes
// the command naming it or calls the real device with the real object.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ParameterBufferSize.h"
#include "Runtime/GfxDevice/threaded/ThreadedCommandIds.h"

using namespace gfxstream;

// Queues graphics calls for the render thread or passes them to the wrapped device on the spot.
// State changes, draws and uploads test serializeCommands and write an id and payload through
// WriteCommand and Stream; calls that create or free proxies, or need an answer, test
// UsesLiveStream and write to the live stream. Queued payloads name proxies, while direct calls
// first swap a proxy for its real object. Payload order is a contract with whoever reads the
// stream. Requests that hand out addresses of locals end in SubmitAndWaitForReply, so those
// addresses stay valid. Active targets, usage states and active parameters are tracked here, ahead
// of the render thread.
RenderSurfaceSetup gfxstream::TranslateRenderSurfaceSetup(const RenderSurfaceSetup& setup, GfxDevice& real)
{
    // Starts from a full copy so that fields other than the surface handles pass through
    // unchanged.
    RenderSurfaceSetup out = setup;
    for (int i = 0; i < kMaxColorTargets; ++i)
    {
        // The index is tested against colorCount before the handle is read, so slots past the
        // count are never translated. With colorCount 1 and a first surface that has no real
        // counterpart, slot 0 becomes the real device's back buffer and slot 1 an empty handle.
        RenderSurfaceBase* surface = i < setup.colorCount ? GetRealSurface(setup.color[i].object) : nullptr;
        out.color[i] = surface != nullptr     ? RenderSurfaceHandle(surface)
                       : i < setup.colorCount ? real.GetBackBufferColorSurface()
                                              : RenderSurfaceHandle();
    }
    // Depth has no count to go by, so a depth handle without a real surface always falls back to
    // the real back-buffer depth rather than to an empty handle.
    RenderSurfaceBase* depth = GetRealSurface(setup.depth.object);
    out.depth = depth != nullptr ? RenderSurfaceHandle(depth) : real.GetBackBufferDepthSurface();
    return out;
}

// ---- textures, parameters and programs ----

void GfxDeviceClient::SetTextures(ShaderType stage, int count, const TextureBinding* bindings)
{
    // Clamped before the cast to size_t below: -1 would otherwise turn into the largest size_t
    // value and the byte count for the bindings would be meaningless. The clamped count is also
    // what the direct call receives.
    if (count < 0)
        count = 0;
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetTextures);
        // Stage and count go ahead of the array, because the reader needs the count to know how
        // many bindings follow.
        PutWord(Stream(), int32_t(stage));
        PutWord(Stream(), int32_t(count));
        PutRecord(Stream(), bindings, sizeof(TextureBinding) * static_cast<size_t>(count), false);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetTextures(stage, count, bindings);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                       float mipBias, bool hasMipMap, int colorSpace)
{
    if (serializeCommands)
    {
        // The empty braces zero the bytes after the one-byte mipmap flag, so the record put into
        // the stream has no undefined content there.
        TextureParamsRecord record{texture, dimension,  filter, wrap, anisoLevel, mipBias, uint8_t(hasMipMap ? 1 : 0),
                                   {},      colorSpace, 0};
        WriteCommand(kGfxCmd_SetTextureParams);
        PutRecordOf(Stream(), record, false);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetTextureParams(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, colorSpace);
}

// Sends a block of values whose length the caller doesn't pass. The length is worked out from
// activeParameters, which SetShadersMainThread chooses, so shaders must be set before values can
// be queued.
void GfxDeviceClient::ApplyParameterValues(const uint8_t* values)
{
    if (serializeCommands)
    {
        // Without values or an active parameter description there is no way to measure the block,
        // so the queued path drops the call. The direct path makes no such test and hands the
        // pointer on as it is.
        if (values == nullptr || activeParameters == nullptr)
            return;
        const uint64_t size = GetParameterBufferSize(*activeParameters, values);
        WriteCommand(kGfxCmd_ApplyParameterValues);
        // The size precedes the bytes so the reader can step over the block without measuring it
        // again.
        PutCell(Stream(), size);
        PutRecord(Stream(), values, size, false);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ApplyParameterValues(values);
}

// Same payload as ApplyParameterValues, a size cell and then the bytes, but under its own command
// id so that the real device's shared variant is called.
void GfxDeviceClient::ApplySharedParameterValues(const uint8_t* values)
{
    // The values are copied into the stream: the caller may change them
    // before the render thread reaches the command.
    if (serializeCommands)
    {
        if (values == nullptr || activeParameters == nullptr)
            return;
        // Measured against the parameters active now, on the client's side. A later
        // SetShadersMainThread may change activeParameters without affecting a block that is
        // already queued.
        const uint64_t size = GetParameterBufferSize(*activeParameters, values);
        WriteCommand(kGfxCmd_ApplySharedParameterValues);
        PutCell(Stream(), size);
        PutRecord(Stream(), values, size, false);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ApplySharedParameterValues(values);
}

// Returns the real device's program, not a proxy, so on the live path the caller is blocked until
// the answer is in. Nothing is queued when there is no live stream.
GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const char* source, CreatedGpuProgramData& output)
{
    if (!UsesLiveStream())
        return wrappedDevice != nullptr ? wrappedDevice->CreateGpuProgram(programType, source, output) : nullptr;
    // Filled in through the pointer in the record. It starts as null, so a request that stores
    // nothing yields null.
    GpuProgram* result = nullptr;
    // The record carries raw pointers to the source text, the caller's output and the local
    // result. They stay valid because this function doesn't return before the reply. The length
    // leaves out the terminator: "void" gives 4, and a null source gives 0.
    CreateProgramRecord record{
        programType, 0, source, static_cast<uint32_t>(source != nullptr ? strlen(source) : 0), 0, &output, &result};
    ThreadedRingBuffer& live = *recordingStates[0].stream;
    PutWord(live, uint32_t(kGfxCmd_CreateGpuProgram));
    PutRecordOf(live, record, true);
    // Must come before the return: result lives on this stack frame and is written from the other
    // side of the stream.
    SubmitAndWaitForReply();
    return result;
}

// Records which stages are in use on the client, then sends the programs with their parameter
// values. The client's record feeds IsShaderActive and the two ApplyParameterValues variants,
// which therefore answer without asking the real device.
void GfxDeviceClient::SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int extra)
{
    RecordingState& state = *currentRecordingState;
    // Cleared first so that a description from the previous set of shaders can't survive when the
    // new stages have none.
    activeParameters = nullptr;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        state.shaderStageActive[stage] = stages[stage].program != nullptr;
        // The first stage with both a program and a non-null description wins. If stage 0 has no
        // program, stage 1 has a program but null parameters and stage 2 has both, the description
        // of stage 2 is taken, since the pointer is still null when the loop gets there.
        if (stages[stage].program != nullptr && activeParameters == nullptr)
            activeParameters = stages[stage].parameters;
    }
    state.hasSetShaders = true;

    if (serializeCommands)
    {
        // Value-initialised, then filled for each stage. Parameters are forced to null for a stage
        // without a program, whatever the caller left in the binding.
        SetShadersRecord record{};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            record.programs[stage] = stages[stage].program;
            record.parameters[stage] = stages[stage].program != nullptr ? stages[stage].parameters : nullptr;
        }
        WriteCommand(kGfxCmd_SetShaders);
        PutRecordOf(Stream(), record, true);
        // A size and a value block follow the fixed record for each stage that has a program.
        // Stages without one add nothing, not even a zero size, so the reader has to walk
        // record.programs in the same order and skip the null ones.
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (stages[stage].program == nullptr)
                continue;
            // A stage with a program but no parameter description still writes its size word, as
            // 0, which keeps the layout regular for the reader.
            const uint32_t size =
                stages[stage].parameters != nullptr
                    ? static_cast<uint32_t>(GetParameterBufferSize(*stages[stage].parameters, stages[stage].values))
                    : 0;
            PutWord(Stream(), size);
            PutRecord(Stream(), stages[stage].values, size, false);
        }
        return;
    }
    if (wrappedDevice == nullptr)
        return;
    // A threadable device is given bare arrays of programs and value buffers. The downcast relies
    // on IsThreadable being true only for devices derived from GfxThreadableDevice. The extra
    // argument is passed on just in the other branch.
    if (wrappedDevice->IsThreadable())
    {
        GpuProgram* programs[kShaderTypeCount];
        const uint8_t* buffers[kShaderTypeCount];
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            programs[stage] = stages[stage].program;
            // Values are blanked for an empty stage, matching the null program in the same slot.
            buffers[stage] = stages[stage].program != nullptr ? stages[stage].values : nullptr;
        }
        static_cast<GfxThreadableDevice*>(wrappedDevice)->SetShadersThreadable(programs, buffers);
    }
    else
        wrappedDevice->SetShadersMainThread(stages, extra);
}

bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    // The range test comes first so that an out-of-range stage yields false instead of indexing
    // the array. The answer reflects the last SetShadersMainThread on the current recording state.
    return stage >= 0 && stage < kShaderTypeCount && currentRecordingState->shaderStageActive[stage];
}

void GfxDeviceClient::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    // Set before the paths split, so the current recording state is marked whether the call is
    // queued or goes straight to the device. The texture uploads and compute program creation in
    // this file do the same.
    currentRecordingState->recordFailed = true;
    // ApplyParameterValues measures its block with activeParameters, so it must not keep pointing
    // at a description that is about to go. Until shaders are set again, queued value updates are
    // dropped by its null test.
    if (parameters == activeParameters)
        activeParameters = nullptr;
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_DestroyGpuProgramParameters));
        PutCell(LiveStream(), parameters);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->DestroyGpuProgramParameters(parameters);
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    // A thread that already owns the real device destroys the program directly, even while a live
    // stream is in use. Other threads queue the request when there is a live stream.
    if (UsesLiveStream() && !IsRealGfxDeviceThreadOwner())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_DestroyGpuProgram));
        PutCell(LiveStream(), program);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->DestroyGpuProgram(program);
}

void GfxDeviceClient::SetConstantBufferInfo(int nameID, int size)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetConstantBufferInfo);
        PutWord(Stream(), nameID);
        PutWord(Stream(), size);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetConstantBufferInfo(nameID, size);
}

// ---- buffers ----

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    // The proxy is allocated on the calling thread so that it can be returned at once. On the live
    // path its real buffer isn't set here, so code on the client's side should treat the proxy as
    // an identity and not read its real pointer.
    ThreadedIndexBuffer* buffer = KOVEX_NEW_ALIGNED(ThreadedIndexBuffer, MemLabel::GfxThread, 16)();
    if (buffer == nullptr)
        return nullptr;
    // Called after the null test, so only a proxy that exists is registered; DeleteBuffer makes
    // the matching OnDeleteBuffer call.
    OnCreateBuffer(buffer);
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_CreateIndexBuffer));
        // Converted to the base type before its address goes into the cell, the same pointer type
        // DeleteBuffer sends. A reader has to take it out as GfxBuffer before casting down.
        PutCell(LiveStream(), static_cast<GfxBuffer*>(buffer));
        LiveStream().SubmitWriteData();
    }
    else if (wrappedDevice != nullptr)
        buffer->real = wrappedDevice->CreateIndexBuffer();
    return buffer;
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    // Follows CreateIndexBuffer step by step: allocate the proxy, register it, then either queue
    // the base pointer or fill in the real buffer directly.
    ThreadedVertexBuffer* buffer = KOVEX_NEW_ALIGNED(ThreadedVertexBuffer, MemLabel::GfxThread, 16)();
    if (buffer == nullptr)
        return nullptr;
    OnCreateBuffer(buffer);
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_CreateVertexBuffer));
        PutCell(LiveStream(), static_cast<GfxBuffer*>(buffer));
        LiveStream().SubmitWriteData();
    }
    else if (wrappedDevice != nullptr)
        buffer->real = wrappedDevice->CreateVertexBuffer();
    return buffer;
}

// Replaces a buffer's description and, when data is given, its content. The proxy is updated right
// away, while the real buffer may follow later from the stream.
void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int usageMode, int label, size_t size, const void* data,
                                   uint32_t flags)
{
    if (buffer == nullptr)
        return;
    // Usage and size are kept on the proxy before anything is queued, because BeginBufferWrite
    // uses the size to resolve a request for the whole buffer.
    buffer->usageMode = usageMode;
    buffer->size = size;
    if (serializeCommands)
    {
        // The last field tells the reader whether a data block follows: 1 with data, 0 for a null
        // pointer. Without it, a null update with a nonzero size would look like one with bytes
        // behind it.
        UpdateBufferRecord record{buffer, usageMode, label, size, flags, data != nullptr ? 1u : 0u};
        WriteCommand(kGfxCmd_UpdateBuffer);
        PutRecordOf(Stream(), record, true);
        // Just the lowest bit of flags matters here: 3 passes true and 2 passes false. The full
        // flags still travel in the record.
        if (data != nullptr)
            PutDataBlock(Stream(), data, size, (flags & 1) != 0, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UpdateBuffer(GetRealBuffer(buffer), usageMode, label, size, data, flags);
}

// Gives the caller memory to write into. When commands are queued this is a staging block owned by
// the proxy, which EndBufferWrite sends and frees, so each begin needs its end. In the direct case
// the real device supplies the pointer.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    if (!serializeCommands)
        return wrappedDevice != nullptr ? wrappedDevice->BeginBufferWrite(GetRealBuffer(buffer), offset, size)
                                        : nullptr;
    // Offset 0 with size 0 means the whole buffer. After an UpdateBuffer with 4096 bytes, such a
    // call stages 4096 bytes. Size 0 at another offset, say 64, stays 0 and returns null.
    if (offset == 0 && size == 0)
        size = buffer->size;
    // The fields are pointers into the proxy, so the assignments through them below change the
    // buffer itself and EndBufferWrite finds the same block again.
    ThreadedBufferFields fields = GetThreadedBufferFields(buffer);
    // A block left from an earlier begin is released first. That ends the life of the pointer
    // handed out then, and its content is never sent. The recorded size is 0 when the new
    // allocation fails, which makes a later end send nothing.
    if (*fields.staging != nullptr)
        KOVEX_FREE(MemLabel::GfxThread, *fields.staging);
    *fields.staging = size != 0 ? KOVEX_MALLOC_ALIGNED(MemLabel::GfxThread, size, 32) : nullptr;
    *fields.stagingOffset = offset;
    *fields.stagingSize = *fields.staging != nullptr ? size : 0;
    return *fields.staging;
}

// Sends the written part of the staging block to the offset given at the start, then releases the
// block. The pointer from BeginBufferWrite is dead once this returns.
void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    if (!serializeCommands)
    {
        // The real device handed out the pointer itself in this mode, so there is no staging block
        // to send or free.
        if (wrappedDevice != nullptr)
            wrappedDevice->EndBufferWrite(GetRealBuffer(buffer), bytesWritten);
        return;
    }
    ThreadedBufferFields fields = GetThreadedBufferFields(buffer);
    // Never more than the staging block holds.
    if (bytesWritten > *fields.stagingSize)
        bytesWritten = static_cast<size_t>(*fields.stagingSize);
    // Nothing is queued for an empty write, but the release below still happens. Given a 256-byte
    // block, a claim of 300 has been cut to 256 by now, and a failed begin has become 0.
    if (bytesWritten != 0)
    {
        // The offset comes from the begin call, as the caller doesn't repeat it here.
        EndBufferWriteRecord record{buffer, *fields.stagingOffset, bytesWritten};
        WriteCommand(kGfxCmd_EndBufferWrite);
        PutRecordOf(Stream(), record, true);
        PutDataBlock(Stream(), *fields.staging, bytesWritten, false, isRecording);
        Submit();
    }
    // Release comes after the data block has been put and submitted, since that step reads from
    // the staging memory. Resetting the three fields lets the next begin start clean.
    if (*fields.staging != nullptr)
        KOVEX_FREE(MemLabel::GfxThread, *fields.staging);
    *fields.staging = nullptr;
    *fields.stagingOffset = 0;
    *fields.stagingSize = 0;
}

// Deletes the real buffer and the proxy, in that order. Where the proxy is released depends on the
// path, because a queued command still needs it.
void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The client's own bookkeeping is undone first, while the proxy is still intact on both paths.
    OnDeleteBuffer(buffer);
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_DeleteBuffer));
        PutCell(LiveStream(), buffer);
        LiveStream().SubmitWriteData();
        // The proxy is deliberately not freed here: the command just sent names it, and earlier
        // commands in the stream may do so as well. The caller must stop using the pointer all the
        // same.
        return;
    }
    // The real buffer is reached through the proxy, so it has to be deleted before the proxy is
    // freed. A proxy that never received a real buffer is just freed.
    if (wrappedDevice != nullptr && GetRealBuffer(buffer) != nullptr)
        wrappedDevice->DeleteBuffer(GetRealBuffer(buffer));
    FreeThreadedBuffer(buffer);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (serializeCommands)
    {
        // The object pointer goes in a fixed record and the text follows through PutName, the
        // layout shared with SetRenderSurfaceName and SetGpuProgramName.
        NamedObjectRecord record{buffer, 0, 0};
        WriteCommand(kGfxCmd_SetBufferName);
        PutRecordOf(Stream(), record, true);
        PutName(Stream(), name);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetBufferName(GetRealBuffer(buffer), name);
}

// Returns the cached proxy for a layout and has the real declaration created the first time that
// proxy is handed out. Repeated requests cost a cache lookup and write nothing.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    ThreadedVertexDeclaration* declaration =
        static_cast<ThreadedVertexDeclaration*>(vertexDeclarationCache.GetVertexDeclaration(layout));
    // A null from the cache is returned as it is. A proxy marked as sent has already had its
    // creation queued or carried out, and a second request would create the real declaration
    // twice.
    if (declaration == nullptr || declaration->sent)
        return declaration;
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_GetVertexDeclaration));
        PutCell(LiveStream(), static_cast<VertexDeclaration*>(declaration));
        // The layout is written by value after the pointer, so the caller's reference need not
        // outlive this call.
        PutRecordOf(LiveStream(), layout, false);
        LiveStream().SubmitWriteData();
    }
    else if (wrappedDevice != nullptr)
        declaration->real = wrappedDevice->GetVertexDeclaration(layout);
    // Set on the live path as soon as the command is written, before the real declaration exists.
    // It therefore means requested, not ready.
    declaration->sent = true;
    return declaration;
}

// Draws from several vertex streams over a list of ranges. Queued, the arguments keep naming
// proxies; direct, they are translated to real objects in a local copy, so the caller's array is
// left alone.
void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  const ChannelAssigns& channels)
{
    // Both counts become unsigned in the record and size_t in the byte sizes, so negative values
    // are turned away before any conversion. Zero passes and produces empty arrays.
    if (streamCount < 0 || rangeCount < 0)
        return;
    // Queuing here needs threaded as well as serializeCommands. With serializeCommands alone, the
    // draw goes to the wrapped device.
    if (serializeCommands && threaded)
    {
        DrawBuffersRecord record{indexBuffer, uint32_t(streamCount), uint32_t(rangeCount), declaration, channels};
        WriteCommand(kGfxCmd_DrawBuffers);
        PutRecordOf(Stream(), record, true);
        // The two arrays come after the record that holds their counts, streams first. The reader
        // has to consume them in that order.
        PutRecord(Stream(), streams, sizeof(VertexStreamSource) * static_cast<size_t>(streamCount), true);
        PutRecord(Stream(), ranges, sizeof(DrawBuffersRange) * static_cast<size_t>(rangeCount), false);
        Submit();
        return;
    }
    if (wrappedDevice == nullptr)
        return;
    VertexStreamSource realStreams[kMaxDrawStreams];
    // Bounded by the size of the local array, so streams past kMaxDrawStreams are left out and the
    // reduced count is what the device is told.
    const int count = streamCount < kMaxDrawStreams ? streamCount : kMaxDrawStreams;
    for (int i = 0; i < count; ++i)
    {
        realStreams[i] = streams[i];
        // The copy above still holds the proxy. Just this field is replaced; the rest of the
        // stream description is passed on unchanged.
        realStreams[i].buffer = static_cast<VertexBuffer*>(GetRealBuffer(streams[i].buffer));
    }
    wrappedDevice->DrawBuffers(static_cast<IndexBuffer*>(GetRealBuffer(indexBuffer)), realStreams, count, ranges,
                               rangeCount, GetRealDeclaration(declaration), channels);
}

// Writes a release command for a shared object and reports whether it did. A false result means
// nothing was written and the caller still has to release the object through the wrapped device.
bool GfxDeviceClient::SendSharedRelease(uint32_t id, ThreadSharedObject* object)
{
    if (!serializeCommands || !threaded)
        return false;
    WriteCommand(id);
    PutCell(Stream(), object);
    return true;
}

void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* object)
{
    // The object is released on one path only: the direct call is tried just when no command was
    // written, which avoids releasing it twice. The texture and async-argument variants below rely
    // on the same rule.
    if (!SendSharedRelease(kGfxCmd_ReleaseSharedMeshData, object) && wrappedDevice != nullptr)
        wrappedDevice->ReleaseSharedMeshData(object);
}

void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* object)
{
    if (!SendSharedRelease(kGfxCmd_ReleaseSharedTextureData, object) && wrappedDevice != nullptr)
        wrappedDevice->ReleaseSharedTextureData(object);
}

void GfxDeviceClient::ReleaseAsyncCommandArg(ThreadSharedObject* object)
{
    if (!SendSharedRelease(kGfxCmd_ReleaseAsyncCommandArg, object) && wrappedDevice != nullptr)
        wrappedDevice->ReleaseAsyncCommandArg(object);
}

// ---- skinning ----

void* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    // The proxy leaves as an untyped pointer, and the other skinning calls cast it straight back
    // to ThreadedGPUSkinPoseBuffer. They must therefore be given pointers obtained here, never a
    // pose buffer of the real device.
    ThreadedGPUSkinPoseBuffer* buffer = KOVEX_NEW_ALIGNED(ThreadedGPUSkinPoseBuffer, MemLabel::GfxThread, 16)();
    if (buffer == nullptr)
        return nullptr;
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_CreateGPUSkinPoseBuffer));
        PutCell(LiveStream(), buffer);
        LiveStream().SubmitWriteData();
    }
    else if (wrappedDevice != nullptr)
        buffer->real = wrappedDevice->CreateGPUSkinPoseBuffer();
    return buffer;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(void* buffer)
{
    if (buffer == nullptr)
        return;
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_DeleteGPUSkinPoseBuffer));
        PutCell(LiveStream(), buffer);
        LiveStream().SubmitWriteData();
        // Returns with the proxy still allocated, since the queued command refers to it. Only the
        // direct path below frees it on this side.
        return;
    }
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    // Needs the proxy to reach the real pose buffer, so this runs ahead of the KOVEX_DELETE.
    if (wrappedDevice != nullptr && proxy->real != nullptr)
        wrappedDevice->DeleteGPUSkinPoseBuffer(proxy->real);
    KOVEX_DELETE(proxy, MemLabel::GfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(void* buffer, const Matrix4x4f* bones, int count)
{
    // A negative count would become a huge byte size in the multiplication below. A count of 0 is
    // accepted and sends an empty block.
    if (buffer == nullptr || count < 0)
        return;
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    // Kept on the proxy at once, even when the matrices themselves are still on their way through
    // the stream.
    proxy->boneCount = count;
    if (serializeCommands && threaded)
    {
        WriteCommand(kGfxCmd_UpdateSkinPoseBuffer);
        PutCell(Stream(), buffer);
        // The count is sent as bones, not bytes; the block after it is count times the size of one
        // matrix.
        PutWord(Stream(), count);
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
    if (serializeCommands && threaded)
    {
        // The record groups the four pointers first and the numbers after them, which isn't the
        // order of the parameters: the destination comes before the pose buffer here. Take care
        // when adding a field.
        SkinRecord record{source,      influences,     destination, poseBuffer,          sourceStride,
                          vertexCount, bonesPerVertex, channelMask, lastInPass ? 1u : 0u};
        WriteCommand(kGfxCmd_SkinOnGPU);
        PutRecordOf(Stream(), record, true);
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

// ---- render surfaces ----

void GfxDeviceClient::UpdateUsageOnTargetChange(const RenderSurfaceSetup& setup)
{
    // Usage states are maintained on target changes and draws only while timing is active.
    // BeforeDrawCall makes the same test, so the two stay in step.
    if (!stats.timingActive)
        return;
    for (int i = 0; i < kMaxColorTargets; ++i)
    {
        // Compared slot by slot. A surface drawn to in slot 0 has state 2; if another surface
        // takes that slot, the old one moves to 3. With state 0 it stays at 0, because nothing was
        // drawn to it since it was last marked. Keeping the same surface in the slot changes
        // nothing.
        ClientRenderSurface* previous = activeColorSurfaces[i];
        if (previous != nullptr && previous != setup.color[i].object && previous->usageState != 0)
            previous->usageState = 3;
    }
    // Depth follows the same rule as the colour slots, against its single handle.
    if (activeDepthSurface != nullptr && activeDepthSurface != setup.depth.object &&
        activeDepthSurface->usageState != 0)
        activeDepthSurface->usageState = 3;
}

// Makes a new set of surfaces active. The client's record is updated at once, so the getters below
// answer for the new targets before the render thread has reached the command.
void GfxDeviceClient::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    // Has to run before the active surfaces are overwritten, because it compares the old ones with
    // the new setup.
    UpdateUsageOnTargetChange(setup);
    // Limits the count to the fixed array: -1 becomes 0, and anything above kMaxColorTargets
    // becomes kMaxColorTargets.
    const int count = setup.colorCount < 0                  ? 0
                      : setup.colorCount > kMaxColorTargets ? kMaxColorTargets
                                                            : setup.colorCount;
    // Runs over the full array so that slots beyond the new count are cleared and don't keep
    // surfaces of the previous setup.
    for (int i = 0; i < kMaxColorTargets; ++i)
        activeColorSurfaces[i] = i < count ? static_cast<ClientRenderSurface*>(setup.color[i].object) : nullptr;
    activeDepthSurface = static_cast<ClientRenderSurface*>(setup.depth.object);
    activeColorCount = count;
    const ClientRenderSurface* color = activeColorSurfaces[0];
    // Compares just the first colour surface with depth, and skips it when it is a back buffer. A
    // mismatch is logged and the targets are still set.
    if (color != nullptr && !color->backBuffer && activeDepthSurface != nullptr &&
        (color->width != activeDepthSurface->width || color->height != activeDepthSurface->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetRenderTargets);
        PutRecordOf(Stream(), setup, true);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetRenderTargets(TranslateRenderSurfaceSetup(setup, *wrappedDevice));
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    // An index outside the array gives an empty handle. A valid index returns the client's own
    // record, which suits further calls on this client but not calls on the real device.
    if (index < 0 || index >= kMaxColorTargets)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(activeColorSurfaces[index]);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(activeDepthSurface);
}

int GfxDeviceClient::GetCurrentTargetWidth() const
{
    const ClientRenderSurface* surface = activeColorSurfaces[0];
    if (surface == nullptr)
        return 0;
    // The client's record is asked first. A width of 0 there means it doesn't know, so the real
    // surface is consulted when there is one; otherwise the answer is 0.
    if (surface->width != 0)
        return surface->width;
    return surface->real != nullptr ? surface->real->width : 0;
}

int GfxDeviceClient::GetCurrentTargetHeight() const
{
    const ClientRenderSurface* surface = activeColorSurfaces[0];
    if (surface == nullptr)
        return 0;
    // Tested separately from the width, so one dimension can come from the client's record and the
    // other from the real surface.
    if (surface->height != 0)
        return surface->height;
    return surface->real != nullptr ? surface->real->height : 0;
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_ResolveColorSurface);
        // Two separate cells, source first. ResolveDepthIntoTexture sends its two surfaces as one
        // record instead, so the two commands can't share a reader.
        PutCell(Stream(), source.object);
        PutCell(Stream(), destination.object);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ResolveColorSurface(GetRealSurface(source), GetRealSurface(destination));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_ResolveDepthIntoTexture);
        PutRecordOf(Stream(), SurfacePairRecord{color.object, depth.object}, true);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ResolveDepthIntoTexture(GetRealSurface(color), GetRealSurface(depth));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    if (surface.object == nullptr)
        return;
    // Back to 0 on either path, so that UpdateUsageOnTargetChange doesn't move the surface to
    // state 3 when it is replaced as a target.
    static_cast<ClientRenderSurface*>(surface.object)->usageState = 0;
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_DiscardContents);
        PutCell(Stream(), surface.object);
    }
    else if (wrappedDevice != nullptr)
    {
        // The real device takes the handle by reference, so it gets a local one. The caller's
        // handle keeps naming the client's surface whatever the device does with its argument.
        RenderSurfaceHandle real = GetRealSurface(surface);
        wrappedDevice->DiscardContents(real);
    }
}

// Resets the active surfaces to state 0 in the client's records only. No command is written and
// the real device isn't told.
void GfxDeviceClient::MarkCurrentTargetsUntouched()
{
    for (ClientRenderSurface* surface : activeColorSurfaces)
        if (surface != nullptr)
            surface->usageState = 0;
    if (activeDepthSurface != nullptr)
        activeDepthSurface->usageState = 0;
}

void GfxDeviceClient::MarkSurfaceUntouched(RenderSurfaceHandle surface)
{
    if (surface.object != nullptr)
        static_cast<ClientRenderSurface*>(surface.object)->usageState = 0;
}

// Puts the active surfaces into state 2, which is what later lets a target change move them to 3.
// It must run while the surfaces being drawn to are still the active ones, and ImmediateEnd calls
// it just before it issues its draw.
void GfxDeviceClient::BeforeDrawCall()
{
    if (!stats.timingActive)
        return;
    for (ClientRenderSurface* surface : activeColorSurfaces)
        if (surface != nullptr)
            surface->usageState = 2;
    if (activeDepthSurface != nullptr)
        activeDepthSurface->usageState = 2;
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Null surfaces are sent as they are. The client's own records further down are updated just
    // for the surfaces that aren't null.
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetBackBufferColorDepthSurface);
        PutCell(Stream(), color);
        PutCell(Stream(), depth);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetBackBufferColorDepthSurface(GetRealSurface(color), GetRealSurface(depth));
    // The client's own back-buffer records take the description; they keep
    // standing for the real device's back buffer.
    for (auto [from, to] : {std::pair{color, backBufferColor}, std::pair{depth, backBufferDepth}})
        if (from != nullptr && to != nullptr && from != to)
        {
            // Copies the base part alone, so whatever ClientRenderSurface adds to it keeps its
            // value. The pointer comparison above keeps a record from being copied onto itself,
            // which memcpy doesn't allow.
            memcpy(static_cast<void*>(to), from, sizeof(RenderSurfaceBase));
            // The copy has just overwritten this flag with the source's value, so it has to be set
            // again afterwards. SetRenderTargets reads it to skip the dimension check.
            to->backBuffer = true;
        }
}

// First of several steps: the client record is made here, its description is filled in by the
// caller, and one of the CreateRenderSurfacePlatform calls then hands that description on.
// DestroyRenderSurfacePlatform and DeallocRenderSurface undo the work in reverse.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    ClientRenderSurface* surface = NewClientSurface(color);
    if (surface == nullptr)
        return nullptr;
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_AllocRenderSurface));
        PutCell(LiveStream(), static_cast<RenderSurfaceBase*>(surface));
        PutWord(LiveStream(), color);
    }
    else if (wrappedDevice != nullptr)
        surface->real = wrappedDevice->AllocRenderSurface(color);
    return surface;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_DeallocRenderSurface));
        PutCell(LiveStream(), surface);
        LiveStream().SubmitWriteData();
        // The client's record stays allocated, because the command in the stream still points to
        // it.
        return;
    }
    // The real surface goes first, since it can be reached only through the record that is freed
    // next.
    if (wrappedDevice != nullptr && GetRealSurface(surface) != nullptr)
        wrappedDevice->DeallocRenderSurface(GetRealSurface(surface));
    KOVEX_FREE(MemLabel::GfxDevice, surface);
}

// Has the real surface built from the description in the client's record. The result means
// different things on the two paths: direct, it is the device's own answer; live, it just says
// that the request was queued.
bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    if (surface == nullptr)
        return false;
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_CreateColorRenderSurfacePlatform));
        PutCell(LiveStream(), surface);
        PutWord(LiveStream(), format);
        LiveStream().SubmitWriteData();
        // Returned before the render thread has done anything, so a failure on its side doesn't
        // show up here.
        return true;
    }
    RenderSurfaceBase* real = GetRealSurface(surface);
    if (wrappedDevice == nullptr || real == nullptr)
        return false;
    // The real surface was allocated blank of the caller's later changes, so the base description
    // is copied over before the device reads it. The real surface's own data beyond the base is
    // left alone.
    memcpy(static_cast<void*>(real), surface, sizeof(RenderSurfaceBase));
    return wrappedDevice->CreateColorRenderSurfacePlatform(real, format);
}

// The depth counterpart of the colour version, with the same early true on the live path and the
// same copy of the description before the direct call.
bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    if (surface == nullptr)
        return false;
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_CreateDepthRenderSurfacePlatform));
        PutCell(LiveStream(), surface);
        PutWord(LiveStream(), depthFormat);
        LiveStream().SubmitWriteData();
        return true;
    }
    RenderSurfaceBase* real = GetRealSurface(surface);
    if (wrappedDevice == nullptr || real == nullptr)
        return false;
    // Limited to the base size, as the two sides extend the base type in their own ways.
    memcpy(static_cast<void*>(real), surface, sizeof(RenderSurfaceBase));
    return wrappedDevice->CreateDepthRenderSurfacePlatform(real, depthFormat);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // An active target that goes away leaves the back buffer in its place,
    // never a record about to be freed.
    for (ClientRenderSurface*& active : activeColorSurfaces)
        if (active == surface)
            active = static_cast<ClientRenderSurface*>(backBufferColor);
    // Depth gets the same replacement as the colour slots. This happens before either path is
    // taken, so a later target change never looks at the departing surface.
    if (activeDepthSurface == surface)
        activeDepthSurface = static_cast<ClientRenderSurface*>(backBufferDepth);
    // Just the platform side is torn down. The client's record survives this call and is given up
    // by DeallocRenderSurface.
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_DestroyRenderSurfacePlatform));
        PutCell(LiveStream(), surface);
    }
    else if (wrappedDevice != nullptr && GetRealSurface(surface) != nullptr)
        wrappedDevice->DestroyRenderSurfacePlatform(GetRealSurface(surface));
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    ClientRenderSurface* to = static_cast<ClientRenderSurface*>(destination);
    // The memcpy below covers the whole client record, including its link to the real surface.
    // Without saving and restoring the link, two client surfaces would share the source's real
    // surface and the destination's would be lost.
    RenderSurfaceBase* keepReal = to->real;
    // Reads the size of a full ClientRenderSurface from the source, so the source has to be a
    // client surface too, not a bare base object. The usage state is copied along with the
    // description.
    memcpy(static_cast<void*>(to), source, sizeof(ClientRenderSurface));
    to->real = keepReal;
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_CopyRenderSurfaceDesc);
        PutCell(Stream(), destination);
        PutCell(Stream(), source);
    }
    else if (wrappedDevice != nullptr && keepReal != nullptr && GetRealSurface(const_cast<RenderSurfaceBase*>(source)))
        wrappedDevice->CopyRenderSurfaceDesc(keepReal, GetRealSurface(const_cast<RenderSurfaceBase*>(source)));
}

bool GfxDeviceClient::IsValidRenderTextureSize(int width, int height) const
{
    // Asked of the wrapped device directly, with no command and no wait. Without a device, the
    // base class gives the answer.
    return wrappedDevice != nullptr ? wrappedDevice->IsValidRenderTextureSize(width, height)
                                    : GfxDevice::IsValidRenderTextureSize(width, height);
}

void GfxDeviceClient::SetSurfaceUsageHint(RenderSurfaceHandle surface, int hint)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetSurfaceUsageHint);
        PutRecordOf(Stream(), SurfaceHintRecord{surface.object, hint, 0}, true);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetSurfaceUsageHint(GetRealSurface(surface), hint);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetRenderSurfaceName);
        PutRecordOf(Stream(), NamedObjectRecord{surface, 0, 0}, true);
        PutName(Stream(), name);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetRenderSurfaceName(GetRealSurface(surface), name);
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_GrabIntoRenderTexture);
        PutRecordOf(Stream(), GrabRecord{color.object, depth.object, x, y, width, height}, true);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->GrabIntoRenderTexture(GetRealSurface(color), GetRealSurface(depth), x, y, width, height);
}

// ---- textures ----

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    // The native value is as wide as a pointer, so the record is put with true, as are the
    // pointer-carrying records in this file.
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_RegisterNativeTexture);
        PutRecordOf(Stream(), NativeTextureRecord{texture, 0, nativeTexture, dimension, 0}, true);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_UnregisterNativeTexture);
        PutWord(Stream(), texture);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UnregisterNativeTexture(texture);
}

// Queues a description of the texture and then its bytes. The dimensions, format and mip count
// travel in the record, ahead of the data block that they describe.
void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t size, int width,
                                      int height, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    currentRecordingState->recordFailed = true;
    if (serializeCommands)
    {
        Upload2DRecord record{texture, dimension, uint32_t(size), width,      height,
                              format,  mipCount,  uploadFlags,    colorSpace, 0};
        WriteCommand(kGfxCmd_UploadTexture2D);
        PutRecordOf(Stream(), record, false);
        // The lowest bit of uploadFlags is passed separately to PutDataBlock, as UpdateBuffer does
        // with its flags, and isRecording goes along with it.
        PutDataBlock(Stream(), data, size, (uploadFlags & 1) != 0, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, uploadFlags,
                                       colorSpace);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    currentRecordingState->recordFailed = true;
    if (serializeCommands)
    {
        UploadSubData2DRecord record{texture, uint32_t(size), mipLevel, x, y, width, height, format, colorSpace};
        WriteCommand(kGfxCmd_UploadTextureSubData2D);
        PutRecordOf(Stream(), record, false);
        // There are no upload flags on this call, so the flag for the data block is always false.
        PutDataBlock(Stream(), data, size, false, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceDataSize,
                                        int width, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    currentRecordingState->recordFailed = true;
    if (serializeCommands)
    {
        // Both the total size and the size of one face are sent. The data follows as a single
        // block of the total size, and the reader divides it by face.
        UploadCubeRecord record{texture,     uint32_t(size), uint32_t(faceDataSize), width, format, mipCount,
                                uploadFlags, colorSpace};
        WriteCommand(kGfxCmd_UploadTextureCube);
        PutRecordOf(Stream(), record, false);
        PutDataBlock(Stream(), data, size, (uploadFlags & 1) != 0, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadTextureCube(texture, data, size, faceDataSize, width, format, mipCount, uploadFlags,
                                         colorSpace);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                      int depth, int format, int mipCount, uint32_t uploadFlags)
{
    currentRecordingState->recordFailed = true;
    if (serializeCommands)
    {
        // Depth takes the place that the dimension and colour space have in the 2D record, so the
        // two layouts differ and need their own readers.
        Upload3DRecord record{texture, uint32_t(size), width, height, depth, format, mipCount, uploadFlags};
        WriteCommand(kGfxCmd_UploadTexture3D);
        PutRecordOf(Stream(), record, false);
        PutDataBlock(Stream(), data, size, (uploadFlags & 1) != 0, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, uploadFlags);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_DeleteTexture);
        PutWord(Stream(), texture);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->DeleteTexture(texture);
}

// Blocks on the live path, because the caller needs the tile size that the real device picks.
void GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                          int* tileWidth, int* tileHeight)
{
    currentRecordingState->recordFailed = true;
    if (!UsesLiveStream())
    {
        if (wrappedDevice != nullptr)
            wrappedDevice->CreateSparseTexture(texture, width, height, format, mipCount, tileWidth, tileHeight);
        return;
    }
    // Starts at 1 by 1, so the caller gets a nonzero tile size even if the reply doesn't fill it
    // in. The record holds this array's address, which stays valid until the reply.
    int32_t tile[2] = {1, 1};
    PutWord(LiveStream(), uint32_t(kGfxCmd_CreateSparseTexture));
    PutRecordOf(LiveStream(), SparseTextureRecord{texture, width, height, format, mipCount, 0, tile}, true);
    SubmitAndWaitForReply();
    // Each output pointer is optional, and the local array means the render thread never has to
    // deal with a null one.
    if (tileWidth != nullptr)
        *tileWidth = tile[0];
    if (tileHeight != nullptr)
        *tileHeight = tile[1];
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              size_t size, int pitch)
{
    currentRecordingState->recordFailed = true;
    // A null tile counts as empty whatever size was passed, for both paths. In the stream this
    // shows as a record size of 0 with no data block behind it.
    if (data == nullptr)
        size = 0;
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_UploadSparseTextureTile);
        PutRecordOf(Stream(), SparseTileRecord{texture, tileX, tileY, mip, uint32_t(size), pitch}, false);
        if (size != 0)
            PutDataBlock(Stream(), data, size, false, isRecording);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, size, pitch);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetTextureName);
        PutWord(Stream(), texture);
        PutName(Stream(), name);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetTextureName(texture, name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetGpuProgramName);
        PutRecordOf(Stream(), NamedObjectRecord{program, 0, 0}, true);
        PutName(Stream(), name);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetGpuProgramName(program, name);
}

// ---- immediate mode ----

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (serializeCommands)
    {
        const float v[3] = {x, y, z};
        // The vertex calls Submit, while normals, colours and texture coordinates don't.
        // Attributes written before a vertex are thus left to go out with it.
        WriteCommand(kGfxCmd_ImmediateVertex);
        PutRecord(Stream(), v, sizeof(v), false);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateVertex(x, y, z);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (serializeCommands)
    {
        const float v[3] = {x, y, z};
        WriteCommand(kGfxCmd_ImmediateNormal);
        PutRecord(Stream(), v, sizeof(v), false);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateNormal(x, y, z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (serializeCommands)
    {
        // Four floats, 16 bytes, against the 12 bytes of the vertex and normal commands.
        const float v[4] = {r, g, b, a};
        WriteCommand(kGfxCmd_ImmediateColor);
        PutRecord(Stream(), v, sizeof(v), false);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateColor(r, g, b, a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (serializeCommands)
    {
        const float v[3] = {x, y, z};
        WriteCommand(kGfxCmd_ImmediateTexCoordAll);
        PutRecord(Stream(), v, sizeof(v), false);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateTexCoordAll(x, y, z);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (serializeCommands)
    {
        // Packs the unit and its coordinates into a single 16-byte record, one int32_t and three
        // floats, instead of a word followed by a record.
        struct
        {
            int32_t unit;
            float v[3];
        } record{unit, {x, y, z}};
        WriteCommand(kGfxCmd_ImmediateTexCoord);
        PutRecordOf(Stream(), record, false);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceClient::ImmediateBegin(int primitive, const ChannelAssigns* channels)
{
    if (serializeCommands)
    {
        // The byte says whether a channel record follows: 1 when channels were given, 0 when the
        // pointer is null and the command ends here. Channels are written by value, so the
        // caller's object isn't referenced later.
        ImmediateBeginRecord record{primitive, uint8_t(channels != nullptr ? 1 : 0), {}};
        WriteCommand(kGfxCmd_ImmediateBegin);
        PutRecordOf(Stream(), record, false);
        if (channels != nullptr)
            PutRecordOf(Stream(), *channels, false);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateBegin(primitive, channels);
}

void GfxDeviceClient::ImmediateEnd()
{
    // Done on both paths and before the end is issued, since this is the point where the collected
    // vertices are drawn into the active targets.
    BeforeDrawCall();
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_ImmediateEnd);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateEnd();
}

// ---- answered requests ----

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (!UsesLiveStream())
        return wrappedDevice != nullptr && wrappedDevice->CaptureScreenshot(x, y, width, height, rgba32);
    // Starts as false, so a request that stores no result counts as failed. Without a device, the
    // direct path also reports false.
    bool result = false;
    PutWord(LiveStream(), uint32_t(kGfxCmd_CaptureScreenshot));
    // Holds the caller's pixel buffer and the address of the local result. Waiting for the reply
    // keeps both valid and means the pixels are there when this returns.
    PutRecordOf(LiveStream(), ScreenshotRecord{x, y, width, height, rgba32, &result}, true);
    SubmitAndWaitForReply();
    return result;
}

bool GfxDeviceClient::ReadbackImage(const GfxReadbackImage& image, int x, int y, int width, int height, int destX,
                                    int destY)
{
    if (!UsesLiveStream())
        return wrappedDevice != nullptr && wrappedDevice->ReadbackImage(image, x, y, width, height, destX, destY);
    bool result = false;
    PutWord(LiveStream(), uint32_t(kGfxCmd_ReadbackImage));
    // The image is passed by address, not copied, which is fine only because the caller's
    // reference is held for the length of the wait.
    PutRecordOf(LiveStream(), ReadbackRecord{&image, x, y, width, height, destX, destY, &result}, true);
    SubmitAndWaitForReply();
    return result;
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    if (!UsesLiveStream())
    {
        if (wrappedDevice != nullptr)
            wrappedDevice->SetActiveContext(context);
        return;
    }
    PutWord(LiveStream(), uint32_t(kGfxCmd_SetActiveContext));
    PutCell(LiveStream(), context);
    // Waits although there is nothing to return, so the caller can count on the switch having been
    // handled before it goes on.
    SubmitAndWaitForReply();
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    return wrappedDevice != nullptr ? wrappedDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return wrappedDevice != nullptr ? wrappedDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

bool GfxDeviceClient::GetReadyFlag()
{
    // With no wrapped device there is nothing to wait for, so the answer is true.
    return wrappedDevice == nullptr || wrappedDevice->GetReadyFlag();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    // Tested before ownership is taken, so that the early return needs no matching release.
    if (wrappedDevice == nullptr)
        return nullptr;
    // The query needs an answer from the real device at once, so this thread takes ownership of it
    // for the call instead of queuing a command. The pointer is stored first and returned after
    // ownership is given back.
    AcquireThreadOwnership();
    void* native = wrappedDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return native;
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (wrappedDevice == nullptr)
        return nullptr;
    // Same bracket as in GetNativeGfxDevice: take ownership, ask, release. Keep the two calls
    // paired if an early exit is ever added between them.
    AcquireThreadOwnership();
    void* native = wrappedDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return native;
}

void GfxDeviceClient::InsertCustomMarker(int eventID)
{
    // SendWord reports whether it wrote the command, so the direct call is made only when it
    // didn't. The stereo and VR calls further down are built the same way.
    if (!SendWord(kGfxCmd_InsertCustomMarker, eventID) && wrappedDevice != nullptr)
        wrappedDevice->InsertCustomMarker(eventID);
}

void GfxDeviceClient::InsertCustomMarkerCallback(GfxCallbackFunc callback, int eventID)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_InsertCustomMarkerCallback);
        // The function pointer goes first and the event number second. The callback must still be
        // callable when the stream is read, which can be well after this returns.
        PutCell(Stream(), callback);
        PutWord(Stream(), eventID);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->InsertCustomMarkerCallback(callback, eventID);
}

// ---- compute ----

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    currentRecordingState->recordFailed = true;
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetComputeBufferData);
        PutWord(Stream(), id);
        // The id and the full size come first, then the bytes through WriteStreamingData, which is
        // given kStreamPieceSize as its piece size.
        PutCell(Stream(), uint64_t(size));
        Stream().WriteStreamingData(data, static_cast<uint32_t>(size), 4, kStreamPieceSize);
    }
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
    PutWord(LiveStream(), uint32_t(kGfxCmd_GetComputeBufferData));
    PutWord(LiveStream(), id);
    PutCell(LiveStream(), uint64_t(size));
    // The destination's address is sent and the real device's data ends up there directly. The
    // wait below keeps the caller from reading or freeing the memory too early.
    PutCell(LiveStream(), destination);
    SubmitAndWaitForReply();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_CopyComputeBufferCount);
        PutWord(Stream(), source);
        PutWord(Stream(), destination);
        PutWord(Stream(), offset);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->CopyComputeBufferCount(source, destination, offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // Tracked on the client so that HasActiveRandomWriteTargets can answer without the render
    // thread. Binding either a texture or a buffer sets it, whatever the index.
    randomWriteTargetsActive = true;
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetRandomWriteTargetTexture);
        PutWord(Stream(), index);
        PutWord(Stream(), texture);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    randomWriteTargetsActive = true;
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetRandomWriteTargetBuffer);
        PutWord(Stream(), index);
        PutWord(Stream(), buffer);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    // One flag stands for all slots, so it can be dropped here in one step; there is no count of
    // bound targets.
    randomWriteTargetsActive = false;
    if (serializeCommands)
        WriteCommand(kGfxCmd_ClearRandomWriteTargets);
    else if (wrappedDevice != nullptr)
        wrappedDevice->ClearRandomWriteTargets();
}

bool GfxDeviceClient::HasActiveRandomWriteTargets() const
{
    // Also false when the graphics capabilities report no compute shaders, even if targets were
    // bound through this client.
    return GetGraphicsCaps().hasComputeShaders && randomWriteTargetsActive;
}

// Returns a holder that stands for the program, so the caller has a stable pointer before the real
// program exists. The other compute program calls expect this holder, not the real program.
void* GfxDeviceClient::CreateComputeProgram(const uint8_t* source, size_t size)
{
    currentRecordingState->recordFailed = true;
    ComputeProgramHolder* holder = KOVEX_NEW_ALIGNED(ComputeProgramHolder, MemLabel::GfxThread, 16)();
    if (holder == nullptr)
        return nullptr;
    if (UsesLiveStream())
    {
        ThreadedRingBuffer& live = LiveStream();
        PutWord(live, uint32_t(kGfxCmd_CreateComputeProgram));
        PutCell(live, holder);
        PutCell(live, uint64_t(size));
        // The source is streamed behind the holder and the size, and no reply is awaited. The
        // caller therefore doesn't learn from this call whether the program could be built.
        live.WriteStreamingData(source, static_cast<uint32_t>(size), 4, kStreamPieceSize);
    }
    else if (wrappedDevice != nullptr)
        holder->real = wrappedDevice->CreateComputeProgram(source, size);
    return holder;
}

// Takes the pointer by reference and clears it, so the caller isn't left with a holder that is
// gone or about to go.
void GfxDeviceClient::DestroyComputeProgram(void*& program)
{
    if (program == nullptr)
        return;
    ComputeProgramHolder* holder = static_cast<ComputeProgramHolder*>(program);
    if (UsesLiveStream())
    {
        PutWord(LiveStream(), uint32_t(kGfxCmd_DestroyComputeProgram));
        // The holder is left allocated for the reader of the command. In the direct branch the
        // real program is destroyed first and the holder straight after it.
        PutCell(LiveStream(), holder);
    }
    else
    {
        if (wrappedDevice != nullptr)
            wrappedDevice->DestroyComputeProgram(holder->real);
        KOVEX_DELETE(holder, MemLabel::GfxThread);
    }
    program = nullptr;
}

void GfxDeviceClient::ResolveComputeProgramResources(void* program, void* resources)
{
    if (program == nullptr)
        return;
    ComputeProgramHolder* holder = static_cast<ComputeProgramHolder*>(program);
    if (!UsesLiveStream())
    {
        if (wrappedDevice != nullptr)
            wrappedDevice->ResolveComputeProgramResources(holder->real, resources);
        return;
    }
    PutWord(LiveStream(), uint32_t(kGfxCmd_ResolveComputeProgramResources));
    PutRecordOf(LiveStream(), ResolveComputeRecord{holder, resources}, true);
    // The record carries the caller's resources pointer, so the wait means the memory has to stay
    // valid only for the length of this call.
    SubmitAndWaitForReply();
}

// The caller chooses the id, so no proxy and no reply are needed; later commands simply name the
// same id.
void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_CreateComputeBuffer);
        PutWord(Stream(), id);
        PutCell(Stream(), uint64_t(count));
        PutCell(Stream(), uint64_t(stride));
        PutWord(Stream(), flags);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->CreateComputeBuffer(id, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID id)
{
    // Id 0 is ignored on both paths, so an unset id can be passed without harm.
    if (id == 0)
        return;
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_DestroyComputeBuffer);
        PutWord(Stream(), id);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->DestroyComputeBuffer(id);
}

// Takes the address of the caller's program pointer, yet the caller's pointer itself isn't changed
// here.
void GfxDeviceClient::ComputeProgramHook(void** program)
{
    if (program == nullptr || *program == nullptr)
        return;
    ComputeProgramHolder* holder = static_cast<ComputeProgramHolder*>(*program);
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_ComputeProgramHook);
        PutCell(Stream(), holder);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ComputeProgramHook(&holder->real);
}

void GfxDeviceClient::DispatchComputeProgram(void* program, int x, int y, int z)
{
    // A null program is skipped on both paths before the holder is looked at.
    if (program == nullptr)
        return;
    ComputeProgramHolder* holder = static_cast<ComputeProgramHolder*>(program);
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_DispatchComputeProgram);
        PutCell(Stream(), holder);
        PutWord(Stream(), x);
        PutWord(Stream(), y);
        PutWord(Stream(), z);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->DispatchComputeProgram(holder->real, x, y, z);
}

void GfxDeviceClient::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_DrawNullGeometry);
        PutWord(Stream(), topology);
        PutWord(Stream(), vertexCount);
        PutWord(Stream(), instanceCount);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
}

// The vertex and instance counts aren't passed here; the draw refers to a compute buffer and an
// offset into it, where DrawNullGeometry sends the counts themselves.
void GfxDeviceClient::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_DrawNullGeometryIndirect);
        PutWord(Stream(), topology);
        PutWord(Stream(), buffer);
        PutWord(Stream(), argumentOffset);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->DrawNullGeometryIndirect(topology, buffer, argumentOffset);
}

// ---- stereo, displays and uploads ----

void GfxDeviceClient::SetStereoTarget(int eye)
{
    if (!SendWord(kGfxCmd_SetStereoTarget, eye) && wrappedDevice != nullptr)
        wrappedDevice->SetStereoTarget(eye);
}

void GfxDeviceClient::ForwardToVRDeviceA(int value)
{
    if (!SendWord(kGfxCmd_ForwardToVRDeviceA, value) && wrappedDevice != nullptr)
        wrappedDevice->ForwardToVRDeviceA(value);
}

void GfxDeviceClient::ForwardToVRDeviceB(int value)
{
    if (!SendWord(kGfxCmd_ForwardToVRDeviceB, value) && wrappedDevice != nullptr)
        wrappedDevice->ForwardToVRDeviceB(value);
}

void GfxDeviceClient::ForwardToVRDeviceC(int value)
{
    if (!SendWord(kGfxCmd_ForwardToVRDeviceC, value) && wrappedDevice != nullptr)
        wrappedDevice->ForwardToVRDeviceC(value);
}

int GfxDeviceClient::SetActiveDisplay(int displayIndex)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_SetActiveDisplay);
        PutWord(Stream(), displayIndex);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetActiveDisplay(displayIndex);
    // Always 1, including when the command was only queued or there is no device. The real
    // device's own result isn't reported.
    return 1;
}

void GfxDeviceClient::ProcessAsyncUploads(int timeSliceMS, int bufferSizeMB)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_ProcessAsyncUploads);
        PutWord(Stream(), timeSliceMS);
        PutWord(Stream(), bufferSizeMB);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ProcessAsyncUploads(timeSliceMS, bufferSizeMB);
}

// Queues the wait instead of blocking the caller: there is no reply here, so the waiting is done
// where the command is read.
void GfxDeviceClient::WaitForAsyncUpload(int unused, AsyncUploadRequest* request, int expectedCount, int bufferSizeMB)
{
    if (serializeCommands)
    {
        WriteCommand(kGfxCmd_WaitForAsyncUpload);
        // Written even so, as the leading word of the payload. Dropping it would shift what
        // follows for the reader.
        PutWord(Stream(), unused);
        // Only the request's address is stored, so the request has to outlive this call and still
        // exist when the command is read.
        PutRecordOf(Stream(), WaitForUploadRecord{request, uint64_t(expectedCount)}, true);
        PutWord(Stream(), bufferSizeMB);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->WaitForAsyncUpload(unused, request, expectedCount, bufferSizeMB);
}
