/*
 * Turns an object's written bytes into the other byte order in place, by walking its type tree in
 * step with the data. Each node starts where the one before it ended.
 */
#include "tests/Runtime/Player/PlayerTestSupport.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/TransferFlags.h"

namespace
{
size_t SwapStoredNode(const TypeTreeIterator& node, dynamic_array<uint8_t>& bytes, size_t position)
{
    const TypeTreeNode& record = node.GetNode();
    if (record.isArray)
    {
        int32_t count = 0;
        // Read before the bytes are reversed, since the loop needs the count in the machine's own
        // order.
        std::memcpy(&count, bytes.data() + position, 4);
        std::reverse(bytes.data() + position, bytes.data() + position + 4);
        position += 4;
        const TypeTreeIterator element = node.Children().Next();
        for (int32_t i = 0; i < count; ++i)
            position = SwapStoredNode(element, bytes, position);
    }
    else if (node.Children().IsNull())
    {
        std::reverse(bytes.data() + position, bytes.data() + position + record.byteSize);
        position += record.byteSize;
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            position = SwapStoredNode(child, bytes, position);
    }
    // Padding is skipped, not swapped: position 5 moves on to 8.
    if (record.metaFlags & kMetaAlignAfter)
        position = (position + 3) & ~size_t(3);
    return position;
}
}

dynamic_array<uint8_t> WriteObjectSwapped(Object& object)
{
    dynamic_array<uint8_t> bytes = WriteObject(object);
    TypeTree tree;
    GenerateObjectTypeTree(object, tree);
    // Ending anywhere but at the last byte means that tree and data disagree.
    EXPECT_EQ(SwapStoredNode(tree.Root(), bytes, 0), bytes.size());
    return bytes;
}
