// The worker's side of what a compute dispatch binds: constant buffers made
// into, filled through and released with the client's holders, and the
// dispatch's textures and buffers read back into one record.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/ClientProxies.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"

using namespace gfxstream;

namespace
{
// The client sends no more in one command.
constexpr int kMaxConstantBuffers = 16;

// Limits a count read from the stream to the slots of the fixed arrays used with it, so that an
// index below the result stays inside them: 20 becomes 16, and -3 becomes 0, which skips the
// loops.
int ClampedConstantBufferCount(int count)
{
    return std::clamp(count, 0, kMaxConstantBuffers);
}
}

// Each gives its room back once the device has the values.
void GfxDeviceWorker::RunComputeBindingCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case CreateComputeConstantBuffersCmd::kId:
    {
        const int count = ClampedConstantBufferCount(GetCommand<CreateComputeConstantBuffersCmd>(reader).value);
        ComputeConstantBufferHolder* holders[kMaxConstantBuffers] = {};
        uint32_t sizes[kMaxConstantBuffers] = {};
        for (int i = 0; i < count; ++i)
        {
            holders[i] = GetCell<ComputeConstantBufferHolder*>(reader);
            // A null holder keeps its slot with a size of 0, so that real[i] still belongs to
            // holders[i] once the device has filled the array.
            sizes[i] = holders[i] != nullptr ? holders[i]->size : 0;
        }
        void* real[kMaxConstantBuffers] = {};
        device.CreateComputeConstantBuffers(count, sizes, real);
        // Later commands name the holder and not the device's buffer, so the buffer has to be
        // stored here before the next command runs.
        for (int i = 0; i < count; ++i)
            if (holders[i] != nullptr)
                holders[i]->real = real[i];
        reader.ReleaseReadData();
        break;
    }
    case DestroyComputeConstantBuffersCmd::kId:
    {
        const int count = ClampedConstantBufferCount(GetCommand<DestroyComputeConstantBuffersCmd>(reader).value);
        void* real[kMaxConstantBuffers] = {};
        // Null cells are skipped and the others packed to the front: for the cells A, null, C the
        // device gets a count of 2 and the buffers of A and C.
        int realCount = 0;
        for (int i = 0; i < count; ++i)
            if (auto* holder = GetCell<ComputeConstantBufferHolder*>(reader))
            {
                real[realCount++] = holder->real;
                // The buffer pointer is copied out first, because the holder is gone after this
                // line while the device destroys the buffers only after the loop.
                KOVEX_DELETE(holder, MemLabel::GfxThread);
            }
        device.DestroyComputeConstantBuffers(realCount, real);
        reader.ReleaseReadData();
        break;
    }
    case UpdateComputeConstantBuffersCmd::kId:
        RunUpdateComputeConstantBuffers(reader);
        reader.ReleaseReadData();
        break;
    case UpdateComputeResourcesCmd::kId:
        RunUpdateComputeResources(reader);
        reader.ReleaseReadData();
        break;
    }
}

// Reads the command, then four values for each buffer, then the size of the data and the data
// itself. The caller releases the read data afterwards, so this method must leave the reader
// behind the last byte.
void GfxDeviceWorker::RunUpdateComputeConstantBuffers(ThreadedRingBuffer& reader)
{
    const UpdateComputeConstantBuffersCmd c = GetCommand<UpdateComputeConstantBuffersCmd>(reader);
    const int count = ClampedConstantBufferCount(c.count);
    ComputeConstantBufferHolder* holders[kMaxConstantBuffers] = {};
    void* real[kMaxConstantBuffers] = {};
    uint32_t sizes[kMaxConstantBuffers] = {}, offsets[kMaxConstantBuffers] = {};
    int bindings[kMaxConstantBuffers] = {};
    for (int i = 0; i < count; ++i)
    {
        holders[i] = GetCell<ComputeConstantBufferHolder*>(reader);
        real[i] = holders[i] != nullptr ? holders[i]->real : nullptr;
        // These reads have to stay in the order in which the values were written: holder, size,
        // offset, binding. Separate statements fix that order.
        sizes[i] = GetWord<uint32_t>(reader);
        offsets[i] = GetWord<uint32_t>(reader);
        bindings[i] = GetWord<int32_t>(reader);
    }
    const uint64_t dataSize = GetCell<uint64_t>(reader);
    // The room is made first because the streamed read writes straight into it, and it is dropped
    // only after the device call that is given its address.
    temporaryData.resize_uninitialized(dataSize);
    reader.ReadStreamingData(temporaryData.data(), static_cast<uint32_t>(dataSize), 4, kStreamPieceSize);
    realDevice->UpdateComputeConstantBuffers(count, real, c.dirtyMask, temporaryData.data(), sizes, offsets, bindings);
    DropTemporaryData();
    // The device may have put another buffer in a buffer's place.
    for (int i = 0; i < count; ++i)
        if (holders[i] != nullptr)
            holders[i]->real = real[i];
}

