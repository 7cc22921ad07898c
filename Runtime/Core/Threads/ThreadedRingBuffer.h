// A byte stream from exactly one writer thread to one reader thread.
//
// The writer appends variable-sized items, the reader takes them in the same
// order. Positions are published between full memory barriers only; a side
// that runs out of data or space spins, then sleeps on its semaphore, which
// the other side signals when it publishes. An item never straddles the end
// of the ring: both sides move the same items to the start, because they
// apply the same rule to the same item sizes. Items and positions are
// multiples of 4 bytes; an item may ask for a larger alignment.
//
// Mode 0 is that threaded ring. Mode 1 is a fixed buffer (an unconfigured
// object, or a read-only view over existing memory): neither side may run
// out, so a request beyond the data is refused with an error. Mode 2 is a
// growable single-threaded buffer for recording commands to replay later.
//
// The writer publishes what it wrote with SubmitWriteData, the reader what
// it consumed with ReleaseReadData. A writer that runs out of room publishes
// what it wrote before it waits, since the reader can free room only by
// consuming it: so an item's bytes must be in place before the next item is
// asked for. A reader cannot do the same for what it holds (it may still be
// using those bytes): asking for data that could only arrive in room it has
// not released is refused with an error instead of waiting for ever. What a
// reader has finished with but not yet released (ReleaseReadDataLater) is
// released before it waits, so that room never stays held by a reader that
// waits for the writer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class Semaphore;

class ThreadedRingBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeFixed = 1,
        kModeGrowable = 2,
    };

    // Called with true before a side sleeps and with false after.
    typedef void (*WaitHook)(bool waiting);
    // Called on every poll of a waiting reader; true restarts the spin count.
    typedef bool (*SpinHook)();

    static constexpr uint32_t kDefaultGrowMinimum = 8192;
    static constexpr uint32_t kDefaultSpinLimit = 10000;
    // Follows each chunk of a streamed block.
    static constexpr uint32_t kStreamChunkMarker = 1234;

    ThreadedRingBuffer();
    ThreadedRingBuffer(int mode, uint32_t size);
    ~ThreadedRingBuffer();

    ThreadedRingBuffer(const ThreadedRingBuffer&) = delete;
    ThreadedRingBuffer& operator=(const ThreadedRingBuffer&) = delete;

    void Create(int mode, uint32_t size);
    // Mode 1 over memory the caller keeps alive; all of it can be read at once.
    void CreateReadOnly(const void* data, uint32_t size);
    void Destroy();
    // Restarts a buffer whose reader has consumed everything.
    void ResetPositions();

    int GetMode() const { return m_Mode; }
    // Bytes written in mode 2, else the ring's size.
    uint32_t GetCurrentSize() const;
    void* GetBuffer() const { return m_Buffer; }
    uint32_t GetMaxStreamingChunk() const { return m_Size / 2; }

    // Writer side. The pointer is where the item's bytes go; null (after an
    // error report) when the item can never fit.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment = 0);
    template <class T>
    bool WriteValueType(const T& value)
    {
        void* target = GetWriteDataPointer(sizeof(T), alignof(T));
        if (target == nullptr)
            return false;
        memcpy(target, &value, sizeof(T));
        return true;
    }
    void SubmitWriteData();
    void WakeReader();
    // Moves a block of any size in chunks of at most half the ring.
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Reader side: where the next item's bytes are; null (after an error
    // report) when they can never arrive.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment = 0);
    template <class T>
    bool ReadValueType(T& value)
    {
        const void* source = GetReadDataPointer(sizeof(T), alignof(T));
        if (source == nullptr)
            return false;
        memcpy(&value, source, sizeof(T));
        return true;
    }
    void ReleaseReadData();
    // Everything read so far may go back to the writer, but need not yet: it
    // is published before the reader next waits for data, at its next
    // ReleaseReadData, or at once when a quarter of the ring is held. Saves
    // the barriers of a release for items the writer does not wait for.
    void ReleaseReadDataLater();
    void WakeWriter();
    // destination may be null to skip the block.
    void ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    void SetReaderWaitHook(WaitHook hook) { m_ReaderWaitHook = hook; }
    void SetWriterWaitHook(WaitHook hook) { m_WriterWaitHook = hook; }
    void SetReaderSpinHook(SpinHook hook) { m_ReaderSpinHook = hook; }
    void SetSpinLimit(uint32_t polls) { m_SpinLimit = polls; }

    // Total seconds each side slept; the owner may reset them.
    double GetReaderWaitSeconds() const { return m_ReaderWaitSeconds; }
    double GetWriterWaitSeconds() const { return m_WriterWaitSeconds; }
    void SetReaderWaitSeconds(double seconds) { m_ReaderWaitSeconds = seconds; }
    void SetWriterWaitSeconds(double seconds) { m_WriterWaitSeconds = seconds; }

    // Totals of bytes consumed and produced, as last published.
    uint32_t GetPublishedReadPosition() const { return m_Reader.published.load(std::memory_order_acquire); }
    uint32_t GetPublishedWritePosition() const { return m_Writer.published.load(std::memory_order_acquire); }
    // Offsets of the next item of each side inside the buffer.
    uint32_t GetReadOffset() const { return m_Reader.offset; }
    uint32_t GetWriteOffset() const { return m_Writer.offset; }

private:
    struct SemaphoreHolder;

    // Each side's own fields, on a cache line of its own.
    struct alignas(64) Side
    {
        std::atomic<uint32_t> published; // total bytes, written only by this side
        uint32_t offset;                 // where the next item starts
        uint32_t limit;                  // how far this side may go without waiting
        uint32_t base;                   // bytes of earlier laps
        uint32_t wrapPosition;           // total at which this side last moved to the start
        uint32_t releasable;             // reader: total it may publish when it next has to
    };

    bool HandleWriteOverflow(uint32_t& start, uint32_t& end);
    bool HandleReadOverflow(uint32_t& start, uint32_t& end);
    bool Grow(uint32_t start, uint32_t end);
    uint32_t StreamingChunk(uint32_t chunkSize, uint32_t remaining) const;
    void WrapIfNeeded(Side& side, uint32_t& start, uint32_t& end);
    uint32_t WritableLimit() const;
    uint32_t ReadableLimit() const;
    uint32_t ReleasedByReader(const Side& wrapper) const;
    void PublishBeforeWaiting();
    void PublishReadPosition(uint32_t position);
    void SleepSide(std::atomic<int32_t>& sleeping, SemaphoreHolder* semaphore, WaitHook hook, double& waitSeconds,
                   const std::atomic<uint32_t>& otherPosition, uint32_t positionSeen, bool isWriter);
    void SetDefaults();

    int32_t m_Mode;
    unsigned char* m_Buffer;
    uint32_t m_Size;
    uint32_t m_GrowMinimum;
    uint32_t m_SpinLimit;
    SemaphoreHolder* m_WriterSemaphore;
    SemaphoreHolder* m_ReaderSemaphore;
    std::atomic<int32_t> m_WriterSleeping;
    std::atomic<int32_t> m_ReaderSleeping;
    double m_ReaderWaitSeconds;
    double m_WriterWaitSeconds;
    Side m_Reader;
    Side m_Writer;
    WaitHook m_ReaderWaitHook;
    WaitHook m_WriterWaitHook;
    SpinHook m_ReaderSpinHook;
    bool m_OwnsBuffer;
};
