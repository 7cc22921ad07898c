// Reads many objects of a class of fixed stream layout from the same bytes
// twice, as one block each (the class itself) and field by field (its twin),
// and expects the same objects, the same errors and the same end position,
// whatever the bytes, the source's blocks and where the stream is cut.
//
// A class's twin is a template over "read as one block": a test class gives
// both forms itself; an engine class is paired with FieldByField<T>.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "tests/support/Log/LogCapture.h"

namespace fixed_layout_test
{
// T read and written by its own fields: the stream reads take it field by
// field, as they take any class that declares no fixed layout.
template <class T>
struct FieldByField
{
    T value;

    static const char* GetTypeString() { return SerializeTraits<T>::GetTypeString(); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SerializeTraits<T>::Transfer(value, transfer);
    }
};

// An engine class and its field-by-field twin, as the comparison takes them.
template <class T>
struct EngineTwin
{
    template <bool kFixed>
    using Type = std::conditional_t<kFixed, T, FieldByField<T>>;
};

constexpr int kObjectCount = 5;

// Any bytes: a stored bool may be any byte, a float any pattern.
dynamic_array<uint8_t> Noise(size_t size, uint32_t seed)
{
    dynamic_array<uint8_t> bytes;
    for (size_t i = 0; i < size; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        bytes.push_back(static_cast<uint8_t>(seed >> 24));
    }
    return bytes;
}

struct Outcome
{
    // The objects written back: equal bytes, equal objects (NaNs included;
    // a bool read as anything but 0 or 1 shows).
    std::vector<uint8_t> objects;
    size_t end = 0;
    bool error = false;
    std::vector<std::string> messages;
};

template <class Reader, class T>
Outcome Read(CacheReaderBase& source, size_t start, size_t size)
{
    Outcome outcome;
    std::vector<T> objects(kObjectCount);
    {
        LogCapture log;
        Reader reader;
        reader.GetCachedReader().InitRead(source, start, size);
        for (T& object : objects)
            reader.Transfer(object, "Base");
        // End checks where the last Align left the cursor.
        outcome.end = reader.GetCachedReader().End();
        outcome.error = reader.GetCachedReader().HasError();
        outcome.messages = log.Messages();
    }
    dynamic_array<uint8_t> written;
    MemoryCacheWriter sink(written);
    StreamWriteTransfer writer;
    writer.GetCachedWriter().InitWrite(sink);
    for (T& object : objects)
        writer.Transfer(object, "Base");
    writer.GetCachedWriter().CompleteWriting();
    outcome.objects.assign(written.begin(), written.end());
    return outcome;
}

// The bytes as one array (256-byte blocks) and as lists of smaller blocks
// (multiples of 4, as every source has: Align counts from the block start).
template <class Reader, class T>
Outcome ReadFrom(const dynamic_array<uint8_t>& bytes, size_t blockSize, size_t start, size_t size)
{
    if (blockSize == 0)
    {
        MemoryCacheReader source(bytes);
        return Read<Reader, T>(source, start, size);
    }
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size(); at += blockSize)
        blocks.push_back(const_cast<uint8_t*>(bytes.data()) + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), blockSize);
    return Read<Reader, T>(source, start, size);
}

// The bytes that kObjectCount objects of T take from start, measured by the
// field-by-field read.
template <class T>
size_t StreamLength(const dynamic_array<uint8_t>& bytes, size_t start)
{
    MemoryCacheReader source(bytes);
    return Read<StreamReadTransfer, T>(source, start, bytes.size() - start).end - start;
}

template <template <bool> class Type, class Reader>
void ExpectSameAsFieldByField(const char* name)
{
    for (uint32_t seed : {1u, 2u})
        for (size_t start : {size_t(0), size_t(1), size_t(4)})
        {
            const dynamic_array<uint8_t> bytes = Noise(400, seed);
            const size_t length = StreamLength<Type<false>>(bytes, start);
            ASSERT_LE(start + length, bytes.size());
            // Every cut from inside the first object (a stream that ends
            // early) to the whole stream, by the range and by the source.
            for (size_t size = length > 60 ? length - 60 : 0; size <= length; ++size)
                for (bool shortSource : {false, true})
                {
                    dynamic_array<uint8_t> data = bytes;
                    if (shortSource)
                        data.resize_uninitialized(start + size);
                    const size_t rangeSize = shortSource ? length : size;
                    for (size_t blockSize : {size_t(0), size_t(4), size_t(12), size_t(16), size_t(64)})
                    {
                        const Outcome byBlock = ReadFrom<Reader, Type<true>>(data, blockSize, start, rangeSize);
                        const Outcome byField = ReadFrom<Reader, Type<false>>(data, blockSize, start, rangeSize);
                        const std::string where = std::string(name) + " seed " + std::to_string(seed) + " start " +
                                                  std::to_string(start) + " size " + std::to_string(size) +
                                                  (shortSource ? " (short source)" : " (range)") + " blocks " +
                                                  std::to_string(blockSize);
                        EXPECT_EQ(byBlock.objects, byField.objects) << where;
                        EXPECT_EQ(byBlock.end, byField.end) << where;
                        EXPECT_EQ(byBlock.error, byField.error) << where;
                        EXPECT_EQ(byBlock.messages, byField.messages) << where;
                        EXPECT_EQ(byField.error, size < length) << where;
                    }
                }
        }
}
} // namespace fixed_layout_test
