// What a compute dispatch binds, through the client: constant buffers made,
// filled and released through holders that get the real buffers on the
// render thread, and the textures and buffers of a dispatch, named by their
// IDs.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/ComputeTypes.h"

using namespace gfxstream;

namespace
{
// Constant buffers one call makes, releases or updates.
constexpr int kMaxConstantBuffers = 16;

// Callers rely on this range for their fixed arrays and loops: 20 becomes 16, and -3 becomes 0, so
// no loop runs past kMaxConstantBuffers.
int ClampedConstantBufferCount(int count)
{
    return std::clamp(count, 0, kMaxConstantBuffers);
}
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, void** buffers)
{
    count = ClampedConstantBufferCount(count);
    // The array starts as nulls. An allocation that fails leaves a null in its place, and the
    // caller's array gets the same null, so positions still match the sizes.
    ComputeConstantBufferHolder* holders[kMaxConstantBuffers] = {};
    for (int i = 0; i < count; ++i)
    {
        holders[i] = KOVEX_NEW_ALIGNED(ComputeConstantBufferHolder, MemLabel::GfxThread, 16)();
        if (holders[i] != nullptr)
            holders[i]->size = sizes[i];
        buffers[i] = holders[i];
    }
    if (UsesLiveStream())
    {
        ThreadedRingBuffer& live = LiveStream();
        PutCommand(live, CreateComputeConstantBuffersCmd{count});
        // Exactly as many cells follow as the command's count says, nulls included. Skipping a
        // null here would make the reader take the next command's bytes for a holder.
        for (int i = 0; i < count; ++i)
            PutCell(live, holders[i]);
        return;
    }
    if (wrappedDevice == nullptr)
        return;
    void* real[kMaxConstantBuffers] = {};
    wrappedDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (int i = 0; i < count; ++i)
        if (holders[i] != nullptr)
            holders[i]->real = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, void** buffers)
{
    count = ClampedConstantBufferCount(count);
    // When the release is recorded, the command is already in the stream, so just the holders are
    // added. The live path below writes the command itself. Neither path frees the holders, since
    // the commands still refer to them.
    if (RecordRelease(DestroyComputeConstantBuffersCmd{count}))
    {
        for (int i = 0; i < count; ++i)
            PutCell(Stream(), buffers[i]);
    }
    else if (UsesLiveStream())
    {
        ThreadedRingBuffer& live = LiveStream();
        PutCommand(live, DestroyComputeConstantBuffersCmd{count});
        for (int i = 0; i < count; ++i)
            PutCell(live, buffers[i]);
    }
    else
    {
        void* real[kMaxConstantBuffers] = {};
        int realCount = 0;
        // Nulls are dropped here: handles A, null, B give two real buffers in a row and a
        // realCount of 2. Each real pointer is saved before its holder is freed.
        for (int i = 0; i < count; ++i)
            if (auto* holder = static_cast<ComputeConstantBufferHolder*>(buffers[i]))
            {
                real[realCount++] = holder->real;
                KOVEX_DELETE(holder, MemLabel::GfxThread);
            }
        if (wrappedDevice != nullptr)
            wrappedDevice->DestroyComputeConstantBuffers(realCount, real);
    }
    // The caller's handles are cleared on all three paths, so none of them can be used again after
    // the release.
    std::fill(buffers, buffers + count, nullptr);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, void** buffers, uint32_t dirtyMask, const uint8_t* data,
                                                   const uint32_t* sizes, const uint32_t* offsets, const int* bindings)
{
    count = ClampedConstantBufferCount(count);
    if (count == 0)
        return;
    // The data travels streamed, which a recording cannot hold.
    currentRecordingState->recordFailed = true;
    if (Send(UpdateComputeConstantBuffersCmd{count, dirtyMask}))
    {
        uint64_t dataSize = 0;
        // Each buffer is written as its holder, size, offset and binding, in that order. The total
        // size follows the whole list, because it is known once the loop has ended.
        for (int i = 0; i < count; ++i)
        {
            PutCell(Stream(), buffers[i]);
            PutWord(Stream(), sizes[i]);
            PutWord(Stream(), offsets[i]);
            PutWord(Stream(), bindings[i]);
            // The buffers share one data block, so its length is the furthest end of any range,
            // not the sum of the sizes: offsets 0 and 64 with sizes 48 and 32 give 96 bytes.
            dataSize = std::max(dataSize, uint64_t(offsets[i]) + sizes[i]);
        }
        PutCell(Stream(), dataSize);
        Stream().WriteStreamingData(data, static_cast<uint32_t>(dataSize), 4, kStreamPieceSize);
        return;
    }
    if (wrappedDevice == nullptr)
        return;
    // A null handle leaves a null at its index. The list is not compacted as it is on release,
    // because the sizes, offsets, bindings and mask bits go by position.
    void* real[kMaxConstantBuffers] = {};
    for (int i = 0; i < count; ++i)
        if (auto* holder = static_cast<ComputeConstantBufferHolder*>(buffers[i]))
            real[i] = holder->real;
    wrappedDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, data, sizes, offsets, bindings);
    // The device may have put a larger or idle buffer in a buffer's place.
    for (int i = 0; i < count; ++i)
        if (auto* holder = static_cast<ComputeConstantBufferHolder*>(buffers[i]))
            holder->real = real[i];
}

void GfxDeviceClient::UpdateComputeResources(const ComputeDispatchResources& resources)
{
    if (!Send(UpdateComputeResourcesCmd{}))
    {
        if (wrappedDevice != nullptr)
            wrappedDevice->UpdateComputeResources(resources);
        return;
    }
    ThreadedRingBuffer& stream = Stream();
    // 8-byte values at the next multiple of 4, as a record of two words.
    auto putCounter = [&](uint64_t counter) { PutRecord(stream, &counter, sizeof(counter), false); };
    // Each list starts with its count, and the order of lists and fields is the format the reader
    // expects. A change here needs the same change there.
    PutWord(stream, resources.textureCount);
    for (int i = 0; i < resources.textureCount; ++i)
    {
        PutWord(stream, resources.textures[i]);
        PutWord(stream, resources.textureDimensions[i]);
        PutWord(stream, resources.textureUnits[i]);
    }
    // The texture count is written again because the sampler kinds form a list of their own.
    PutWord(stream, resources.textureCount);
    for (int i = 0; i < resources.textureCount; ++i)
        PutWord(stream, resources.samplerKinds[i]);
    PutWord(stream, resources.inputBufferCount);
    for (int i = 0; i < resources.inputBufferCount; ++i)
    {
        PutWord(stream, resources.inputBuffers[i]);
        PutWord(stream, resources.inputBindings[i]);
        putCounter(resources.inputCounters[i]);
    }
    PutWord(stream, resources.outputCount);
    for (int i = 0; i < resources.outputCount; ++i)
    {
        // An output takes four words and a counter, 24 bytes, against two words and a counter, 16
        // bytes, for an input. The fourth word is a constant 0 that still takes up its place, so
        // it cannot be dropped on one side alone.
        PutWord(stream, resources.outputBuffers[i]);
        PutWord(stream, resources.outputTextures[i]);
        PutWord(stream, resources.outputBindings[i]);
        PutWord(stream, 0);
        putCounter(resources.outputCounters[i]);
    }
}
