// Compute programs, compute buffers, random-write targets and the memory
// barriers that order GPU writes before the reads that need them.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include <cstring>
#include <string>

namespace
{

const GLbitfield kBarrierBitsGLES[kBarrierKindCount] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};
constexpr uint32_t kDrawBarriersGLES = 0x3C2F;
constexpr uint32_t kDispatchBarriersGLES = 0x382C;
constexpr uint32_t kIndirectDrawBarriersGLES = 0x3C6F;
enum
{
    kConstantBufferUsageGLES = 8,
    kComputeBufferUsageGLES = 9,
    kCounterBufferUsageGLES = 10,
    kCounterBufferBytes = 1024,
    // The generic upload target of the call layer's buffer binds.
    kCopyWriteTargetGLES = 2
};

} // namespace

void GfxDeviceGLES::RequireBarrier(int kind, uint64_t writeSerial)
{
    if (writeSerial > lastBarrier_[kind])
        pendingBarriers_ |= kBarrierBitsGLES[kind];
}

void GfxDeviceGLES::ImmediateBarrierGLES(int kind, uint64_t serial)
{
    if (!HasComputeShaders() || lastBarrier_[kind] >= serial)
        return;
    layer_.gl.glMemoryBarrier(kBarrierBitsGLES[kind]);
    lastBarrier_[kind] = serial_++;
    pendingBarriers_ &= ~kBarrierBitsGLES[kind];
}

void GfxDeviceGLES::IssuePendingBarriers()
{
    // The serial advances with every draw and dispatch, even one that needs
    // no barrier: what it writes carries the serial after this one, so a
    // barrier issued before the next operation covers it and a second read
    // of the same write needs none.
    const uint32_t issued = pendingBarriers_ & allowedBarriers_;
    if (issued != 0)
        layer_.gl.glMemoryBarrier(issued);
    for (int kind = 0; kind < kBarrierKindCount; ++kind)
        if (issued & kBarrierBitsGLES[kind])
            lastBarrier_[kind] = serial_;
    // Bits the operation cannot observe wait for one that can.
    pendingBarriers_ &= ~issued;
    ++serial_;
    allowedBarriers_ = kDrawBarriersGLES;
}

void* GfxDeviceGLES::CreateComputeProgram(const uint8_t* source, size_t size)
{
    if (!HasComputeShaders() || source == nullptr || size == 0)
        return nullptr;
    const std::string text(reinterpret_cast<const char*>(source), size);
    GLuint shader = layer_.CompileShader(5, text.c_str());
    if (!layer_.CheckShader(shader))
        return nullptr;
    GLuint program = layer_.CreateComputeProgram(shader);
    layer_.LinkProgram(program);
    layer_.DeleteShader(shader);
    if (!layer_.CheckProgram(program))
    {
        // No handle for a program that did not link: its user sees the
        // failure instead of dispatching nothing later.
        ErrorString("ERROR: Unable to link compute shader!");
        return nullptr;
    }
    auto* handle = KOVEX_NEW(ComputeProgramGLES, MemLabel::GfxDevice)();
    handle->program = program;
    return handle;
}

void GfxDeviceGLES::DestroyComputeProgram(void*& program)
{
    if (program == nullptr)
        return;
    auto* handle = static_cast<ComputeProgramGLES*>(program);
    if (IsGLName(handle->program))
        layer_.DeleteProgram(handle->program);
    KOVEX_DELETE(handle, MemLabel::GfxDevice);
    program = nullptr;
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (!HasComputeShaders() || computeBuffers_.count(id) != 0)
        return;
    const size_t bytes = count * stride;
    if (bytes == 0 || bytes > 0x7FFFFFFF || stride == 0 || bytes / stride != count)
    {
        ErrorString("ComputeBuffer: the size is empty or too large.");
        return;
    }
    ComputeBufferGLES record;
    record.buffer = BufferPoolGLES::Get().Acquire(static_cast<int>(bytes), kComputeBufferUsageGLES, false);
    const std::vector<uint8_t> zeros(bytes, 0);
    record.buffer->Allocate(static_cast<int>(bytes), zeros.data());
    record.count = count;
    record.stride = stride;
    record.flags = flags;
    computeBuffers_.emplace(id, record);
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    auto found = computeBuffers_.find(id);
    if (found == computeBuffers_.end())
        return;
    found->second.buffer->Release();
    computeBuffers_.erase(found);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    auto found = id != 0 ? computeBuffers_.find(id) : computeBuffers_.end();
    if (found == computeBuffers_.end() || data == nullptr || size == 0 || size > 0x7FFFFFFF)
        return;
    ComputeBufferGLES& record = found->second;
    if (record.buffer->InFlight() || static_cast<size_t>(record.buffer->Size()) < size)
    {
        record.buffer->Release();
        record.buffer = BufferPoolGLES::Get().Acquire(static_cast<int>(size), kComputeBufferUsageGLES, false);
        record.buffer->Allocate(static_cast<int>(size), nullptr);
    }
    else
    {
        ImmediateBarrierGLES(kBarrierBufferUpdate, record.writeSerial);
    }
    record.buffer->Upload(0, static_cast<int>(size), data);
    record.writeSerial = serial_;
    RequireBarrier(kBarrierBufferUpdate, record.writeSerial);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    auto found = computeBuffers_.find(id);
    if (found == computeBuffers_.end() || destination == nullptr)
        return;
    ComputeBufferGLES& record = found->second;
    ImmediateBarrierGLES(kBarrierBufferUpdate, record.writeSerial);
    const int bytes = static_cast<int>(std::min(size, static_cast<size_t>(record.buffer->Size())));
    const void* mapped = record.buffer->Map(0, bytes, GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, static_cast<size_t>(bytes));
    record.buffer->Unmap();
}

