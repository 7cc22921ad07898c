// Positions are 32-bit totals of bytes that wrap around after 4 GiB; every
// comparison between the two sides is made on their difference, which stays
// correct across the wrap.
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/Ticks.h"
#include "platform/system/MonotonicClock.h"
#include "platform/system/Semaphore.h"

#include <algorithm>
#include <cstdio>

struct ThreadedRingBuffer::SemaphoreHolder
{
    Semaphore semaphore;
};

namespace
{
uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return multiple <= 1 ? value : (value + multiple - 1) / multiple * multiple;
}

void ReportRingError(const char* format, uint32_t a, uint32_t b)
{
    char message[160];
    snprintf(message, sizeof(message), format, a, b);
    ReportDebugMessage(message, 0, __FILE__, __LINE__, kLogError, 0);
}

// An item of this size and alignment: where it starts and ends, or false
// when the numbers do not fit 32 bits.
bool PlaceItem(uint32_t offset, uint32_t size, uint32_t alignment, uint32_t& start, uint32_t& end)
{
    const uint64_t alignedStart =
        alignment > 4 ? (uint64_t(offset) + alignment - 1) / alignment * alignment : uint64_t(offset);
    const uint64_t alignedEnd = alignedStart + (uint64_t(size) + 3) / 4 * 4;
    if (alignedEnd > UINT32_MAX)
        return false;
    start = static_cast<uint32_t>(alignedStart);
    end = static_cast<uint32_t>(alignedEnd);
    return true;
}
}

ThreadedRingBuffer::ThreadedRingBuffer()
{
    SetDefaults();
}

ThreadedRingBuffer::ThreadedRingBuffer(int mode, uint32_t size)
{
    SetDefaults();
    Create(mode, size);
}

ThreadedRingBuffer::~ThreadedRingBuffer()
{
    Destroy();
}

void ThreadedRingBuffer::SetDefaults()
{
    m_Mode = kModeFixed;
    m_Buffer = nullptr;
    m_Size = 0;
    m_GrowMinimum = kDefaultGrowMinimum;
    m_SpinLimit = kDefaultSpinLimit;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterSleeping.store(0, std::memory_order_relaxed);
    m_ReaderSleeping.store(0, std::memory_order_relaxed);
    m_ReaderWaitSeconds = 0.0;
    m_WriterWaitSeconds = 0.0;
    for (Side* side : {&m_Reader, &m_Writer})
    {
        side->published.store(0, std::memory_order_relaxed);
        side->offset = 0;
        side->limit = 0;
        side->base = 0;
        side->wrapPosition = 0;
        side->releasable = 0;
    }
    m_ReaderWaitHook = nullptr;
    m_WriterWaitHook = nullptr;
    m_ReaderSpinHook = nullptr;
    m_OwnsBuffer = false;
}

void ThreadedRingBuffer::Create(int mode, uint32_t size)
{
    // Creating again must not lose the previous buffer.
    Destroy();
    m_Mode = mode;
    if (size != 0)
    {
        m_Buffer = static_cast<unsigned char*>(KOVEX_MALLOC_ALIGNED(MemLabel::Utility, size, 64));
        if (m_Buffer != nullptr)
        {
            m_Size = size;
            m_OwnsBuffer = true;
        }
    }
    m_Writer.limit = m_Size;
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = new SemaphoreHolder();
        m_ReaderSemaphore = new SemaphoreHolder();
    }
}

void ThreadedRingBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    Destroy();
    m_Mode = kModeFixed;
    m_Buffer = static_cast<unsigned char*>(const_cast<void*>(data));
    m_Size = data != nullptr ? size : 0;
    m_Writer.published.store(m_Size, std::memory_order_release);
    m_Reader.limit = m_Size;
    // The memory is the caller's to read, not ours to write.
    m_Writer.limit = 0;
}

void ThreadedRingBuffer::Destroy()
{
    if (m_Buffer != nullptr && m_OwnsBuffer)
        KOVEX_FREE(MemLabel::Utility, m_Buffer);
    delete m_WriterSemaphore;
    delete m_ReaderSemaphore;
    SetDefaults();
}

