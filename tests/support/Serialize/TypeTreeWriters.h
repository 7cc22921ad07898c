// Writers of stored type trees in both encodings, for test data: the blob
// form (node count, string size, the 24-byte nodes, the string buffer) and
// the old recursive form (type, name, integers, children), either in this
// device's byte order or swapped.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TypeTree.h"

// Four raw bytes of value, reversed first when swap is set: on a little-endian device 1 becomes 01
// 00 00 00, and 00 00 00 01 when swapped.
inline void AppendUInt32(std::vector<uint8_t>& out, uint32_t value, bool swap)
{
    if (swap)
        value = SwapEndianBytes(value);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Two nodes and a 10-byte string buffer come to 8 + 2 * 24 + 10 = 66 bytes.
inline std::vector<uint8_t> WriteBlobTypeTree(const TypeTree& tree, bool swap = false)
{
    std::vector<uint8_t> out;
    AppendUInt32(out, static_cast<uint32_t>(tree.GetNodeCount()), swap);
    AppendUInt32(out, static_cast<uint32_t>(tree.GetStringBuffer().size()), swap);
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        // A copy, so that swapping leaves the tree itself untouched. depth and isArray are not
        // swapped, nor is the string buffer, which is characters.
        TypeTreeNode node = tree.GetNode(i);
        if (swap)
        {
            SwapEndianBytesInPlace(node.version);
            SwapEndianBytesInPlace(node.typeStrOffset);
            SwapEndianBytesInPlace(node.nameStrOffset);
            SwapEndianBytesInPlace(node.byteSize);
            SwapEndianBytesInPlace(node.index);
            SwapEndianBytesInPlace(node.metaFlags);
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&node);
        out.insert(out.end(), bytes, bytes + sizeof(node));
    }
    const dynamic_array<char>& strings = tree.GetStringBuffer();
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

// Writes one node and then its children depth first, so the nesting is carried by the child counts
// alone. The number of 32-bit words depends on version: four for 3, seven for 2, six otherwise. A
// childless node "int" "m_X" in version 3 takes 4 + 4 + 16 = 24 bytes.
inline void WriteOldTypeTreeNode(const TypeTreeIterator& node, int version, bool swap, std::vector<uint8_t>& out)
{
    const char* type = node.Type();
    const char* name = node.Name();
    out.insert(out.end(), type, type + std::strlen(type) + 1);
    out.insert(out.end(), name, name + std::strlen(name) + 1);
    const TypeTreeNode& stored = node.GetNode();
    // The count precedes the children in the output, so they are walked once to count and again to
    // write.
    uint32_t childCount = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++childCount;
    // A byteSize of -1 goes out as 0xFFFFFFFF in either byte order.
    AppendUInt32(out, static_cast<uint32_t>(stored.byteSize), swap);
    if (version == 3)
    {
        // Version 3 leaves out index and metaFlags.
        AppendUInt32(out, stored.isArray, swap);
        AppendUInt32(out, static_cast<uint32_t>(stored.version), swap);
    }
    else
    {
        // Version 2 alone has an extra word here, written as 0.
        if (version == 2)
            AppendUInt32(out, 0, swap);
        AppendUInt32(out, static_cast<uint32_t>(stored.index), swap);
        AppendUInt32(out, stored.isArray, swap);
        AppendUInt32(out, static_cast<uint32_t>(stored.version), swap);
        AppendUInt32(out, stored.metaFlags, swap);
    }
    AppendUInt32(out, childCount, swap);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        WriteOldTypeTreeNode(child, version, swap, out);
}

inline std::vector<uint8_t> WriteOldTypeTree(const TypeTree& tree, int version, bool swap = false)
{
    std::vector<uint8_t> out;
    WriteOldTypeTreeNode(tree.Root(), version, swap, out);
    return out;
}
