// Feeds arbitrary bytes to the readers of serialized data: the stream read
// and the byte-swapped stream read of a class with a field of every kind,
// the stored type-tree reader in both encodings, and the safe read through
// the class's own tree or through whatever tree the bytes describe. Bad data
// must come out as reported errors, never as a crash, a read outside the
// data or a huge allocation.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
int Silence(int, const char*, va_list)
{
    return 0;
}

const TypeTree& OwnTree()
{
    static const TypeTree tree = [] {
        EveryKindObject object;
        TypeTree generated;
        BuildTypeTree(object, generated);
        return generated;
    }();
    return tree;
}

dynamic_array<uint8_t> Bytes(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes;
    bytes.assign(data, data + size);
    return bytes;
}

// A reader never moves past its range, but for the padding of a last Align.
void CheckConsumed(size_t end, size_t size)
{
    if (end > size + 3)
        abort();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(Silence);
    RegisterSafeReadConversions();
    OwnTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t mode = data[0] & 3;
    const bool swap = (data[0] & 4) != 0;
    const uint8_t* payload = data + 2;
    const size_t payloadSize = size - 2;

    switch (mode)
    {
        case 0:
        {
            EveryKindObject object;
            const dynamic_array<uint8_t> bytes = Bytes(payload, payloadSize);
            CheckConsumed(swap ? ReadStreamSwapped(object, bytes) : ReadStream(object, bytes), bytes.size());
            break;
        }
        case 1:
        {
            EveryKindObject object;
            const dynamic_array<uint8_t> bytes = Bytes(payload, payloadSize);
            CheckConsumed(SafeRead(object, OwnTree(), bytes, swap ? kTransferSwapEndian : 0u), bytes.size());
            break;
        }
        default:
        {
            // A stored tree, then the object data it describes.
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
            EveryKindObject object;
            const dynamic_array<uint8_t> bytes = Bytes(cursor, static_cast<size_t>(end - cursor));
            CheckConsumed(SafeRead(object, stored, bytes, swap ? kTransferSwapEndian : 0u), bytes.size());
            break;
        }
    }
    return 0;
}