void ThreadedRingBuffer::ResetPositions()
{
    m_Reader.offset = 0;
    m_Reader.limit = 0;
    m_Reader.base = 0;
    m_Reader.wrapPosition = 0;
    m_Reader.releasable = m_Reader.published.load(std::memory_order_relaxed);
    m_Writer.offset = 0;
    m_Writer.base = 0;
    m_Writer.wrapPosition = 0;
    const bool readOnlyView = m_Mode == kModeFixed && !m_OwnsBuffer;
    m_Writer.limit = readOnlyView ? 0 : m_Size;
}

uint32_t ThreadedRingBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer.offset : m_Size;
}

uint32_t ThreadedRingBuffer::ReleasedByReader(const Side& wrapper) const
{
    // A reader that has released everything up to where this side last
    // moved an item to the start will move the same item there: nothing of
    // the old lap is left to it, though it cannot say so before it reads
    // that item. Its position counts as the start of the new lap.
    const uint32_t released = m_Reader.published.load(std::memory_order_acquire);
    return released == wrapper.wrapPosition ? wrapper.base : released;
}

uint32_t ThreadedRingBuffer::WritableLimit() const
{
    const int32_t ahead = static_cast<int32_t>(ReleasedByReader(m_Writer) - m_Writer.base);
    return static_cast<uint32_t>(std::clamp<int64_t>(int64_t(ahead) + m_Size, 0, m_Size));
}

uint32_t ThreadedRingBuffer::ReadableLimit() const
{
    const int32_t ahead = static_cast<int32_t>(m_Writer.published.load(std::memory_order_acquire) - m_Reader.base);
    return static_cast<uint32_t>(std::clamp<int64_t>(ahead, 0, m_Size));
}

void ThreadedRingBuffer::WrapIfNeeded(Side& side, uint32_t& start, uint32_t& end)
{
    if (end <= m_Size)
        return;
    end -= start;
    start = 0;
    side.wrapPosition = side.base + side.offset;
    side.offset = 0;
    side.base += m_Size;
}

void* ThreadedRingBuffer::GetWriteDataPointer(uint32_t size, uint32_t alignment)
{
    uint32_t start, end;
    if (!PlaceItem(m_Writer.offset, size, alignment, start, end))
    {
        ReportRingError("ThreadedRingBuffer: an item of %u bytes at offset %u is too large", size, m_Writer.offset);
        return nullptr;
    }
    if (end > m_Writer.limit && !HandleWriteOverflow(start, end))
        return nullptr;
    m_Writer.offset = end;
    return m_Buffer + start;
}

const void* ThreadedRingBuffer::GetReadDataPointer(uint32_t size, uint32_t alignment)
{
    uint32_t start, end;
    if (!PlaceItem(m_Reader.offset, size, alignment, start, end))
    {
        ReportRingError("ThreadedRingBuffer: an item of %u bytes at offset %u is too large", size, m_Reader.offset);
        return nullptr;
    }
    if (end > m_Reader.limit && !HandleReadOverflow(start, end))
        return nullptr;
    m_Reader.offset = end;
    return m_Buffer + start;
}

bool ThreadedRingBuffer::Grow(uint32_t start, uint32_t end)
{
    const uint64_t step = std::max<uint64_t>(end - start, m_GrowMinimum);
    uint64_t newSize = uint64_t(m_Size) + step;
    while (newSize < end)
        newSize += step;
    if (newSize > UINT32_MAX)
    {
        ReportRingError("ThreadedRingBuffer: cannot grow a buffer of %u bytes to hold %u bytes", m_Size, end);
        return false;
    }
    void* grown = KOVEX_REALLOC_ALIGNED(MemLabel::Utility, m_Buffer, static_cast<size_t>(newSize), 16);
    if (grown == nullptr)
        return false;
    m_Buffer = static_cast<unsigned char*>(grown);
    m_Size = static_cast<uint32_t>(newSize);
    m_OwnsBuffer = true;
    m_Writer.limit = m_Size;
    return true;
}

bool ThreadedRingBuffer::HandleWriteOverflow(uint32_t& start, uint32_t& end)
{
    if (m_Mode == kModeGrowable)
        return Grow(start, end);
    if (m_Mode != kModeThreaded || end - start > m_Size)
    {
        ReportRingError("ThreadedRingBuffer: no room for an item of %u bytes in a buffer of %u bytes", end - start,
                        m_Size);
        return false;
    }

    WrapIfNeeded(m_Writer, start, end);
    // The reader frees room only by consuming what it can see.
    if (end > WritableLimit())
        PublishBeforeWaiting();
    uint32_t seen = m_Reader.published.load(std::memory_order_acquire);
    m_Writer.limit = WritableLimit();
    uint32_t spins = 0;
    bool slept = false;
    while (end > m_Writer.limit)
    {
        if (!slept && spins < m_SpinLimit)
        {
            ++spins;
            AtomicSpinWaitHint();
        }
        else
        {
            SleepSide(m_WriterSleeping, m_WriterSemaphore, m_WriterWaitHook, m_WriterWaitSeconds, m_Reader.published,
                      seen, true);
            slept = true;
        }
        seen = m_Reader.published.load(std::memory_order_acquire);
        m_Writer.limit = WritableLimit();
    }
    return true;
}

