// The client's programs and what they read: texture bindings and sampler
// settings, parameter values, shader stages, program creation (answered)
// and release.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ParameterBufferSize.h"

using namespace gfxstream;

// ---- textures, parameters and programs ----

void GfxDeviceClient::SetTextures(ShaderType stage, int count, const TextureBinding* bindings)
{
    // A negative count would turn into a huge size in the cast to size_t below. As 0 it still
    // sends the command, followed by an empty record.
    if (count < 0)
        count = 0;
    // The count in the command gives the length of the record after it: count times the size of
    // one TextureBinding.
    if (Send(SetTexturesCmd{int32_t(stage), int32_t(count)}))
        PutRecord(Stream(), bindings, sizeof(TextureBinding) * static_cast<size_t>(count), false);
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetTextures(stage, count, bindings);
}

// Written only while serializing, as the uploads are (ClientTextures.cpp).
void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                       float mipBias, bool hasMipMap, int colorSpace)
{
    if (Send(SetTextureParamsCmd{texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap ? 1u : 0u,
                                 colorSpace}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetTextureParams(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, colorSpace);
}

// The values are copied into the stream: the caller may change them before
// the render thread reaches the command.
template <class Command>
bool GfxDeviceClient::SendParameterValues(const uint8_t* values, const GpuProgramParameters* parameters, int stage)
{
    // False means only that commands are not being serialized, which tells the caller to use the
    // real device itself.
    if (!serializeCommands)
        return false;
    // With no values or no parameters there is nothing to measure, so nothing is written. The
    // answer is still true, or the caller would call the real device while commands are being
    // serialized.
    if (values == nullptr || parameters == nullptr)
        return true;
    // Measured before the command is put, because the command holds the byte count of the values
    // that follow it.
    const uint64_t size = GetParameterBufferSize(*parameters, values);
    PutCommand(Stream(), Command{size, stage});
    PutRecord(Stream(), values, size, false);
    return true;
}

void GfxDeviceClient::ApplyParameterValues(const uint8_t* values)
{
    // The values are measured by activeParameters, which SetShadersMainThread chose, so the
    // shaders must be set first. The stage of -1 stands for no single stage.
    if (!SendParameterValues<ApplyParameterValuesCmd>(values, activeParameters, -1) && wrappedDevice != nullptr)
        wrappedDevice->ApplyParameterValues(values);
}

void GfxDeviceClient::ApplySharedParameterValues(const uint8_t* values)
{
    if (!SendParameterValues<ApplySharedParameterValuesCmd>(values, activeParameters, -1) && wrappedDevice != nullptr)
        wrappedDevice->ApplySharedParameterValues(values);
}

// The client answers as the device it wraps would: per stage only where
// that device binds parameters per stage.
bool GfxDeviceClient::BindsParametersPerStage() const
{
    return wrappedDevice != nullptr && wrappedDevice->BindsParametersPerStage();
}

const GpuProgramParameters* GfxDeviceClient::GetActiveStageParameters(ShaderType stage) const
{
    if (!BindsParametersPerStage())
        return GfxDevice::GetActiveStageParameters(stage);
    // The range is checked before the table is read. A stage with no program bound gives null, as
    // SetShadersMainThread stores it.
    return stage >= 0 && stage < kShaderTypeCount ? activeStageParameters[stage] : nullptr;
}

void GfxDeviceClient::ApplyStageParameterValues(ShaderType stage, const uint8_t* values, bool shared)
{
    if (!BindsParametersPerStage())
        return GfxDevice::ApplyStageParameterValues(stage, values, shared);
    // A stage without parameters gives null here. While serializing, SendParameterValues then
    // writes nothing and still reports the values as sent.
    const GpuProgramParameters* parameters = GetActiveStageParameters(stage);
    const bool sent = shared ? SendParameterValues<ApplySharedParameterValuesCmd>(values, parameters, stage)
                             : SendParameterValues<ApplyParameterValuesCmd>(values, parameters, stage);
    if (!sent && wrappedDevice != nullptr)
        wrappedDevice->ApplyStageParameterValues(stage, values, shared);
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const char* source, CreatedGpuProgramData& output)
{
    if (!UsesLiveStream())
        return wrappedDevice != nullptr ? wrappedDevice->CreateGpuProgram(programType, source, output) : nullptr;
    // The source, the output and this local all travel by address. They stay valid because the
    // call waits for the reply, and the result is null if none is written.
    GpuProgram* result = nullptr;
    PutCommand(*recordingStates[0].stream,
               CreateGpuProgramCmd{programType, static_cast<uint32_t>(source != nullptr ? strlen(source) : 0), source,
                                   &output, &result});
    SubmitAndWaitForReply();
    return result;
}

// Brings the client's own view of the bound programs up to date first, since later parameter calls
// and IsShaderActive read it, and only then writes the command or calls the real device.
void GfxDeviceClient::SetShadersMainThread(const GpuProgramStageBinding stages[kShaderTypeCount], int extra)
{
    RecordingState& state = *currentRecordingState;
    activeParameters = nullptr;
    for (bool& active : state.shaderStageActive)
        active = false;
    // Parameters given without a program are dropped, so the table never names parameters for an
    // unbound stage.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        activeStageParameters[stage] = stages[stage].program != nullptr ? stages[stage].parameters : nullptr;
    // A stage is active when a program of that stage is bound at it; a
    // program of both stages makes the vertex and the fragment stage active
    // wherever it is bound.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const GpuProgram* program = stages[stage].program;
        if (program == nullptr)
            continue;
        // A program bound at a stage other than its own does not make that stage active: a
        // fragment program in the vertex slot sets neither flag here.
        if (program->stage == stage)
            state.shaderStageActive[stage] = true;
        if (program->stage == kGpuProgramStageVertexAndFragment)
            state.shaderStageActive[kShaderVertex] = state.shaderStageActive[kShaderFragment] = true;
        // The first bound stage that has parameters wins. If the first program has none and the
        // second has some, the second's are taken.
        if (activeParameters == nullptr)
            activeParameters = stages[stage].parameters;
    }
    state.hasSetShaders = true;

    if (serializeCommands)
    {
        SetShadersCmd command{};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            // The command names every stage, with null where no program is bound. Those nulls show
            // which stages have no size and values after the command.
            command.programs[stage] = stages[stage].program;
            command.parameters[stage] = stages[stage].program != nullptr ? stages[stage].parameters : nullptr;
        }
        PutCommand(Stream(), command);
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (stages[stage].program == nullptr)
                continue;
            // A bound program without parameters still writes a size of 0, so that each bound
            // stage leaves a size word and the stages after it are found in their place.
            const uint32_t size =
                stages[stage].parameters != nullptr
                    ? static_cast<uint32_t>(GetParameterBufferSize(*stages[stage].parameters, stages[stage].values))
                    : 0;
            PutWord(Stream(), size);
            // The stream's size is read after the size word and before the values, so it is the
            // offset at which the values start. Moving this past either write would shift every
            // patch of the stage.
            if (isRecording && stages[stage].patches != nullptr)
                NoteRecordedPatches(*stages[stage].patches, Stream().GetCurrentSize());
            PutRecord(Stream(), stages[stage].values, size, false);
        }
        return;
    }
    if (wrappedDevice == nullptr)
        return;
    // The cast below holds only for a threadable device. That path takes just the programs and
    // their value buffers, while the other takes the full bindings.
    if (wrappedDevice->IsThreadable())
    {
        GpuProgram* programs[kShaderTypeCount];
        const uint8_t* buffers[kShaderTypeCount];
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            programs[stage] = stages[stage].program;
            buffers[stage] = stages[stage].program != nullptr ? stages[stage].values : nullptr;
        }
        static_cast<GfxThreadableDevice*>(wrappedDevice)->SetShadersThreadable(programs, buffers);
    }
    else
        wrappedDevice->SetShadersMainThread(stages, extra);
}

