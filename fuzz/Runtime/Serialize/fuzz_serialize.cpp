// Feeds arbitrary bytes to the readers of serialized data: the stream read
// and the byte-swapped stream read of a class with a field of every kind,
// the stored type-tree reader in both encodings, and the safe read through
// the class's own tree or through whatever tree the bytes describe. As the
// loaders do, every reader is bound to a range that starts at an offset
// inside a larger buffer (the object's place in its file). Bad data must
// come out as reported errors, never as a crash, a read outside the range,
// a huge allocation or work out of proportion to the input (run-fuzzers
// gives each input a time and a memory limit).
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
const TypeTree& OwnTree()
{
    static const TypeTree tree = []
    {
        EveryKindObject object;
        TypeTree generated;
        BuildTypeTree(object, generated);
        return generated;
    }();
    return tree;
}

// A reader never moves past its range, but for the padding of a last Align.
void CheckConsumed(size_t end, size_t rangeEnd)
{
    if (end > rangeEnd + 3)
        abort();
}

// The readers bound to [start, buffer end) of buffer, as a loader binds one
// to an object inside its file.
template <class Reader, class T>
size_t ReadAt(T& object, const dynamic_array<uint8_t>& buffer, size_t start)
{
    MemoryCacheReader source(buffer);
    Reader reader(0, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, start, buffer.size() - start);
    reader.Transfer(object, "Base");
    return reader.GetCachedReader().End();
}

template <class T>
size_t SafeReadAt(T& object, const TypeTree& stored, const dynamic_array<uint8_t>& buffer, size_t start, uint32_t flags)
{
    MemoryCacheReader source(buffer);
    SafeReadTransfer reader;
    reader.SetupRead(stored.Root(), start, buffer.size() - start, flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, start, buffer.size() - start);
    reader.TransferWithTypeString(object, KOVEX_COMMON_STRING("Base"), T::GetTypeString());
    return reader.GetCachedReader().End();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::SilenceConsole();
    RegisterSafeReadConversions();
    OwnTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Mode and byte order, the stored-tree version, then a 16-bit offset at
    // which the object starts inside the rest.
    if (size < 4)
        return 0;
    const uint8_t mode = data[0] & 3;
    const bool swap = (data[0] & 4) != 0;
    const uint32_t flags = swap ? kTransferSwapEndian : 0u;
    const size_t requested = size_t(data[2]) | size_t(data[3]) << 8;
    const uint8_t* payload = data + 4;
    const size_t payloadSize = size - 4;
    dynamic_array<uint8_t> buffer;
    buffer.assign(payload, payload + payloadSize);
    const size_t start = payloadSize == 0 ? 0 : requested % (payloadSize + 1);

    switch (mode)
    {
    case 0:
    {
        EveryKindObject object;
        const size_t end = swap ? ReadAt<StreamReadSwappedTransfer>(object, buffer, start)
                                : ReadAt<StreamReadTransfer>(object, buffer, start);
        CheckConsumed(end, buffer.size());
        break;
    }
    case 1:
    {
        EveryKindObject object;
        CheckConsumed(SafeReadAt(object, OwnTree(), buffer, start, flags), buffer.size());
        break;
    }
    default:
    {
        // A stored tree, then the object data it describes, starting at
        // the offset from the tree's end.
        static const int kVersions[] = {2, 3, 9, 10, 15, 17};
        const int version = kVersions[data[1] % 6];
        TypeTree stored;
        const uint8_t* cursor = payload;
        const uint8_t* end = payload + payloadSize;
        if (!ReadTypeTree(stored, cursor, end, version, swap))
            break;
        if (cursor < payload || cursor > end)
            abort();
        // The names and navigation of every node stay inside the tree.
        for (size_t i = 0; i < stored.GetNodeCount(); ++i)
        {
            const TypeTreeIterator node(&stored, i);
            if (node.Name() == nullptr || node.Type() == nullptr)
                abort();
            node.Children();
            node.Next();
            node.Parent();
        }
        TypeTree::IsEqual(stored.Root(), OwnTree().Root());
        const size_t treeEnd = static_cast<size_t>(cursor - payload);
        const size_t objectStart = treeEnd + requested % (payloadSize - treeEnd + 1);
        EveryKindObject object;
        CheckConsumed(SafeReadAt(object, stored, buffer, objectStart, flags), buffer.size());
        break;
    }
    }
    return 0;
}