bool ThreadedRingBuffer::HandleReadOverflow(uint32_t& start, uint32_t& end)
{
    if (m_Mode != kModeThreaded)
    {
        // Nothing more can arrive in these modes.
        m_Reader.limit = ReadableLimit();
        if (end <= m_Reader.limit)
            return true;
        ReportRingError("ThreadedRingBuffer: cannot read %u bytes, only %u are available", end - start,
                        m_Reader.limit > start ? m_Reader.limit - start : 0);
        return false;
    }
    if (end - start > m_Size)
    {
        ReportRingError("ThreadedRingBuffer: no room for an item of %u bytes in a buffer of %u bytes", end - start,
                        m_Size);
        return false;
    }

    WrapIfNeeded(m_Reader, start, end);
    uint32_t seen = m_Writer.published.load(std::memory_order_acquire);
    m_Reader.limit = ReadableLimit();
    // The writer may be waiting for room this reader has finished with.
    if (end > m_Reader.limit && m_Reader.releasable != m_Reader.published.load(std::memory_order_relaxed))
        PublishReadPosition(m_Reader.releasable);
    // The writer places nothing more than a ring ahead of what the reader
    // released: data beyond that waits for room this reader holds.
    const uint32_t needed = m_Reader.base + end - ReleasedByReader(m_Reader);
    if (end > m_Reader.limit && needed > m_Size)
    {
        ReportRingError("ThreadedRingBuffer: cannot wait for %u bytes while holding %u unreleased bytes; "
                        "release read data first",
                        end - start, needed - (end - start));
        return false;
    }
    uint32_t spins = 0;
    bool slept = false;
    while (end > m_Reader.limit)
    {
        if (!slept && spins < m_SpinLimit)
        {
            ++spins;
            if (m_ReaderSpinHook != nullptr && m_ReaderSpinHook())
                spins = 0;
            else
                AtomicSpinWaitHint();
        }
        else
        {
            SleepSide(m_ReaderSleeping, m_ReaderSemaphore, m_ReaderWaitHook, m_ReaderWaitSeconds, m_Writer.published,
                      seen, false);
            slept = true;
        }
        seen = m_Writer.published.load(std::memory_order_acquire);
        m_Reader.limit = ReadableLimit();
    }
    return true;
}

