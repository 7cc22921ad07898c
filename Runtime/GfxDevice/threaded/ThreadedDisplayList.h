// A piece of the command stream recorded once and replayed many times. The
// list remembers where in its bytes shader parameter values lie and where
// each comes from (a built-in value or a property of the sheet the caller
// gives), and every replay writes the values current at the time of the call
// over those bytes before the recorded commands run again.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/GfxDevice/DisplayListValueSource.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

class GfxDisplayList : public ThreadSharedObject
{
public:
    virtual void Call(const DisplayListValueSource* values) = 0;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    static const uint32_t kPatchValueSize[GpuProgramPatchInfo::kKindCount];

    ThreadedDisplayList(GfxDeviceClient& client, const void* data, size_t size,
                        const GfxDeviceClient::RecordingState& state);

    ~ThreadedDisplayList() override;

    void Call(const DisplayListValueSource* values) override;

    // The recorded commands, ended by the end-of-list command.
    dynamic_array<uint8_t>& GetCommands() { return commands; }
    const GpuProgramPatchInfo& GetPatches() const { return patches; }
    // Writes the values that follow a call in the stream over their places.
    void ApplyPatchValues(const uint8_t* const values[GpuProgramPatchInfo::kKindCount]);

private:
    void WriteCurrentValues(int kind, const DisplayListValueSource* source, uint8_t* out) const;
    void FinishCall();

    GfxDeviceClient& client;
    dynamic_array<uint8_t> commands;
    GpuProgramPatchInfo patches;
    bool hasSetShaders;
    bool shaderStageActive[kShaderTypeCount];
    int32_t stencilRef;
    // Lists this one calls; it keeps them alive as long as it lives.
    std::vector<ThreadedDisplayList*> calledLists;
};
