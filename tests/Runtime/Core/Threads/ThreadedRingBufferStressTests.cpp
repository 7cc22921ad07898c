// Random traffic through small rings, writer and reader on their own threads:
// items of random sizes up to the whole ring with random alignments, and
// streamed blocks that start wherever the previous item ended. The writer
// submits only now and then (running out of room publishes for it); the
// reader releases every item. Both sides replay the same random sequence, so
// the reader knows what must arrive and checks it.
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"

#include "tests/Runtime/Core/Threads/HangWatchdog.h"
#include "tests/Runtime/Core/Threads/StressOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
struct Operation
{
    bool stream;
    bool skip;   // a stream the reader passes over without a destination
    bool submit; // the writer publishes after this operation
    uint32_t size;
    uint32_t alignment;
    uint32_t chunk;
    uint32_t sequence;
};

// The same seed gives both sides the same operations.
class OperationSource
{
public:
    OperationSource(uint32_t seed, uint32_t ringSize) : m_Random(seed), m_RingSize(ringSize) {}

    Operation Next()
    {
        Operation op = {};
        op.sequence = m_Sequence++;
        op.submit = Pick(2) == 0;
        const uint32_t kind = Pick(100);
        if (kind < 10)
        {
            op.stream = true;
            op.skip = Pick(4) == 0;
            op.size = Pick(3 * m_RingSize + 1);
            op.alignment = Pick(2) == 0 ? 4 : 16;
            op.chunk = 1 + Pick(m_RingSize / 2);
            return op;
        }
        static const uint32_t kAlignments[] = {0, 4, 8, 16, 64};
        op.alignment = kAlignments[Pick(5)];
        if (kind < 55)
            op.size = 1 + Pick(64);
        else if (kind < 90)
            op.size = 1 + Pick(m_RingSize / 2);
        else
            op.size = 1 + Pick(m_RingSize);
        return op;
    }

private:
    uint32_t Pick(uint32_t count) { return static_cast<uint32_t>(m_Random() % count); }

    std::mt19937 m_Random;
    uint32_t m_RingSize;
    uint32_t m_Sequence = 0;
};

// Item contents: the sequence number at both ends, a byte of it between.
void FillItem(unsigned char* bytes, uint32_t size, uint32_t sequence)
{
    memset(bytes, static_cast<int>(sequence & 0xFF), size);
    if (size >= 8)
    {
        memcpy(bytes, &sequence, 4);
        memcpy(bytes + size - 4, &sequence, 4);
    }
}

bool ItemIsIntact(const unsigned char* bytes, uint32_t size, uint32_t sequence, std::vector<unsigned char>& expected)
{
    expected.resize(size);
    FillItem(expected.data(), size, sequence);
    return memcmp(bytes, expected.data(), size) == 0;
}

// Streamed blocks are slices of one pattern, starting at a place set by
// the sequence number.
const std::vector<unsigned char>& StreamPattern()
{
    static const std::vector<unsigned char> pattern = []
    {
        std::vector<unsigned char> bytes(8192);
        std::mt19937 random(7);
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(random());
        return bytes;
    }();
    return pattern;
}

const unsigned char* StreamSource(const Operation& op)
{
    return StreamPattern().data() + (op.sequence * 61u) % 1024u;
}

void RunWriter(ThreadedRingBuffer& ring, uint32_t seed, uint32_t ringSize, uint64_t operations)
{
    OperationSource source(seed, ringSize);
    for (uint64_t i = 0; i < operations; ++i)
    {
        const Operation op = source.Next();
        if (op.stream)
        {
            ring.WriteStreamingData(StreamSource(op), op.size, op.alignment, op.chunk);
        }
        else if (void* target = ring.GetWriteDataPointer(op.size, op.alignment))
        {
            FillItem(static_cast<unsigned char*>(target), op.size, op.sequence);
        }
        if (op.submit)
            ring.SubmitWriteData();
    }
    ring.SubmitWriteData();
}

// Answers the number of operations that did not arrive intact.
uint64_t RunReader(ThreadedRingBuffer& ring, uint32_t seed, uint32_t ringSize, uint64_t operations)
{
    OperationSource source(seed, ringSize);
    std::vector<unsigned char> expected;
    std::vector<unsigned char> received;
    uint64_t wrong = 0;
    for (uint64_t i = 0; i < operations; ++i)
    {
        const Operation op = source.Next();
        if (op.stream)
        {
            received.assign(op.size, 0);
            ring.ReadStreamingData(op.skip ? nullptr : received.data(), op.size, op.alignment, op.chunk);
            if (!op.skip && op.size != 0 && memcmp(received.data(), StreamSource(op), op.size) != 0)
                ++wrong;
            continue;
        }
        const void* item = ring.GetReadDataPointer(op.size, op.alignment);
        if (item == nullptr || !ItemIsIntact(static_cast<const unsigned char*>(item), op.size, op.sequence, expected))
            ++wrong;
        if (item != nullptr && op.alignment > 4 && reinterpret_cast<uintptr_t>(item) % op.alignment != 0)
            ++wrong;
        ring.ReleaseReadData();
    }
    return wrong;
}
}

TEST(ThreadedRingBufferStress, RandomItemsAndStreamsArriveIntact)
{
    const uint64_t operations = StressOperations(30000);
    const uint32_t seed = StressSeed();
    const uint32_t ringSizes[] = {600, 1000, 1024};
    const uint64_t perRing = std::max<uint64_t>(1, operations / 3);
    HangWatchdog watchdog("the ring buffer stress", 120.0 + static_cast<double>(operations) * 2e-3);
    for (uint32_t ringSize : ringSizes)
    {
        ThreadedRingBuffer ring(ThreadedRingBuffer::kModeThreaded, ringSize);
        // Few polls before sleeping, so that the sleeping paths run often.
        ring.SetSpinLimit(32);
        std::thread writer([&] { RunWriter(ring, seed + ringSize, ringSize, perRing); });
        const uint64_t wrong = RunReader(ring, seed + ringSize, ringSize, perRing);
        writer.join();
        EXPECT_EQ(0u, wrong) << "ring " << ringSize << ", seed " << seed << ", " << perRing << " operations";
        EXPECT_EQ(ring.GetPublishedWritePosition(), ring.GetPublishedReadPosition()) << "ring " << ringSize;
    }
}
