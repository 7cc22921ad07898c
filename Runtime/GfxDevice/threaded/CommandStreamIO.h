// The units the threaded device's commands are made of, written and read the
// same way on both ends: a word (4 bytes), a cell (8 bytes, started at a
// multiple of 8), a record (copied whole, its length rounded up to 4, started
// at 8 when it holds 8-byte values), a name (length word, characters, zero)
// and a data block (a pointer, streamed pieces, or inline bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"

namespace gfxstream
{
constexpr uint32_t kStreamPieceSize = 4096;

inline uint32_t RoundUp4(size_t n)
{
    return static_cast<uint32_t>((n + 3) & ~static_cast<size_t>(3));
}

template <class T>
inline void PutWord(ThreadedRingBuffer& stream, const T& value)
{
    static_assert(sizeof(T) <= 4, "a word holds 32 bits at most");
    uint32_t word = 0;
    memcpy(&word, &value, sizeof(T));
    if (void* target = stream.GetWriteDataPointer(4, 4))
        memcpy(target, &word, 4);
}

template <class T>
inline void PutCell(ThreadedRingBuffer& stream, const T& value)
{
    static_assert(sizeof(T) <= 8, "a cell holds 64 bits at most");
    uint64_t cell = 0;
    memcpy(&cell, &value, sizeof(T));
    if (void* target = stream.GetWriteDataPointer(8, 8))
        memcpy(target, &cell, 8);
}

inline void PutRecord(ThreadedRingBuffer& stream, const void* data, size_t size, bool align8)
{
    if (size == 0)
        return;
    void* target = stream.GetWriteDataPointer(RoundUp4(size), align8 ? 8 : 4);
    if (target != nullptr)
        memcpy(target, data, size);
}

template <class T>
inline void PutRecordOf(ThreadedRingBuffer& stream, const T& record, bool align8)
{
    PutRecord(stream, &record, sizeof(T), align8);
}

inline void PutName(ThreadedRingBuffer& stream, const char* name)
{
    const char* text = name != nullptr ? name : "";
    const uint32_t length = static_cast<uint32_t>(strlen(text)) + 1;
    PutWord(stream, length);
    PutRecord(stream, text, length, false);
}

// The rule both ends apply to a block of data travelling with a command.
inline bool BlockIsStreamed(const ThreadedRingBuffer& stream, size_t size, bool byReference, bool recording)
{
    return !byReference && !recording && size > stream.GetMaxStreamingChunk();
}

inline void PutDataBlock(ThreadedRingBuffer& stream, const void* data, size_t size, bool byReference, bool recording)
{
    if (byReference)
    {
        PutCell(stream, data);
        return;
    }
    if (BlockIsStreamed(stream, size, byReference, recording))
    {
        stream.WriteStreamingData(data, static_cast<uint32_t>(size), 4, kStreamPieceSize);
        return;
    }
    stream.SubmitWriteData();
    if (size != 0)
    {
        void* target = stream.GetWriteDataPointer(RoundUp4(size), 4);
        if (target != nullptr)
            memcpy(target, data, size);
    }
    stream.SubmitWriteData();
}

template <class T>
inline T GetWord(ThreadedRingBuffer& stream)
{
    static_assert(sizeof(T) <= 4, "a word holds 32 bits at most");
    T value{};
    if (const void* source = stream.GetReadDataPointer(4, 4))
        memcpy(&value, source, sizeof(T));
    return value;
}

template <class T>
inline T GetCell(ThreadedRingBuffer& stream)
{
    static_assert(sizeof(T) <= 8, "a cell holds 64 bits at most");
    T value{};
    if (const void* source = stream.GetReadDataPointer(8, 8))
        memcpy(&value, source, sizeof(T));
    return value;
}

// Where the record lies in the stream; valid until the reader releases.
inline const void* GetRecord(ThreadedRingBuffer& stream, size_t size, bool align8)
{
    if (size == 0)
        return nullptr;
    return stream.GetReadDataPointer(RoundUp4(size), align8 ? 8 : 4);
}

template <class T>
inline T GetRecordOf(ThreadedRingBuffer& stream, bool align8)
{
    T value{};
    if (const void* source = GetRecord(stream, sizeof(T), align8))
        memcpy(static_cast<void*>(&value), source, sizeof(T));
    return value;
}

// The characters of a name where they lie in the stream, always ended by a
// zero even when the writer's bytes were not.
inline const char* GetName(ThreadedRingBuffer& stream, dynamic_array<char>& scratch)
{
    const uint32_t length = GetWord<uint32_t>(stream);
    const char* source = static_cast<const char*>(GetRecord(stream, length, false));
    scratch.resize_uninitialized(length + 1);
    if (source != nullptr && length != 0)
        memcpy(scratch.data(), source, length);
    scratch[length] = '\0';
    return scratch.data();
}

// The block's bytes: the caller's memory, the scratch buffer for streamed
// pieces, or inline in the stream.
inline const void* GetDataBlock(ThreadedRingBuffer& stream, size_t size, bool byReference, bool nested,
                                dynamic_array<uint8_t>& scratch)
{
    if (byReference)
    {
        const void* pointer = GetCell<const void*>(stream);
        stream.ReleaseReadData();
        return pointer;
    }
    if (BlockIsStreamed(stream, size, byReference, nested))
    {
        scratch.resize_uninitialized(size);
        stream.ReadStreamingData(scratch.data(), static_cast<uint32_t>(size), 4, kStreamPieceSize);
        return scratch.data();
    }
    stream.ReleaseReadData();
    if (size == 0)
        return nullptr;
    return stream.GetReadDataPointer(RoundUp4(size), 4);
}

// A command: its id word, then its record (CommandRecords.h) copied whole,
// started at 8 when it holds 8-byte values; a record without fields is its
// id alone. The one form both ends use.
template <class Command>
inline void PutCommand(ThreadedRingBuffer& stream, const Command& command)
{
    static_assert(std::is_trivially_copyable_v<Command>, "a command record is copied as bytes");
    PutWord(stream, uint32_t(Command::kId));
    if constexpr (!std::is_empty_v<Command>)
        PutRecord(stream, &command, sizeof(Command), alignof(Command) >= 8);
}

// The record of a command whose id the reader has taken.
template <class Command>
inline Command GetCommand(ThreadedRingBuffer& stream)
{
    if constexpr (std::is_empty_v<Command>)
        return Command{};
    else
        return GetRecordOf<Command>(stream, alignof(Command) >= 8);
}
}
