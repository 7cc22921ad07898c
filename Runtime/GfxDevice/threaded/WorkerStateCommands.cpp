// The worker's handlers of the commands that set the device's state: render
// states, transforms and rasterisation, textures bound and programs with
// their values, and the frame statistics.
#include <cstring>

#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/ClientProxies.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

using namespace gfxstream;

namespace
{
// The real state a client state record stands for.
template <class T>
auto RealStateOf(const T* record) -> decltype(record->real)
{
    // A set command may carry a null record; it resolves to a null state passed on to the device
    // instead of being dereferenced.
    return record != nullptr ? record->real : nullptr;
}
} // namespace

// Each case must take from the stream exactly what belongs to its command, because the next
// command is read from wherever this one stops. InvalidateState and BlendBarrier read nothing, as
// no payload is fetched for them. An id without a case here does nothing and reads nothing.
void GfxDeviceWorker::RunRenderStateCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case InvalidateStateCmd::kId:
        device.InvalidateState();
        break;
    case SetDeviceSettingCmd::kId:
        device.SetDeviceSetting(GetCommand<SetDeviceSettingCmd>(reader).value);
        break;
    case ClearCmd::kId:
    {
        const ClearCmd c = GetCommand<ClearCmd>(reader);
        device.Clear(c.flags, c.color, c.depth, static_cast<uint32_t>(c.stencil));
        break;
    }
    case BlendBarrierCmd::kId:
        device.BlendBarrier();
        break;
    case CreateBlendStateCmd::kId:
        // The create commands carry a pointer to the client's record, and the worker fills its
        // real field in place from sourceState; no answer is sent. The payload is read inside the
        // condition, so it is consumed even when the record is null and creation is skipped.
        if (ClientBlendState* record = GetCommand<CreateBlendStateCmd>(reader).value)
            record->real = device.CreateBlendState(record->sourceState);
        break;
    case CreateDepthStateCmd::kId:
        if (ClientDepthState* record = GetCommand<CreateDepthStateCmd>(reader).value)
            record->real = device.CreateDepthState(record->sourceState);
        break;
    case CreateStencilStateCmd::kId:
        if (ClientStencilState* record = GetCommand<CreateStencilStateCmd>(reader).value)
            record->real = device.CreateStencilState(record->sourceState);
        break;
    case CreateRasterStateCmd::kId:
        if (ClientRasterState* record = GetCommand<CreateRasterStateCmd>(reader).value)
            record->real = device.CreateRasterState(record->sourceState);
        break;
    case SetBlendStateCmd::kId:
        // The real state is looked up when the command runs, not when it was recorded, so a create
        // command earlier in the stream has already filled it in.
        device.SetBlendState(RealStateOf(GetCommand<SetBlendStateCmd>(reader).value));
        break;
    case SetDepthStateCmd::kId:
        device.SetDepthState(RealStateOf(GetCommand<SetDepthStateCmd>(reader).value));
        break;
    case SetRasterStateCmd::kId:
        device.SetRasterState(RealStateOf(GetCommand<SetRasterStateCmd>(reader).value));
        break;
    case SetStencilStateCmd::kId:
    {
        const SetStencilStateCmd c = GetCommand<SetStencilStateCmd>(reader);
        // The reference value is passed on even when the state resolves to null.
        device.SetStencilState(RealStateOf(c.state), c.ref);
        break;
    }
    case SetSRGBWriteCmd::kId:
        device.SetSRGBWrite(GetCommand<SetSRGBWriteCmd>(reader).value != 0);
        break;
    }
}

