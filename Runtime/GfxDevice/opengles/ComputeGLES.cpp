// Compute programs, compute buffers, random-write targets and the memory
// barriers that order GPU writes before the reads that need them.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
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
enum
{
    kComputeBufferUsageGLES = 9
};

struct ComputeProgramGLES
{
    GLuint program = 0;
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
    if (pendingBarriers_ == 0)
        return;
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

void GfxDeviceGLES::BindComputeBufferGLES(ComputeBufferID id, GLuint binding, bool written)
{
    auto found = id != 0 ? computeBuffers_.find(id) : computeBuffers_.end();
    if (found == computeBuffers_.end())
        return;
    ComputeBufferGLES& record = found->second;
    // Indexed storage binding: not in the call layer's cache.
    layer_.gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, record.buffer->Name());
    record.buffer->MarkUsed();
    RequireBarrier(kBarrierShaderStorage, record.writeSerial);
    if (record.flags & 0x100)
        RequireBarrier(kBarrierCommand, record.writeSerial);
    if (written)
    {
        record.writeSerial = serial_ + 1;
        record.buffer->MarkWritten();
    }
}

void GfxDeviceGLES::BindRandomWriteTargets()
{
    for (int i = 0; i <= highestRandomWrite_; ++i)
    {
        if (randomWriteTextures_[i] != 0)
        {
            auto found = textures_.find(randomWriteTextures_[i]);
            if (found == textures_.end() || !IsGLName(found->second.name))
                continue;
            TextureGLES& texture = found->second;
            RequireBarrier(kBarrierImageAccess, texture.writeSerial);
            texture.writeSerial = serial_ + 1;
            layer_.gl.glBindImageTexture(static_cast<GLuint>(i), texture.name, 0, GL_TRUE, 0, GL_WRITE_ONLY,
                                         layer_.FormatRow(texture.row).internalFormat);
        }
        else if (randomWriteBuffers_[i] != 0)
        {
            BindComputeBufferGLES(randomWriteBuffers_[i], static_cast<GLuint>(i), true);
        }
    }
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
