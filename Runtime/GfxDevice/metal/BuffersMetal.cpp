// Vertex and index buffers, the constant ring, vertex declarations, and the
// device's program binding that fills the ring.
#include "Runtime/GfxDevice/metal/BuffersMetal.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramsMetal.h"

#include <cstring>

namespace
{
int AlignUp(int value, int alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

BufferStorageMetal& StorageOfMetal(GfxBuffer& buffer)
{
    if (buffer.kind == kGfxBufferIndex)
        return static_cast<IndexBufferMetal&>(buffer).storage;
    return static_cast<VertexBufferMetal&>(buffer).storage;
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsLayout& layout)
{
    VertexDeclarationMetal* declaration = KOVEX_NEW(VertexDeclarationMetal, MemLabel::GfxDevice)();
    declaration->layout = layout;
    return declaration;
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    KOVEX_DELETE(declaration, MemLabel::GfxDevice);
}

// ---- the constant ring ----

void ConstantBufferRingMetal::Attach(MTLDevice* device, const std::atomic<int>* frameCounter,
                                     const std::atomic<int>* completedFrame)
{
    device_ = device;
    frameCounter_ = frameCounter;
    completedFrame_ = completedFrame;
}

void ConstantBufferRingMetal::NextBuffer()
{
    current_ = (current_ + 1) % kRingLength;
    const int frame = frameCounter_ != nullptr ? frameCounter_->load() : 0;
    const int completed = completedFrame_ != nullptr ? completedFrame_->load() : 0;
    // A buffer a frame still in flight may read is replaced, not rewritten.
    if (!buffers_[current_] || frameOfBuffer_[current_] > completed)
    {
        std::shared_ptr<MTLBuffer> buffer = device_ != nullptr ? device_->newBufferWithLength(kBufferSize, 0) : nullptr;
        if (buffer)
            buffer->setLabel("ConstBuffer_" + std::to_string(frame));
        buffers_[current_] = std::move(buffer);
    }
    frameOfBuffer_[current_] = frame;
    contents_ = buffers_[current_] ? static_cast<uint8_t*>(buffers_[current_]->contents()) : nullptr;
    blockStart_ = 0;
}

void ConstantBufferRingMetal::Rotate()
{
    NextBuffer();
    std::memset(stageOffsets_, 0, sizeof(stageOffsets_));
    std::memset(stageSizes_, 0, sizeof(stageSizes_));
    blockSize_ = 0;
}

void ConstantBufferRingMetal::BeginBlock()
{
    blockStart_ += blockSize_;
    blockSize_ = 0;
    std::memset(stageOffsets_, 0, sizeof(stageOffsets_));
    std::memset(stageSizes_, 0, sizeof(stageSizes_));
}

void ConstantBufferRingMetal::Reserve(int stage, int size)
{
    if (stage < 0 || stage >= 6 || size <= 0)
        return;
    stageOffsets_[stage] = blockSize_;
    stageSizes_[stage] = size;
    blockSize_ = AlignUp(blockSize_ + size, kAlignment);
}

void ConstantBufferRingMetal::FinishReservation()
{
    blockSize_ = AlignUp(blockSize_, kAlignment);
    if (blockStart_ + blockSize_ > kBufferSize)
        NextBuffer();
}

void ConstantBufferRingMetal::Bind(int stage, MTLRenderCommandEncoder& encoder) const
{
    const std::shared_ptr<MTLBuffer>& buffer = buffers_[current_];
    if (!buffer)
        return;
    if (stage == kShaderVertex)
        encoder.setVertexBuffer(buffer, static_cast<size_t>(blockStart_ + stageOffsets_[kShaderVertex]), 0);
    else
        encoder.setFragmentBuffer(buffer, static_cast<size_t>(blockStart_ + stageOffsets_[kShaderFragment]), 0);
}

void ConstantBufferRingMetal::CopyForward()
{
    if (blockSize_ <= 0)
        return;
    // The old buffer stays alive while its block is copied.
    std::shared_ptr<MTLBuffer> oldBuffer = buffers_[current_];
    const uint8_t* oldContents = contents_;
    const int oldStart = blockStart_;
    int next = blockStart_ + blockSize_;
    if (next + blockSize_ > kBufferSize)
    {
        NextBuffer();
        next = 0;
    }
    if (contents_ != nullptr && oldContents != nullptr)
        std::memmove(contents_ + next, oldContents + oldStart, static_cast<size_t>(blockSize_));
    blockStart_ = next;
}

void ConstantBufferRingMetal::Clear()
{
    for (std::shared_ptr<MTLBuffer>& buffer : buffers_)
        buffer.reset();
    contents_ = nullptr;
    blockStart_ = blockSize_ = 0;
    std::memset(stageOffsets_, 0, sizeof(stageOffsets_));
    std::memset(stageSizes_, 0, sizeof(stageSizes_));
    std::memset(frameOfBuffer_, 0, sizeof(frameOfBuffer_));
    current_ = kRingLength - 1;
}

uint8_t* ConstantBufferRingMetal::StageData(int stage) const
{
    if (contents_ == nullptr || stage < 0 || stage >= 6)
        return nullptr;
    return contents_ + blockStart_ + stageOffsets_[stage];
}

// ---- the device's buffers ----

IndexBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    IndexBufferMetal* buffer = KOVEX_NEW(IndexBufferMetal, MemLabel::GfxDevice)();
    OnCreateBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    VertexBufferMetal* buffer = KOVEX_NEW(VertexBufferMetal, MemLabel::GfxDevice)();
    OnCreateBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int usageMode, int, size_t size, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    BufferStorageMetal& storage = StorageOfMetal(*buffer);
    storage.multiBuffered = usageMode != 0;
    const int slots = storage.multiBuffered ? BufferStorageMetal::kSlotCount : 1;
    const bool recreate = usageMode != storage.lastMode || (usageMode != 1 && usageMode != 2);
    for (int i = 0; i < slots; ++i)
    {
        std::shared_ptr<MTLBuffer>& slot = storage.slots[i].buffer;
        if (!slot || slot->length() != size || recreate)
            slot = data != nullptr ? device_->newBufferWithBytes(data, size, 0) : device_->newBufferWithLength(size, 0);
        else if (data != nullptr)
            std::memcpy(slot->contents(), data, size);
        buffer->size = slot ? slot->length() : 0;
    }
    if (slots == 1)
        for (int i = 1; i < BufferStorageMetal::kSlotCount; ++i)
            storage.slots[i] = BufferSlotMetal();
    if (!storage.multiBuffered)
        storage.currentSlot = 0;
    storage.lastMode = usageMode;
    buffer->usageMode = usageMode;
    if (data != nullptr)
    {
        if (buffer->kind == kGfxBufferIndex)
        {
            ++stats.counters.indexBufferUpdates;
            stats.counters.indexBufferUpdateBytes += static_cast<uint32_t>(size);
        }
        else
        {
            ++stats.counters.vertexBufferUpdates;
            stats.counters.vertexBufferUpdateBytes += static_cast<uint32_t>(size);
        }
    }
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    BufferStorageMetal& storage = StorageOfMetal(*buffer);
    if (buffer->kind == kGfxBufferIndex)
    {
        ++stats.counters.indexBufferUpdates;
        stats.counters.indexBufferUpdateBytes += static_cast<uint32_t>(buffer->size);
    }
    else
    {
        ++stats.counters.vertexBufferUpdates;
        stats.counters.vertexBufferUpdateBytes += static_cast<uint32_t>(buffer->size);
    }
    const int frame = frameCounter_.load();
    if (storage.multiBuffered && storage.rotationFrame != frame)
    {
        storage.rotationFrame = frame;
        storage.currentSlot = (storage.currentSlot + 1) % BufferStorageMetal::kSlotCount;
    }
    BufferSlotMetal& slot = storage.slots[storage.currentSlot];
    // A write outside the storage is refused.
    if (!slot.buffer || offset > slot.buffer->length() || size > slot.buffer->length() - offset)
        return nullptr;
    slot.mappedOffset = static_cast<int64_t>(offset);
    slot.mappedSize = static_cast<int64_t>(size);
    return static_cast<uint8_t*>(slot.buffer->contents()) + offset;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer == nullptr)
        return;
    BufferSlotMetal& slot = StorageOfMetal(*buffer).slots[StorageOfMetal(*buffer).currentSlot];
    slot.mappedOffset = slot.mappedSize = -1;
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    for (int i = 0; i < 4; ++i)
        if (boundVertexBuffers_[i] && boundVertexBuffers_[i] == StorageOfMetal(*buffer).Current())
        {
            boundVertexBuffers_[i].reset();
            boundVertexOffsets_[i] = -1;
        }
    OnDeleteBuffer(buffer);
    KOVEX_DELETE(buffer, MemLabel::GfxDevice);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return declarations_.GetVertexDeclaration(layout);
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return KOVEX_NEW(GenericDynamicVBO, MemLabel::GfxDevice)(*this, 2, 4194304, 65536);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return;
    if (const std::shared_ptr<MTLBuffer>& storage = StorageOfMetal(*buffer).Current())
        storage->setLabel(name);
}