// These handlers forward one stored value each to the device and keep nothing in the worker. Flags
// travel as numbers, and any nonzero value counts as true.
void GfxDeviceWorker::RunTransformCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case SetUserBackfaceModeCmd::kId:
        device.SetUserBackfaceMode(GetCommand<SetUserBackfaceModeCmd>(reader).value != 0);
        break;
    case SetForceCullModeCmd::kId:
        device.SetForceCullMode(GetCommand<SetForceCullModeCmd>(reader).value);
        break;
    case SetFlipProjectionCmd::kId:
        device.SetFlipProjection(GetCommand<SetFlipProjectionCmd>(reader).value != 0);
        break;
    case SetWorldMatrixCmd::kId:
        device.SetWorldMatrix(GetCommand<SetWorldMatrixCmd>(reader).value);
        break;
    case SetViewMatrixCmd::kId:
        device.SetViewMatrix(GetCommand<SetViewMatrixCmd>(reader).value);
        break;
    case SetProjectionMatrixCmd::kId:
        device.SetProjectionMatrix(GetCommand<SetProjectionMatrixCmd>(reader).value);
        break;
    case SetLODFadeCmd::kId:
        device.SetLODFade(GetCommand<SetLODFadeCmd>(reader).value);
        break;
    case SetNegativeScaleFaceFlipCmd::kId:
        device.SetNegativeScaleFaceFlip(GetCommand<SetNegativeScaleFaceFlipCmd>(reader).value != 0);
        break;
    case SetViewportCmd::kId:
        device.SetViewport(GetCommand<SetViewportCmd>(reader).value);
        break;
    case SetScissorRectCmd::kId:
        device.SetScissorRect(GetCommand<SetScissorRectCmd>(reader).value);
        break;
    case DisableScissorCmd::kId:
        device.DisableScissor();
        break;
    case SetGlobalDepthBiasCmd::kId:
    {
        // The record is read once into a local because two arguments come from it. A second
        // GetCommand call would take bytes of whatever follows in the stream.
        const SetGlobalDepthBiasCmd c = GetCommand<SetGlobalDepthBiasCmd>(reader);
        device.SetGlobalDepthBias(c.first, c.second);
        break;
    }
    case SetWireframeCmd::kId:
        device.SetWireframe(GetCommand<SetWireframeCmd>(reader).value != 0);
        break;
    }
}

// Several commands here are followed in the stream by data of variable size. The fixed record has
// to be read first, since it holds the count or size needed to read the rest.
void GfxDeviceWorker::RunProgramCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case SetTexturesCmd::kId:
    {
        const SetTexturesCmd c = GetCommand<SetTexturesCmd>(reader);
        // The bindings follow the command as one packed array, so a count of 3 reads three times
        // sizeof(TextureBinding) bytes. They must be consumed before the next command can be read.
        const void* bindings = GetRecord(reader, sizeof(TextureBinding) * static_cast<size_t>(c.count), false);
        device.SetTextures(static_cast<ShaderType>(c.stage), c.count, static_cast<const TextureBinding*>(bindings));
        break;
    }
    case SetTextureParamsCmd::kId:
    {
        const SetTextureParamsCmd c = GetCommand<SetTextureParamsCmd>(reader);
        device.SetTextureParams(c.texture, c.dimension, c.filter, c.wrap, c.anisoLevel, c.mipBias, c.hasMipMap != 0,
                                c.colorSpace);
        break;
    }
    // One record type is used to read both ids, so the two commands must keep the same layout.
    case ApplyParameterValuesCmd::kId:
    case ApplySharedParameterValuesCmd::kId:
    {
        // Both carry the values in the stream; the real device applies them alike.
        const ApplyParameterValuesCmd c = GetCommand<ApplyParameterValuesCmd>(reader);
        // The values are taken from the stream before the null test, so nothing is applied when
        // GetRecord returns null.
        if (const void* values = GetRecord(reader, c.size, false))
        {
            // A negative stage sends the values through the call that takes no stage; zero or
            // above is used as the ShaderType they belong to. Only the staged call is told whether
            // the values came from the shared command.
            if (c.stage < 0)
                device.ApplyParameterValues(static_cast<const uint8_t*>(values));
            else
                device.ApplyStageParameterValues(static_cast<ShaderType>(c.stage), static_cast<const uint8_t*>(values),
                                                 id == ApplySharedParameterValuesCmd::kId);
        }
        break;
    }
    case CreateGpuProgramCmd::kId:
    {
        const CreateGpuProgramCmd c = GetCommand<CreateGpuProgramCmd>(reader);
        dynamic_array<char> source(MemLabel::DynamicArray);
        // The source arrives as a pointer and a length, so it is copied here to gain a terminator:
        // a length of 5 takes 6 chars, with the zero at index 5.
        source.resize_uninitialized(c.length + 1);
        if (c.source != nullptr)
            memcpy(source.data(), c.source, c.length);
        source[c.length] = '\0';
        *c.result = device.CreateGpuProgram(c.programType, source.data(), *c.output);
        // The program and its output are written through the command's own pointers, so Answer has
        // to come after them. Answering earlier would let the asking side look at them before they
        // are filled.
        Answer(reader);
        break;
    }
    case SetShadersCmd::kId:
        RunSetShaders(reader);
        break;
    case DestroyGpuProgramParametersCmd::kId:
        device.DestroyGpuProgramParameters(GetCommand<DestroyGpuProgramParametersCmd>(reader).value);
        break;
    case SetConstantBufferInfoCmd::kId:
    {
        const SetConstantBufferInfoCmd c = GetCommand<SetConstantBufferInfoCmd>(reader);
        device.SetConstantBufferInfo(c.first, c.second);
        break;
    }
    case DestroyGpuProgramCmd::kId:
        device.DestroyGpuProgram(GetCommand<DestroyGpuProgramCmd>(reader).value);
        break;
    case SetGpuProgramNameCmd::kId:
    {
        // The pointer is read in its own statement because the name follows it in the stream. C++
        // does not fix the order in which arguments are evaluated, so two reads within one call
        // could run the wrong way round.
        GpuProgram* program = GetCommand<SetGpuProgramNameCmd>(reader).value;
        device.SetGpuProgramName(program, GetName(reader, nameScratch));
        break;
    }
    }
}

