#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/DefaultTextureHooks.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedCommandIds.h"

using namespace gfxstream;

const uint32_t ThreadedDisplayList::kPatchValueSize[GpuProgramPatchInfo::kKindCount] = {4, 16, 64, 12, 4};

namespace
{
// A name ID with either of its two top bits set names a built-in value.
bool IsBuiltinName(int32_t nameID)
{
    return nameID != -1 && (static_cast<uint32_t>(nameID) & 0xC0000000u) != 0;
}
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& owner, const void* data, size_t size,
                                         const GfxDeviceClient::RecordingState& state)
    : client(owner), commands(MemLabel::TempJobAlloc), hasSetShaders(state.hasSetShaders), stencilRef(state.stencilRef)
{
    commands.resize_uninitialized(size);
    if (size != 0)
        memcpy(commands.data(), data, size);
    for (int kind = 0; kind < GpuProgramPatchInfo::kKindCount; ++kind)
        patches.records[kind].assign(state.patches.records[kind].begin(), state.patches.records[kind].end());
    memcpy(shaderStageActive, state.shaderStageActive, sizeof(shaderStageActive));
    calledLists = state.calledLists;
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : calledLists)
        list->Release(MemLabel::GfxThread);
}

void ThreadedDisplayList::WriteCurrentValues(int kind, const DisplayListValueSource* source, uint8_t* out) const
{
    const BuiltinShaderParamValues& builtins = client.GetBuiltinParamValues();
    const uint32_t size = kPatchValueSize[kind];
    for (const GpuProgramPatchRecord& patch : patches.records[kind])
    {
        memset(out, 0, size);
        bool found = false;
        if (IsBuiltinName(patch.nameID) && kind != GpuProgramPatchInfo::kBuffer)
        {
            const int index = static_cast<int>(static_cast<uint32_t>(patch.nameID) & 0x3FFFFFFFu);
            if (kind == GpuProgramPatchInfo::kMatrix && index < kBuiltinMatrixCount)
                memcpy(out, &builtins.matrices[index], 64), found = true;
            else if ((kind == GpuProgramPatchInfo::kFloat || kind == GpuProgramPatchInfo::kVector) &&
                     index < kBuiltinVectorCount)
                memcpy(out, &builtins.vectors[index], size), found = true;
            else if (kind == GpuProgramPatchInfo::kTexture && index < kBuiltinTextureCount)
            {
                const BuiltinTextureEntry& entry = builtins.textures[index];
                const TextureBinding binding{patch.textureIndex, patch.samplerIndex,
                                             TextureOrDefault(entry.texture, entry.dimension)};
                memcpy(out, &binding, sizeof(binding));
                found = true;
            }
        }
        else if (source != nullptr)
            found = source->GetValue(kind, patch, out);
        if (!found && kind == GpuProgramPatchInfo::kMatrix)
            memcpy(out, &Matrix4x4f::identity, 64);
        out += size;
    }
}

void ThreadedDisplayList::ApplyPatchValues(const uint8_t* const values[GpuProgramPatchInfo::kKindCount])
{
    for (int kind = 0; kind < GpuProgramPatchInfo::kKindCount; ++kind)
    {
        const uint8_t* value = values[kind];
        if (value == nullptr)
            continue;
        const uint32_t size = kPatchValueSize[kind];
        for (const GpuProgramPatchRecord& patch : patches.records[kind])
        {
            // A patch outside the recorded bytes is dropped, never written.
            if (patch.bufferOffset >= 0 && static_cast<uint64_t>(patch.bufferOffset) + size <= commands.size())
                memcpy(commands.data() + patch.bufferOffset, value, size);
            value += size;
        }
    }
}

void ThreadedDisplayList::Call(const DisplayListValueSource* values)
{
    if (client.IsSerializing())
    {
        // Into the live stream (the worker drops the reference when the list
        // ends) or into a recording (the recorded list keeps it).
        AddRef();
        if (client.IsRecording())
            client.GetCurrentRecordingState().calledLists.push_back(this);
        ThreadedRingBuffer& stream = client.GetCurrentStream();
        PutCommand(stream, CallDisplayListCmd{this});
        for (int kind = 0; kind < GpuProgramPatchInfo::kKindCount; ++kind)
        {
            const size_t count = patches.records[kind].size();
            if (count == 0)
                continue;
            void* target = stream.GetWriteDataPointer(RoundUp4(count * kPatchValueSize[kind]), 4);
            if (target != nullptr)
                WriteCurrentValues(kind, values, static_cast<uint8_t*>(target));
        }
        stream.SubmitWriteData();
    }
    else if (client.IsThreaded())
    {
        // The render thread is between commands of its own: the list cannot
        // run on this thread without racing it.
        ErrorString("A display list cannot be called while the main thread owns the device");
        return;
    }
    else if (client.GetWorker() != nullptr)
    {
        dynamic_array<uint8_t> current[GpuProgramPatchInfo::kKindCount];
        const uint8_t* pointers[GpuProgramPatchInfo::kKindCount] = {};
        for (int kind = 0; kind < GpuProgramPatchInfo::kKindCount; ++kind)
        {
            current[kind].set_memory_label(MemLabel::TempAlloc);
            current[kind].resize_uninitialized(patches.records[kind].size() * kPatchValueSize[kind]);
            WriteCurrentValues(kind, values, current[kind].data());
            pointers[kind] = current[kind].data();
        }
        ApplyPatchValues(pointers);
        // Without a render thread this thread owns the device: the list runs
        // here and now.
        client.GetWorker()->RunDisplayList(*this);
    }
    FinishCall();
}

void ThreadedDisplayList::FinishCall()
{
    if (hasSetShaders)
        client.SetShaderStageActiveFlags(shaderStageActive);
    client.SetStencilRef(stencilRef);
}