void ThreadedRingBuffer::SleepSide(std::atomic<int32_t>& sleeping, SemaphoreHolder* semaphore, WaitHook hook,
                                   double& waitSeconds, const std::atomic<uint32_t>& otherPosition,
                                   uint32_t positionSeen, bool isWriter)
{
    // Announce the sleep, then look once more: if the other side moved
    // meanwhile, its wake-up may have come before the announcement, so wake
    // ourselves and let the wait return at once. Whoever clears the flag
    // signals, so one signal matches one sleep.
    sleeping.fetch_add(1, std::memory_order_acq_rel);
    AtomicMemoryBarrier();
    if (otherPosition.load(std::memory_order_acquire) != positionSeen)
    {
        int32_t expected = 1;
        if (sleeping.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            semaphore->semaphore.Signal();
    }
    if (isWriter)
        WakeReader();
    else
        WakeWriter();

    if (hook != nullptr)
        hook(true);
    const uint64_t before = GetAbsoluteTimeTicks();
    semaphore->semaphore.WaitForSignal();
    const uint64_t slept = GetAbsoluteTimeTicks() - before;
    waitSeconds += static_cast<float>(static_cast<double>(TicksToNanoseconds(slept)) * 1e-9);
    if (hook != nullptr)
        hook(false);
}

void ThreadedRingBuffer::PublishBeforeWaiting()
{
    if (m_Writer.published.load(std::memory_order_relaxed) != m_Writer.base + m_Writer.offset)
        SubmitWriteData();
}

void ThreadedRingBuffer::SubmitWriteData()
{
    AtomicMemoryBarrier();
    m_Writer.published.store(m_Writer.base + m_Writer.offset, std::memory_order_release);
    AtomicMemoryBarrier();
    WakeReader();
}

void ThreadedRingBuffer::ReleaseReadData()
{
    PublishReadPosition(m_Reader.base + m_Reader.offset);
}

void ThreadedRingBuffer::ReleaseReadDataLater()
{
    const uint32_t position = m_Reader.base + m_Reader.offset;
    const uint32_t held = position - m_Reader.published.load(std::memory_order_relaxed);
    // Only a ring's writer can wait for room; a quarter of it held already
    // goes back now, so the writer never waits long for a reader that is
    // still reading.
    if (m_Mode != kModeThreaded || held >= m_Size / 4)
        PublishReadPosition(position);
    else
        m_Reader.releasable = position;
}

void ThreadedRingBuffer::PublishReadPosition(uint32_t position)
{
    m_Reader.releasable = position;
    AtomicMemoryBarrier();
    m_Reader.published.store(position, std::memory_order_release);
    AtomicMemoryBarrier();
    WakeWriter();
}

// A plain look before the swap: a swap that would fail still takes the
// line both sides read the ring's fields from away from the other side.
void ThreadedRingBuffer::WakeReader()
{
    int32_t expected = 1;
    if (m_ReaderSemaphore != nullptr && m_ReaderSleeping.load(std::memory_order_acquire) == 1 &&
        m_ReaderSleeping.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
        m_ReaderSemaphore->semaphore.Signal();
}

void ThreadedRingBuffer::WakeWriter()
{
    int32_t expected = 1;
    if (m_WriterSemaphore != nullptr && m_WriterSleeping.load(std::memory_order_acquire) == 1 &&
        m_WriterSleeping.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
        m_WriterSemaphore->semaphore.Signal();
}

uint32_t ThreadedRingBuffer::StreamingChunk(uint32_t chunkSize, uint32_t remaining) const
{
    // Only a ring limits the chunk: half of it, so both sides work at once.
    if (m_Mode == kModeThreaded)
    {
        const uint32_t most = GetMaxStreamingChunk();
        if (chunkSize == 0 || chunkSize > most)
            chunkSize = most;
    }
    else if (chunkSize == 0)
    {
        chunkSize = remaining;
    }
    return std::min(chunkSize, remaining);
}

void ThreadedRingBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (!WriteValueType<uint32_t>(size))
        return;
    const unsigned char* source = static_cast<const unsigned char*>(data);
    const uint32_t itemAlignment = std::max<uint32_t>(alignment, 4);
    uint32_t remaining = size;
    while (remaining != 0)
    {
        const uint32_t chunk = StreamingChunk(chunkSize, remaining);
        if (chunk == 0)
        {
            ReportRingError("ThreadedRingBuffer: cannot stream %u bytes through a ring of %u bytes", remaining, m_Size);
            return;
        }
        void* target = GetWriteDataPointer(RoundUp(chunk, itemAlignment), alignment > 4 ? alignment : 0);
        if (target == nullptr)
            return;
        memcpy(target, source, chunk);
        WriteValueType<uint32_t>(kStreamChunkMarker);
        SubmitWriteData();
        source += chunk;
        remaining -= chunk;
    }
    SubmitWriteData();
}

void ThreadedRingBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    // The size item; the caller already knows the size. Released at once:
    // the writer may need its room for the first chunk's marker.
    if (GetReadDataPointer(sizeof(uint32_t)) == nullptr)
        return;
    ReleaseReadData();
    unsigned char* target = static_cast<unsigned char*>(destination);
    const uint32_t itemAlignment = std::max<uint32_t>(alignment, 4);
    uint32_t remaining = size;
    while (remaining != 0)
    {
        const uint32_t chunk = StreamingChunk(chunkSize, remaining);
        if (chunk == 0)
            return;
        const void* source = GetReadDataPointer(RoundUp(chunk, itemAlignment), alignment > 4 ? alignment : 0);
        if (source == nullptr)
            return;
        if (target != nullptr)
        {
            memcpy(target, source, chunk);
            target += chunk;
        }
        GetReadDataPointer(sizeof(uint32_t)); // the chunk marker
        ReleaseReadData();
        remaining -= chunk;
    }
}