// Reads one fixed record, then a size word and that many bytes of values for each stage that has a
// program, in stage order. Only when all of it is consumed does it choose between the two device
// calls.
void GfxDeviceWorker::RunSetShaders(ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    const SetShadersCmd c = GetCommand<SetShadersCmd>(reader);
    const uint8_t* buffers[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        // A stage without a program has nothing in the stream, and its buffer stays null. With
        // programs at stages 0 and 2 only, the stream holds size, bytes, size, bytes; reading a
        // size for stage 1 would take the one meant for stage 2.
        if (c.programs[stage] == nullptr)
            continue;
        const uint32_t size = GetWord<uint32_t>(reader);
        buffers[stage] = static_cast<const uint8_t*>(GetRecord(reader, size, false));
    }
    if (device.IsThreadable())
    {
        GpuProgram* programs[kShaderTypeCount];
        // The command is a const copy, so the program pointers are copied to a plain array for the
        // call. The parameters of the command are not used on this path.
        memcpy(programs, c.programs, sizeof(programs));
        // The cast is unchecked and relies on IsThreadable being true only for devices derived
        // from GfxThreadableDevice.
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, buffers);
        return;
    }
    // Other devices get program, parameters and values together, one binding per stage; stages
    // without a program are included with a null program and null values.
    GpuProgramStageBinding stages[kShaderTypeCount];
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        stages[stage] = GpuProgramStageBinding{c.programs[stage], c.parameters[stage], buffers[stage]};
    device.SetShadersMainThread(stages, 0);
}

void GfxDeviceWorker::RunStatsCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case AddStaticBatchStatsCmd::kId:
    {
        const StatsCounts c = GetCommand<AddStaticBatchStatsCmd>(reader).value;
        device.AddStaticBatchStats(c.primitives, c.vertices, c.objects);
        break;
    }
    case AddDrawCallStatsCmd::kId:
    {
        const StatsCounts c = GetCommand<AddDrawCallStatsCmd>(reader).value;
        device.AddDrawCallStats(c.primitives, c.vertices, c.objects);
        break;
    }
    case RecordSetPassCallCmd::kId:
        device.RecordSetPassCall();
        break;
    case ResetFrameStatsCmd::kId:
        device.ResetFrameStats();
        break;
    case BeginFrameStatsCmd::kId:
        // The waiting time is cleared as the frame begins, so that the amount subtracted at its
        // end covers this frame alone.
        reader.SetReaderWaitSeconds(0);
        // The qualified name bypasses virtual dispatch, so the GfxDevice version runs even if the
        // real device overrides it. The end of the frame does the same.
        device.GfxDevice::BeginFrameStats();
        break;
    case EndFrameStatsCmd::kId:
        // This has to run before the correction below, which adjusts the finished frame time:
        // 0.016 s with 0.005 s of waiting becomes 0.011 s.
        device.GfxDevice::EndFrameStats();
        // Time spent waiting for commands is not render time.
        device.GetFrameStats().frameTime -= static_cast<float>(reader.GetReaderWaitSeconds());
        break;
    case SaveStatsCmd::kId:
        device.SaveStats();
        break;
    case RestoreStatsCmd::kId:
        device.RestoreStats();
        break;
    case SynchronizeStatsCmd::kId:
    {
        // The lock is held to the end of the case, so a reader that takes the same mutex sees the
        // counters and the frame time of one synchronisation, not a mixture of two.
        Mutex::AutoLock lock(statsMutex);
        device.SynchronizeStats();
        publishedStats.CopyCountersFrom(device.GetFrameStats());
        publishedStats.frameTime = device.GetFrameStats().frameTime;
        break;
    }
    }
}