// Reads four counted lists in stream order: textures, sampler kinds, input buffers and outputs. A
// count comes directly before its entries, so one read too many or too few would shift everything
// behind it.
void GfxDeviceWorker::RunUpdateComputeResources(ThreadedRingBuffer& reader)
{
    // Yields 0 when there is no record to read. The memcpy takes the eight bytes without assuming
    // that they are aligned for a uint64_t.
    auto getCounter = [&]
    {
        uint64_t counter = 0;
        if (const void* source = GetRecord(reader, sizeof(counter), false))
            memcpy(&counter, source, sizeof(counter));
        return counter;
    };
    // A negative count is raised to 0 here and for the other lists, since it would turn into a
    // huge size when passed to a vector.
    const int textureCount = std::max(GetWord<int32_t>(reader), 0);
    std::vector<TextureID> textures(textureCount);
    std::vector<int> dimensions(textureCount), units(textureCount), samplers(textureCount);
    for (int i = 0; i < textureCount; ++i)
    {
        textures[i] = GetWord<TextureID>(reader);
        dimensions[i] = GetWord<int32_t>(reader);
        units[i] = GetWord<int32_t>(reader);
    }
    const int samplerCount = std::max(GetWord<int32_t>(reader), 0);
    for (int i = 0; i < samplerCount; ++i)
    {
        // The kind is read even when no texture matches it, to keep the reader in step: with 3
        // textures and 5 kinds, five words are read and three kept. With fewer kinds than
        // textures, the remaining entries stay 0.
        const int kind = GetWord<int32_t>(reader);
        if (i < textureCount)
            samplers[i] = kind;
    }
    const int inputCount = std::max(GetWord<int32_t>(reader), 0);
    std::vector<ComputeBufferID> inputs(inputCount);
    std::vector<int> inputBindings(inputCount);
    std::vector<uint64_t> inputCounters(inputCount);
    for (int i = 0; i < inputCount; ++i)
    {
        inputs[i] = GetWord<ComputeBufferID>(reader);
        inputBindings[i] = GetWord<int32_t>(reader);
        inputCounters[i] = getCounter();
    }
    const int outputCount = std::max(GetWord<int32_t>(reader), 0);
    std::vector<ComputeBufferID> outputBuffers(outputCount);
    std::vector<TextureID> outputTextures(outputCount);
    std::vector<int> outputBindings(outputCount);
    std::vector<uint64_t> outputCounters(outputCount);
    for (int i = 0; i < outputCount; ++i)
    {
        outputBuffers[i] = GetWord<ComputeBufferID>(reader);
        outputTextures[i] = GetWord<TextureID>(reader);
        outputBindings[i] = GetWord<int32_t>(reader);
        (void)GetWord<int32_t>(reader);
        // The word before the counter is read and discarded only to step over it, so that the
        // counter is taken from its own place.
        outputCounters[i] = getCounter();
    }
    // The record only borrows the vectors' memory, so they have to live until the device call
    // returns.
    ComputeDispatchResources resources;
    resources.textureCount = textureCount;
    resources.textures = textures.data();
    resources.textureDimensions = dimensions.data();
    resources.textureUnits = units.data();
    resources.samplerKinds = samplers.data();
    resources.inputBufferCount = inputCount;
    resources.inputBuffers = inputs.data();
    resources.inputBindings = inputBindings.data();
    resources.inputCounters = inputCounters.data();
    resources.outputCount = outputCount;
    resources.outputBuffers = outputBuffers.data();
    resources.outputTextures = outputTextures.data();
    resources.outputBindings = outputBindings.data();
    resources.outputCounters = outputCounters.data();
    realDevice->UpdateComputeResources(resources);
}
