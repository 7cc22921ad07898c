/*
 * Passes fixed-size records from one writer thread to one reader thread without a lock. Write
 * touches only the tail chunk and Peek and Consume only the head, and they meet through the atomic
 * write position and the link to the next chunk. The reader frees chunks it has emptied.
 */
#include "Runtime/Loading/ChainedRingQueue.h"

// The first chunk must hold at least one record, as later chunks take their size from the
// capacity.
ChainedRingQueue::ChainedRingQueue(size_t recordSize, size_t firstChunkSize)
    : m_RecordSize(recordSize), m_FirstChunkSize(firstChunkSize)
{
    m_Head = m_Tail = NewChunk(firstChunkSize);
}

ChainedRingQueue::~ChainedRingQueue()
{
    FreeChunks();
}

ChainedRingQueue::Chunk* ChainedRingQueue::NewChunk(size_t size)
{
    Chunk* chunk = new Chunk;
    chunk->buffer = new uint8_t[size];
    chunk->size = size;
    m_Capacity.fetch_add(size);
    return chunk;
}

// Leaves no chunk at all; Write and Peek need one, so Reset makes a new one straight after.
void ChainedRingQueue::FreeChunks()
{
    for (Chunk* chunk = m_Head; chunk != nullptr;)
    {
        Chunk* next = chunk->next.load();
        delete[] chunk->buffer;
        delete chunk;
        chunk = next;
    }
    m_Head = m_Tail = nullptr;
    m_Capacity = 0;
    m_BytesInUse = 0;
}

void ChainedRingQueue::Reset()
{
    FreeChunks();
    m_Head = m_Tail = NewChunk(m_FirstChunkSize);
}

void ChainedRingQueue::Write(const void* record)
{
    Chunk* tail = m_Tail;
    uint32_t position = tail->writePosition.load(std::memory_order_relaxed);
    // With 4-byte records and a 4096-byte chunk, record 1025 finds 4096 + 4 > 4096 and chains a
    // second 4096 bytes.
    if (position + m_RecordSize > tail->size)
    {
        // The new chunk equals the current capacity, so capacity doubles.
        Chunk* chunk = NewChunk(m_Capacity.load());
        m_Tail = chunk;
        // The writer's last touch of the old tail: once the link is set, the reader may delete
        // that chunk.
        tail->next.store(chunk, std::memory_order_seq_cst);
        tail = chunk;
        position = 0;
    }
    std::memcpy(tail->buffer + position, record, m_RecordSize);
    // Counted before the record becomes visible, so Consume cannot subtract it first. The write
    // position is stored last because Peek trusts all bytes below it.
    m_BytesInUse.fetch_add(m_RecordSize, std::memory_order_seq_cst);
    tail->writePosition.store(position + static_cast<uint32_t>(m_RecordSize), std::memory_order_seq_cst);
}

const void* ChainedRingQueue::Peek()
{
    for (;;)
    {
        Chunk* head = m_Head;
        // Read the link first: once it is set, the writer is done with the
        // head chunk and its write position is final.
        Chunk* next = head->next.load(std::memory_order_seq_cst);
        const uint32_t read = head->readPosition.load(std::memory_order_relaxed);
        if (read + m_RecordSize <= head->writePosition.load(std::memory_order_seq_cst))
            return head->buffer + read;
        if (next == nullptr)
            return nullptr;
        m_Head = next;
        m_Capacity.fetch_sub(head->size);
        delete[] head->buffer;
        delete head;
    }
}

// Call only after Peek returned a record, which also puts m_Head on the right chunk; nothing is
// checked here.
void ChainedRingQueue::Consume()
{
    m_Head->readPosition.fetch_add(static_cast<uint32_t>(m_RecordSize), std::memory_order_seq_cst);
    m_BytesInUse.fetch_sub(m_RecordSize, std::memory_order_seq_cst);
}

// Reader side only, as Peek may free emptied chunks.
bool ChainedRingQueue::IsEmpty()
{
    return Peek() == nullptr;
}