void GfxDeviceClient::NoteRecordedPatches(const GpuProgramPatchInfo& patches, int64_t valuesOffset)
{
    // The writer placed its records relative to the start of the stage's
    // values; in the list they are relative to the start of the recording.
    GpuProgramPatchInfo& recorded = currentRecordingState->patches;
    for (int kind = 0; kind < GpuProgramPatchInfo::kKindCount; ++kind)
        for (GpuProgramPatchRecord patch : patches.records[kind])
        {
            // The loop works on a copy, so the writer's own record keeps its relative offset. A
            // patch at 16 in values that start at 400 is noted at 416.
            patch.bufferOffset += valuesOffset;
            recorded.records[kind].push_back(patch);
        }
}

bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    // The answer comes from the current recording state, so it reflects the shaders last set in
    // that state.
    return stage >= 0 && stage < kShaderTypeCount && currentRecordingState->shaderStageActive[stage];
}

void GfxDeviceClient::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    // Recorded in turn: the recording runs once when it ends, so the
    // bindings recorded before still find the parameters; a list that would
    // destroy them again at each replay is not kept.
    currentRecordingState->recordFailed = true;
    // Forgotten before the release goes out, or a later ApplyParameterValues would measure its
    // values by destroyed parameters.
    if (parameters == activeParameters)
        activeParameters = nullptr;
    // The loop takes each entry by reference so that the table itself is cleared. It does not stop
    // at the first match, as several stages may share the same parameters.
    for (const GpuProgramParameters*& stageParameters : activeStageParameters)
        if (stageParameters == parameters)
            stageParameters = nullptr;
    SendOrForward(DestroyGpuProgramParametersCmd{parameters},
                  [&](GfxDevice& real) { real.DestroyGpuProgramParameters(parameters); });
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    // True means that the release has been taken over, and sending it again would destroy the
    // program twice.
    if (RecordRelease(DestroyGpuProgramCmd{program}))
        return;
    // A thread that owns the real device destroys the program directly, even when there is a live
    // stream.
    if (UsesLiveStream() && !IsRealGfxDeviceThreadOwner())
        SendLive(DestroyGpuProgramCmd{program});
    else if (wrappedDevice != nullptr)
        wrappedDevice->DestroyGpuProgram(program);
}

void GfxDeviceClient::SetConstantBufferInfo(int nameID, int size)
{
    SendOrForward(SetConstantBufferInfoCmd{nameID, size},
                  [&](GfxDevice& real) { real.SetConstantBufferInfo(nameID, size); });
}
