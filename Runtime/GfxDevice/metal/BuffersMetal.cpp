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
// Rounds up to a multiple of alignment, for values that are not negative: 300 with 256 gives 512,
// and 512 stays 512.
int AlignUp(int value, int alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

// The kind field decides the downcast, so it must agree with the object's real class. Every kind
// other than index is taken as a vertex buffer.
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
    // Only the pointers are kept, and the counters are read anew at each buffer change, so all
    // three must outlive their use by the ring.
    m_Device = device;
    m_FrameCounter = frameCounter;
    m_CompletedFrame = completedFrame;
}

void ConstantBufferRingMetal::NextBuffer()
{
    // m_Current starts at the last index, so the first call lands on buffer 0.
    m_Current = (m_Current + 1) % kRingLength;
    const int frame = m_FrameCounter != nullptr ? m_FrameCounter->load() : 0;
    // A buffer stamped with frame 5 is replaced while the completed frame is 4, and reused once it
    // reaches 5. Without a counter both numbers read as 0.
    const int completed = m_CompletedFrame != nullptr ? m_CompletedFrame->load() : 0;
    // A buffer a frame still in flight may read is replaced, not rewritten.
    if (!m_Buffers[m_Current] || m_FrameOfBuffer[m_Current] > completed)
    {
        std::shared_ptr<MTLBuffer> buffer =
            m_Device != nullptr ? m_Device->newBufferWithLength(kBufferSize, 0) : nullptr;
        if (buffer)
            buffer->setLabel("ConstBuffer_" + std::to_string(frame));
        m_Buffers[m_Current] = std::move(buffer);
    }
    // Stamps the buffer with the frame now taking it, which is what the next pass round the ring
    // compares.
    m_FrameOfBuffer[m_Current] = frame;
    m_Contents = m_Buffers[m_Current] ? static_cast<uint8_t*>(m_Buffers[m_Current]->contents()) : nullptr;
    // Only the start is reset. m_BlockSize and the stage offsets stay, because FinishReservation
    // and CopyForward change buffers in the middle of a block and still need them.
    m_BlockStart = 0;
}

void ConstantBufferRingMetal::Rotate()
{
    NextBuffer();
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    m_BlockSize = 0;
}

void ConstantBufferRingMetal::BeginBlock()
{
    // Steps over the previous block, so its size must be added before it is cleared. Sizes are
    // multiples of 256, which keeps every start aligned.
    m_BlockStart += m_BlockSize;
    m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
}

void ConstantBufferRingMetal::Reserve(int stage, int size)
{
    if (stage < 0 || stage >= 6 || size <= 0)
        return;
    // Offsets are relative to the block's start. With 300 bytes for the vertex stage and then 100
    // for the fragment stage, the offsets are 0 and 512 and the block grows to 768.
    m_StageOffsets[stage] = m_BlockSize;
    m_StageSizes[stage] = size;
    m_BlockSize = AlignUp(m_BlockSize + size, kAlignment);
}

void ConstantBufferRingMetal::FinishReservation()
{
    m_BlockSize = AlignUp(m_BlockSize, kAlignment);
    // A block never straddles two buffers: a start of 524032 plus 768 passes 524288, so the block
    // moves to the start of the next buffer. Nothing is copied, so stage data must be written
    // after this call.
    if (m_BlockStart + m_BlockSize > kBufferSize)
        NextBuffer();
}

void ConstantBufferRingMetal::Bind(int stage, MTLRenderCommandEncoder& encoder) const
{
    const std::shared_ptr<MTLBuffer>& buffer = m_Buffers[m_Current];
    if (!buffer)
        return;
    // Any stage other than vertex binds the fragment region.
    if (stage == kShaderVertex)
        encoder.setVertexBuffer(buffer, static_cast<size_t>(m_BlockStart + m_StageOffsets[kShaderVertex]), 0);
    else
        encoder.setFragmentBuffer(buffer, static_cast<size_t>(m_BlockStart + m_StageOffsets[kShaderFragment]), 0);
}

// Gives the next draw its own copy of the block, so that later parameter writes leave alone the
// constants which draws already encoded will read when the GPU runs them. Stage offsets hold for
// the copy too, being relative to the block.
void ConstantBufferRingMetal::CopyForward()
{
    if (m_BlockSize <= 0)
        return;
    // The old buffer stays alive while its block is copied.
    std::shared_ptr<MTLBuffer> oldBuffer = m_Buffers[m_Current];
    const uint8_t* oldContents = m_Contents;
    const int oldStart = m_BlockStart;
    // A block of 768 at 1024 is copied to 1792. If the copy would pass the buffer's end, it goes
    // to the start of the next buffer instead.
    int next = m_BlockStart + m_BlockSize;
    if (next + m_BlockSize > kBufferSize)
    {
        NextBuffer();
        next = 0;
    }
    if (m_Contents != nullptr && oldContents != nullptr)
        std::memmove(m_Contents + next, oldContents + oldStart, static_cast<size_t>(m_BlockSize));
    // Set last, since the copy reads from the old start and NextBuffer may have reset the field.
    m_BlockStart = next;
}

void ConstantBufferRingMetal::Clear()
{
    for (std::shared_ptr<MTLBuffer>& buffer : m_Buffers)
        buffer.reset();
    m_Contents = nullptr;
    m_BlockStart = m_BlockSize = 0;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    std::memset(m_FrameOfBuffer, 0, sizeof(m_FrameOfBuffer));
    // Puts the ring back to its initial position, so the next Rotate begins with buffer 0. Until
    // then StageData returns null.
    m_Current = kRingLength - 1;
}