void GfxDeviceGLES::SetRandomWriteTarget(int index, TextureID texture, ComputeBufferID buffer)
{
    if (static_cast<unsigned>(index) > 7)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    highestRandomWrite_ = std::max(highestRandomWrite_, index);
    randomWriteTextures_[index] = texture;
    randomWriteBuffers_[index] = buffer;
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    SetRandomWriteTarget(index, texture, 0);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    SetRandomWriteTarget(index, 0, buffer);
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int i = 0; i <= highestRandomWrite_; ++i)
        randomWriteTextures_[i] = randomWriteBuffers_[i] = 0;
    highestRandomWrite_ = -1;
}

void GfxDeviceGLES::BindComputeBufferGLES(ComputeBufferID id, GLuint binding, uint64_t counter, bool resetCounter,
                                          bool markUsed, bool written)
{
    auto found = id != 0 ? computeBuffers_.find(id) : computeBuffers_.end();
    if (found == computeBuffers_.end())
        return;
    ComputeBufferGLES& record = found->second;
    layer_.BindShaderStorageBuffer(static_cast<int>(binding), record.buffer->Name());
    if (markUsed)
        record.buffer->MarkUsed();
    RequireBarrier(kBarrierShaderStorage, record.writeSerial);
    if (record.flags & 0x100)
        RequireBarrier(kBarrierCommand, record.writeSerial);
    if (written)
    {
        record.writeSerial = serial_ + 1;
        record.buffer->MarkWritten();
    }
    const int32_t slot = static_cast<int32_t>(counter & 0xFFFFFFFFu);
    const int32_t offset = static_cast<int32_t>(counter >> 32);
    // Eight counter slots of 1024 bytes: a counter outside them binds none.
    if (slot < 0 || offset < 0 || slot >= 8 || offset > kCounterBufferBytes - 4)
        return;
    record.counterSlot = slot;
    record.counterOffset = offset;
    DataBufferGLES*& counters = counterBuffers_[slot];
    if (counters == nullptr)
    {
        counters = BufferPoolGLES::Get().Acquire(kCounterBufferBytes, kCounterBufferUsageGLES, false);
        const std::vector<uint8_t> zeros(kCounterBufferBytes, 0);
        counters->Allocate(kCounterBufferBytes, zeros.data());
    }
    if (resetCounter)
        layer_.ClearBufferRange(counters->Name(), kCopyWriteTargetGLES, offset, 4);
    layer_.BindAtomicCounterBuffer(slot, counters->Name());
}

void GfxDeviceGLES::BindImageGLES(TextureID texture, GLuint unit)
{
    auto found = textures_.find(texture);
    const int format = found != textures_.end() ? found->second.renderTextureFormat : -1;
    if (format < 0 || format >= kRenderTextureFormatCount || !GetGraphicsCaps().computeRenderTextureFormats[format] ||
        !IsGLName(found->second.name))
    {
        WarningString("Bad render texture format for random writes: Not supported as GL image unit format.");
        return;
    }
    TextureGLES& record = found->second;
    RequireBarrier(kBarrierImageAccess, record.writeSerial);
    record.writeSerial = serial_ + 1;
    layer_.gl.glBindImageTexture(unit, record.name, 0, GL_TRUE, 0, GL_WRITE_ONLY,
                                 layer_.FormatRow(record.row).internalFormat);
}

void GfxDeviceGLES::BindRandomWriteTargets()
{
    for (int i = 0; i <= highestRandomWrite_; ++i)
    {
        if (randomWriteTextures_[i] != 0)
        {
            BindImageGLES(randomWriteTextures_[i], static_cast<GLuint>(i));
        }
        else if (randomWriteBuffers_[i] != 0)
        {
            // The counter the active program declares at this binding.
            uint64_t counter = kNoComputeCounter;
            if (activeParameters_ != nullptr && static_cast<size_t>(i) < activeParameters_->bufferParams.size())
            {
                const BufferParameter& p = activeParameters_->bufferParams[static_cast<size_t>(i)];
                if (p.nameID != -1)
                    counter = PackComputeCounter(p.valueA, p.valueB);
            }
            BindComputeBufferGLES(randomWriteBuffers_[i], static_cast<GLuint>(i), counter, true, true, true);
        }
    }
}

