// A queue of fixed-size records with one writer (the loading thread) and
// one reader (the main thread), in chained chunks of power-of-two sizes. A
// record never straddles two chunks: when it does not fit in what is left
// of the tail chunk, a new chunk as large as the whole queue is chained and
// the record goes there, so no record is ever dropped for want of room.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class ChainedRingQueue
{
public:
    ChainedRingQueue(size_t recordSize, size_t firstChunkSize);
    ~ChainedRingQueue();
    ChainedRingQueue(const ChainedRingQueue&) = delete;
    ChainedRingQueue& operator=(const ChainedRingQueue&) = delete;

    // Writer side.
    void Write(const void* record);
    // Reader side: the head record, or null when none is there yet.
    const void* Peek();
    void Consume();
    bool IsEmpty();

    // Drops every chunk but a fresh first one (reader and writer idle).
    void Reset();
    size_t GetCapacity() const { return m_Capacity.load(); }
    size_t GetBytesInUse() const { return m_BytesInUse.load(); }

private:
    struct Chunk
    {
        uint8_t* buffer;
        size_t size;
        std::atomic<uint32_t> readPosition{0};
        std::atomic<uint32_t> writePosition{0};
        std::atomic<Chunk*> next{nullptr};
    };
    Chunk* NewChunk(size_t size);
    void FreeChunks();

    size_t m_RecordSize;
    size_t m_FirstChunkSize;
    std::atomic<size_t> m_Capacity{0};
    std::atomic<size_t> m_BytesInUse{0};
    Chunk* m_Head = nullptr;
    Chunk* m_Tail = nullptr;
};