// ---- program binding ----

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                          const uint8_t* const parameterBuffers[kShaderTypeCount])
{
    EnsureRenderPass();
    ring_.BeginBlock();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        // Every program this device makes is a GpuProgramMetal.
        programs_[stage] = static_cast<GpuProgramMetal*>(programs[stage]);
        parameters_[stage] = programs_[stage] != nullptr ? programs_[stage]->Parameters() : nullptr;
        if (programs_[stage] != nullptr && programs_[stage]->ConstantSize() > 0)
            ring_.Reserve(stage, programs_[stage]->ConstantSize());
    }
    ring_.FinishReservation();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (programs_[stage] != nullptr && parameters_[stage] != nullptr)
            programs_[stage]->ApplyValues(*this, ring_.StageData(stage), parameterBuffers[stage]);
}

void GfxDeviceMetal::ApplyParameterValues(const uint8_t* values)
{
    // The values are written for the active parameters; they overwrite
    // the current block (no new one is reserved).
    const GpuProgramParameters* active = GetActiveParameters();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (programs_[stage] != nullptr && parameters_[stage] != nullptr && parameters_[stage] == active)
            programs_[stage]->ApplyValues(*this, ring_.StageData(stage), values);
}

const GpuProgramParameters* GfxDeviceMetal::GetActiveParameters() const
{
    return parameters_[kShaderFragment] != nullptr ? parameters_[kShaderFragment] : parameters_[kShaderVertex];
}