void GfxDeviceGLES::UpdateComputeResources(const ComputeDispatchResources& resources)
{
    for (int i = 0; i < resources.textureCount; ++i)
    {
        if (resources.textures[i] == 0)
            continue;
        const TextureGLES* record = FindTexture(resources.textures[i]);
        if (record != nullptr)
            RequireBarrier(kBarrierTextureFetch, record->writeSerial);
        SetTextureGLES(resources.textureUnits[i], record != nullptr ? record->name : 0, resources.textureDimensions[i],
                       resources.samplerKinds[i]);
    }
    for (int i = 0; i < resources.inputBufferCount; ++i)
        BindComputeBufferGLES(resources.inputBuffers[i], static_cast<GLuint>(resources.inputBindings[i]),
                              resources.inputCounters[i], false, true, false);
    for (int i = 0; i < resources.outputCount; ++i)
    {
        const int binding = resources.outputBindings[i];
        if (binding < 0)
            BindImageGLES(resources.outputTextures[i], static_cast<GLuint>(binding & 0x7FFFFFFF));
        else
            BindComputeBufferGLES(resources.outputBuffers[i], static_cast<GLuint>(binding), resources.outputCounters[i],
                                  false, false, true);
    }
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    auto from = computeBuffers_.find(source);
    auto to = computeBuffers_.find(destination);
    if (from == computeBuffers_.end() || to == computeBuffers_.end() || from->second.counterSlot < 0)
        return;
    const ComputeBufferGLES& counted = from->second;
    ImmediateBarrierGLES(kBarrierBufferUpdate, counted.writeSerial);
    ImmediateBarrierGLES(kBarrierAtomicCounter, counted.writeSerial);
    ImmediateBarrierGLES(kBarrierBufferUpdate, to->second.writeSerial);
    const DataBufferGLES* counters = counterBuffers_[counted.counterSlot];
    // The count is four bytes: a destination without room for them is left alone.
    if (counters == nullptr || offset > static_cast<uint32_t>(to->second.buffer->Size()) ||
        to->second.buffer->Size() - offset < 4)
        return;
    to->second.buffer->CopyFrom(*counters, counted.counterOffset, static_cast<int>(offset), 4);
}

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, void** buffers)
{
    for (int i = 0; i < count; ++i)
    {
        buffers[i] = nullptr;
        if (!HasComputeShaders() || sizes[i] == 0 || sizes[i] > 0x7FFFFFFF)
            continue;
        DataBufferGLES* buffer =
            BufferPoolGLES::Get().Acquire(static_cast<int>(sizes[i]), kConstantBufferUsageGLES, false);
        buffer->Allocate(static_cast<int>(sizes[i]), nullptr);
        buffers[i] = buffer;
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, void** buffers)
{
    for (int i = 0; i < count; ++i)
    {
        if (buffers[i] != nullptr)
            static_cast<DataBufferGLES*>(buffers[i])->Release();
        buffers[i] = nullptr;
    }
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, void** buffers, uint32_t dirtyMask, const uint8_t* data,
                                                 const uint32_t* sizes, const uint32_t* offsets, const int* bindings)
{
    for (int i = 0; i < count && i < 32; ++i)
    {
        if (bindings[i] < 0 || buffers[i] == nullptr)
            continue;
        auto*& buffer = reinterpret_cast<DataBufferGLES*&>(buffers[i]);
        const int size = static_cast<int>(sizes[i]);
        if (dirtyMask & (1u << i))
        {
            // A buffer a frame in flight may still read is replaced, not waited on.
            if (buffer->InFlight() || buffer->Size() < size)
            {
                buffer->Release();
                buffer = BufferPoolGLES::Get().Acquire(size, kConstantBufferUsageGLES, false);
                buffer->Allocate(size, nullptr);
            }
            buffer->Upload(0, size, data + offsets[i]);
        }
        buffer->MarkUsed();
        layer_.BindUniformBuffer(bindings[i], buffer->Name());
    }
}

void GfxDeviceGLES::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t argumentOffset)
{
    auto found = buffer != 0 ? computeBuffers_.find(buffer) : computeBuffers_.end();
    if (found == computeBuffers_.end())
        return;
    ComputeBufferGLES& record = found->second;
    // The arguments a dispatch wrote are read by the draw command itself.
    RequireBarrier(kBarrierCommand, record.writeSerial);
    allowedBarriers_ = kIndirectDrawBarriersGLES;
    BeforeDrawCall();
    for (int location = 0; location < 11; ++location)
        layer_.DisableVertexAttribute(location);
    layer_.BindDrawIndirectBuffer(record.buffer->Name());
    record.buffer->MarkUsed();
    layer_.DrawArraysIndirect(topology, argumentOffset);
    AddDrawCallStats(0, 0, 1);
}

void GfxDeviceGLES::DispatchComputeProgram(void* program, int x, int y, int z)
{
    if (program == nullptr)
        return;
    auto* handle = static_cast<ComputeProgramGLES*>(program);
    layer_.UseProgram(handle->program, false);
    matrixDirty_ |= 7;
    activeProgram_ = nullptr;
    activeParameters_ = nullptr;
    allowedBarriers_ = kDispatchBarriersGLES;
    IssuePendingBarriers();
    layer_.gl.glDispatchCompute(static_cast<GLuint>(x), static_cast<GLuint>(y), static_cast<GLuint>(z));
}