uint8_t* ConstantBufferRingMetal::StageData(int stage) const
{
    if (m_Contents == nullptr || stage < 0 || stage >= 6)
        return nullptr;
    return m_Contents + m_BlockStart + m_StageOffsets[stage];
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
    // Every mode except 0 fills all four slots with the same data, so whichever slot a later
    // rotation picks already holds it.
    storage.multiBuffered = usageMode != 0;
    const int slots = storage.multiBuffered ? BufferStorageMetal::kSlotCount : 1;
    // Storage is rewritten in place only for modes 1 and 2, when the mode is the same as last time
    // and the length matches. The initial lastMode of -1 makes a first update in either mode
    // allocate.
    const bool recreate = usageMode != storage.lastMode || (usageMode != 1 && usageMode != 2);
    for (int i = 0; i < slots; ++i)
    {
        std::shared_ptr<MTLBuffer>& slot = storage.slots[i].buffer;
        if (!slot || slot->length() != size || recreate)
            slot =
                data != nullptr ? m_Device->newBufferWithBytes(data, size, 0) : m_Device->newBufferWithLength(size, 0);
        else if (data != nullptr)
            std::memcpy(slot->contents(), data, size);
        buffer->size = slot ? slot->length() : 0;
    }
    // Going back to a single storage frees slots 1 to 3. The current slot must then be 0, the only
    // one still filled.
    if (slots == 1)
        for (int i = 1; i < BufferStorageMetal::kSlotCount; ++i)
            storage.slots[i] = BufferSlotMetal();
    if (!storage.multiBuffered)
        storage.currentSlot = 0;
    storage.lastMode = usageMode;
    buffer->usageMode = usageMode;
    // An update without data only allocates, so it is not counted. The bytes are counted once, not
    // per slot.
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
    const int frame = m_FrameCounter.load();
    // Rotates at most once per frame, so several writes in one frame share a slot; after slot 3
    // comes slot 0. The slot's old contents are not brought up to date, so bytes outside the
    // written range stay as that slot last had them.
    if (storage.multiBuffered && storage.rotationFrame != frame)
    {
        storage.rotationFrame = frame;
        storage.currentSlot = (storage.currentSlot + 1) % BufferStorageMetal::kSlotCount;
    }
    // The range test below subtracts the offset from the length only after checking that it fits,
    // so a huge size cannot wrap round and pass.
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
    // Closes the slot that BeginBufferWrite opened, as long as no other write or update of this
    // buffer came between to change currentSlot.
    BufferSlotMetal& slot = StorageOfMetal(*buffer).slots[StorageOfMetal(*buffer).currentSlot];
    slot.mappedOffset = slot.mappedSize = -1;
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Drops the device's own reference to the storage being deleted. The first test matters
    // because an unbound entry would otherwise equal an empty slot.
    for (int i = 0; i < 4; ++i)
        if (m_BoundVertexBuffers[i] && m_BoundVertexBuffers[i] == StorageOfMetal(*buffer).Current())
        {
            m_BoundVertexBuffers[i].reset();
            m_BoundVertexOffsets[i] = -1;
        }
    // Must run while the buffer still exists, so it precedes the delete.
    OnDeleteBuffer(buffer);
    KOVEX_DELETE(buffer, MemLabel::GfxDevice);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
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
    // Space for all stages is reserved before any value is written. FinishReservation may move the
    // block to another buffer, so a StageData pointer taken earlier could point into the old one.
    m_Ring.BeginBlock();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        // Every program this device makes is a GpuProgramMetal.
        m_Programs[stage] = static_cast<GpuProgramMetal*>(programs[stage]);
        m_Parameters[stage] = m_Programs[stage] != nullptr ? m_Programs[stage]->Parameters() : nullptr;
        // A program without constants takes no space, but its ApplyValues still runs below if it
        // has parameters.
        if (m_Programs[stage] != nullptr && m_Programs[stage]->ConstantSize() > 0)
            m_Ring.Reserve(stage, m_Programs[stage]->ConstantSize());
    }
    m_Ring.FinishReservation();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr)
            m_Programs[stage]->ApplyValues(*this, m_Ring.StageData(stage), parameterBuffers[stage]);
}

void GfxDeviceMetal::ApplyParameterValues(const uint8_t* values)
{
    // The values are written for the active parameters; they overwrite
    // the current block (no new one is reserved).
    const GpuProgramParameters* active = GetActiveParameters();
    // Compares parameter objects, not stages: the values go to each stage whose parameters are the
    // active ones.
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr && m_Parameters[stage] == active)
            m_Programs[stage]->ApplyValues(*this, m_Ring.StageData(stage), values);
}

const GpuProgramParameters* GfxDeviceMetal::GetActiveStageParameters(ShaderType stage) const
{
    if (stage < kShaderVertex || stage >= kShaderTypeCount || m_Programs[stage] == nullptr)
        return nullptr;
    return m_Parameters[stage];
}

void GfxDeviceMetal::ApplyStageParameterValues(ShaderType stage, const uint8_t* values, bool)
{
    // Into the stage's region of the current block (no new one is reserved).
    if (GetActiveStageParameters(stage) != nullptr)
        m_Programs[stage]->ApplyValues(*this, m_Ring.StageData(stage), values);
}

const GpuProgramParameters* GfxDeviceMetal::GetActiveParameters() const
{
    // The fragment stage's parameters win; the vertex stage's count only when there are none.
    return m_Parameters[kShaderFragment] != nullptr ? m_Parameters[kShaderFragment] : m_Parameters[kShaderVertex];
}
