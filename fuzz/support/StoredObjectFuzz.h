// The shared body of the fuzz targets that feed arbitrary bytes to the
// readers of one stored object type: the stream read in either byte order,
// the safe read through the type's own tree, and the safe read through
// whatever stored tree the bytes describe. Every reader is bound to a range
// that starts at an offset inside a larger buffer, as the loaders bind one
// to an object inside its file.
//
// Input: byte 0 holds the mode (bits 0-1) and the byte order (bit 2),
// byte 1 picks the stored-tree version, bytes 2-3 a 16-bit offset at which
// the object starts inside the rest.
#pragma once

#include "fuzz/support/QuietConsole.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace stored_object_fuzz
{
using fuzz_support::Silence;

template <class T>
std::unique_ptr<T> NewObject()
{
    return std::make_unique<T>(MemLabel::BaseObject);
}

template <class T>
const TypeTree& OwnTree()
{
    static const TypeTree tree = []
    {
        std::unique_ptr<T> object = NewObject<T>();
        TypeTree generated;
        TypeTreeTransfer transfer(generated, 0);
        object->VirtualRedirectTransfer(transfer);
        return generated;
    }();
    return tree;
}

// A reader may look at most one aligned word past its range.
inline void CheckConsumed(size_t end, size_t rangeEnd)
{
    if (end > rangeEnd + 3)
        abort();
}

template <class T, class Reader>
void StreamReadAt(const dynamic_array<uint8_t>& buffer, size_t start, uint32_t flags)
{
    std::unique_ptr<T> object = NewObject<T>();
    MemoryCacheReader source(buffer);
    Reader reader(flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, start, buffer.size() - start);
    object->VirtualRedirectTransfer(reader);
    CheckConsumed(reader.GetCachedReader().End(), buffer.size());
}

template <class T>
void SafeReadAt(const TypeTree& stored, const dynamic_array<uint8_t>& buffer, size_t start, uint32_t flags)
{
    std::unique_ptr<T> object = NewObject<T>();
    MemoryCacheReader source(buffer);
    SafeReadTransfer reader;
    reader.SetupRead(stored.Root(), start, buffer.size() - start, flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, start, buffer.size() - start);
    object->VirtualRedirectTransfer(reader);
    CheckConsumed(reader.GetCachedReader().End(), buffer.size());
}

// Silences the console and builds the type's own tree once.
template <class T>
void Initialize()
{
    SetConsoleHook(Silence);
    RegisterSafeReadConversions();
    T::InitializeClass();
    OwnTree<T>();
}

// Mode 0: stream read; mode 3: stream read with `mode3Flags`; mode 1: safe
// read through the own tree; mode 2: a stored tree, then the data it describes.
template <class T>
int FeedOneInput(const uint8_t* data, size_t size, uint32_t mode3Flags)
{
    if (size < 4)
        return 0;
    const uint8_t mode = data[0] & 3;
    const bool swap = (data[0] & 4) != 0;
    const uint32_t order = swap ? uint32_t(kTransferSwapEndian) : 0u;
    const size_t requested = size_t(data[2]) | size_t(data[3]) << 8;
    const uint8_t* payload = data + 4;
    const size_t payloadSize = size - 4;
    dynamic_array<uint8_t> buffer;
    buffer.assign(payload, payload + payloadSize);
    const size_t start = payloadSize == 0 ? 0 : requested % (payloadSize + 1);

    switch (mode)
    {
    case 0:
    case 3:
    {
        const uint32_t flags = mode == 3 ? mode3Flags : 0u;
        if (swap)
            StreamReadAt<T, StreamReadSwappedTransfer>(buffer, start, flags);
        else
            StreamReadAt<T, StreamReadTransfer>(buffer, start, flags);
        break;
    }
    case 1:
        SafeReadAt<T>(OwnTree<T>(), buffer, start, order);
        break;
    default:
    {
        static const int kVersions[] = {9, 10, 15, 17};
        const int version = kVersions[data[1] % 4];
        TypeTree stored;
        const uint8_t* cursor = payload;
        const uint8_t* end = payload + payloadSize;
        if (!ReadTypeTree(stored, cursor, end, version, swap))
            break;
        if (cursor < payload || cursor > end)
            abort();
        dynamic_array<uint8_t> rest;
        rest.assign(cursor, end);
        const size_t offset = rest.empty() ? 0 : requested % (rest.size() + 1);
        SafeReadAt<T>(stored, rest, offset, order);
        break;
    }
    }
    return 0;
}
} // namespace stored_object_fuzz
