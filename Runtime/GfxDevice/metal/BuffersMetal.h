// The Metal device's geometry and constant storage. Vertex and index
// buffers keep up to four storages: a buffer updated every frame (mode not
// 0) rotates among them, so the CPU never writes what a frame still in
// flight reads. Constants of every draw come from a ring of four 512 KiB
// buffers, in 256-byte-aligned blocks copied forward from draw to draw; a
// ring buffer is reused only once the frame that last took it completed.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "platform/metal/Metal.h"

#include <atomic>
#include <cstdint>
#include <memory>

struct BufferSlotMetal
{
    std::shared_ptr<MTLBuffer> buffer;
    int64_t mappedOffset = -1;
    int64_t mappedSize = -1;
};

struct BufferStorageMetal
{
    static constexpr int kSlotCount = 4;
    BufferSlotMetal slots[kSlotCount];
    bool multiBuffered = false;
    int currentSlot = 0;
    int rotationFrame = 0;
    int lastMode = -1;

    const std::shared_ptr<MTLBuffer>& Current() const { return slots[currentSlot].buffer; }
};

class VertexBufferMetal : public VertexBuffer
{
public:
    BufferStorageMetal storage;
};
class IndexBufferMetal : public IndexBuffer
{
public:
    BufferStorageMetal storage;
};
BufferStorageMetal& StorageOfMetal(GfxBuffer& buffer);

class VertexDeclarationMetal : public VertexDeclaration
{
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

class ConstantBufferRingMetal
{
public:
    static constexpr int kRingLength = 4;
    static constexpr int kBufferSize = 524288;
    static constexpr int kAlignment = 256;

    // The frame numbers the ring compares before reusing a buffer.
    void Attach(MTLDevice* device, const std::atomic<int>* frameCounter, const std::atomic<int>* completedFrame);
    // At device construction and every frame start.
    void Rotate();
    // At every program binding: the block after the current one.
    void BeginBlock();
    void Reserve(int stage, int size);
    void FinishReservation();
    // The stage's region at index 0 of its stage's buffers.
    void Bind(int stage, MTLRenderCommandEncoder& encoder) const;
    // The next draw starts from a copy of these constants.
    void CopyForward();
    void Clear();

    // The stage's region in the current block (null without a buffer).
    uint8_t* StageData(int stage) const;
    int StageSize(int stage) const { return m_StageSizes[stage]; }
    int BlockStart() const { return m_BlockStart; }
    int BlockSize() const { return m_BlockSize; }
    int CurrentIndex() const { return m_Current; }
    const std::shared_ptr<MTLBuffer>& CurrentBuffer() const { return m_Buffers[m_Current]; }

private:
    void NextBuffer();

    MTLDevice* m_Device = nullptr;
    const std::atomic<int>* m_FrameCounter = nullptr;
    const std::atomic<int>* m_CompletedFrame = nullptr;
    int m_BlockStart = 0;
    int m_StageOffsets[6] = {};
    int m_StageSizes[6] = {};
    int m_BlockSize = 0;
    std::shared_ptr<MTLBuffer> m_Buffers[kRingLength];
    uint8_t* m_Contents = nullptr;
    int m_Current = kRingLength - 1;
    int m_FrameOfBuffer[kRingLength] = {};
};
