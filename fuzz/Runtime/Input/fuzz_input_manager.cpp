// Feeds arbitrary bytes to the readers of the stored input manager: the
// stream read in either byte order, the safe read through the manager's own
// tree, and the safe read through whatever stored tree the bytes describe.
// Every reader is bound to a range that starts at an offset inside a larger
// buffer, as the loaders bind one to an object inside its file. The count of
// axes and the lengths of their names come from the data: they must end as
// reported errors, never as a crash or a huge allocation.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
int Silence(int, const char*, va_list)
{
    return 0;
}

std::unique_ptr<InputManager> NewFuzzManager() { return std::make_unique<InputManager>(MemLabel::BaseObject); }

const TypeTree& OwnTree()
{
    static const TypeTree tree = [] {
        std::unique_ptr<InputManager> manager = NewFuzzManager();
        TypeTree generated;
        TypeTreeTransfer transfer(generated, 0);
        manager->VirtualRedirectTransfer(transfer);
        return generated;
    }();
    return tree;
}

void CheckConsumed(size_t end, size_t rangeEnd)
{
    if (end > rangeEnd + 3)
        abort();
}

template <class Reader>
void StreamReadAt(const dynamic_array<uint8_t>& buffer, size_t start, uint32_t flags)
{
    std::unique_ptr<InputManager> manager = NewFuzzManager();
    MemoryCacheReader source(buffer);
    Reader reader(flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, start, buffer.size() - start);
    manager->VirtualRedirectTransfer(reader);
    CheckConsumed(reader.GetCachedReader().End(), buffer.size());
}

void SafeReadAt(const TypeTree& stored, const dynamic_array<uint8_t>& buffer, size_t start, uint32_t flags)
{
    std::unique_ptr<InputManager> manager = NewFuzzManager();
    MemoryCacheReader source(buffer);
    SafeReadTransfer reader;
    reader.SetupRead(stored.Root(), start, buffer.size() - start, flags, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, start, buffer.size() - start);
    manager->VirtualRedirectTransfer(reader);
    CheckConsumed(reader.GetCachedReader().End(), buffer.size());
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(Silence);
    RegisterSafeReadConversions();
    InputManager::InitializeClass();
    OwnTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Mode and byte order, the stored-tree version, then a 16-bit offset at
    // which the manager starts inside the rest.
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
            const uint32_t flags = 0u;
            if (swap)
                StreamReadAt<StreamReadSwappedTransfer>(buffer, start, flags);
            else
                StreamReadAt<StreamReadTransfer>(buffer, start, flags);
            break;
        }
        case 1:
            SafeReadAt(OwnTree(), buffer, start, order);
            break;
        default:
        {
            // A stored tree, then the manager data it describes.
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
            SafeReadAt(stored, rest, offset, order);
            break;
        }
    }
    return 0;
}
