// Stored trees and data shaped to make a careless reader slow or greedy, for
// the tests and benchmarks of the readers of outside data:
//   - a list whose element holds one byte and many nodes that take none, so
//     that walking an element's stored subtree costs the tree's size while
//     the element's data is one byte;
//   - an old-form tree whose every node has a name of its own, which makes
//     interning by scanning the string buffer quadratic.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/support/Serialize/TypeTreeWriters.h"

// What the class reads of the wide element: its byte, and a field the
// stored element does not have (found by name among all the others).
struct WideItem
{
    uint8_t m_Byte = 0;
    int32_t m_Missing = -1;

    static const char* GetTypeString() { return "WideItem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Byte);
        TRANSFER(m_Missing);
    }
};

struct WideItemList
{
    dynamic_array<WideItem> m_Items;

    static const char* GetTypeString() { return "WideItemList"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Items);
    }
};

inline TypeTreeIterator AppendStoredNode(TypeTree& tree, uint8_t depth, const char* type, const char* name,
                                         int32_t byteSize, bool isArray = false)
{
    TypeTreeNode node = MakeTypeTreeNode(depth);
    node.byteSize = byteSize;
    node.isArray = isArray ? 1 : 0;
    tree.GetNodes().push_back(node);
    const TypeTreeIterator at(&tree, tree.GetNodeCount() - 1);
    tree.SetType(at, type);
    tree.SetName(at, name);
    return at;
}

// A container field of the root: its "vector", "Array", "size" and the
// element "data" of elementType (variable size); the element's children
// follow at depth 4.
inline TypeTreeIterator AppendStoredList(TypeTree& tree, const char* name, const char* elementType)
{
    AppendStoredNode(tree, 1, "vector", name, -1);
    AppendStoredNode(tree, 2, "Array", "Array", -1, true);
    AppendStoredNode(tree, 3, "int", "size", 4);
    return AppendStoredNode(tree, 3, elementType, "data", -1);
}

// "Base" WideItemList { m_Items: vector of WideItem { m_Byte, zeroByteNodes
// x m_Pad of zero bytes } }; the element's size is variable.
inline void BuildWideElementTree(TypeTree& tree, size_t zeroByteNodes)
{
    tree.GetNodes().clear();
    tree.GetStringBuffer().clear();
    AppendStoredNode(tree, 0, "WideItemList", "Base", -1);
    AppendStoredList(tree, "m_Items", "WideItem");
    AppendStoredNode(tree, 4, "UInt8", "m_Byte", 1);
    for (size_t i = 0; i < zeroByteNodes; ++i)
        AppendStoredNode(tree, 4, "Empty", "m_Pad", 0);
}

// The data of that tree: the count, then byte i % 251 for element i.
inline dynamic_array<uint8_t> WideElementData(uint32_t count)
{
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(4 + size_t(count));
    for (int shift = 0; shift < 32; shift += 8)
        bytes[shift / 8] = static_cast<uint8_t>(count >> shift);
    for (uint32_t i = 0; i < count; ++i)
        bytes[4 + i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

// An old-form (version 9) tree of nodeCount leaves with distinct names,
// groupSize to a parent under the root.
inline std::vector<uint8_t> DistinctNamesOldTree(size_t nodeCount, size_t groupSize)
{
    std::vector<uint8_t> out;
    // Written directly: building it through InternString would be the
    // quadratic interning under test.
    auto text = [&out](const char* value) { out.insert(out.end(), value, value + std::strlen(value) + 1); };
    auto node = [&out, &text](const char* type, const char* name, int32_t byteSize, uint32_t children)
    {
        text(type);
        text(name);
        for (uint32_t value : {uint32_t(byteSize), 0u, 0u, 1u, 0u, children})
            AppendUInt32(out, value, false);
    };
    const size_t groups = (nodeCount + groupSize - 1) / groupSize;
    node("Root", "Base", -1, static_cast<uint32_t>(groups));
    char name[32];
    for (size_t group = 0, done = 0; group < groups; ++group)
    {
        const size_t inGroup = std::min(groupSize, nodeCount - done);
        std::snprintf(name, sizeof(name), "group%zu", group);
        node("Group", name, -1, static_cast<uint32_t>(inGroup));
        for (size_t i = 0; i < inGroup; ++i, ++done)
        {
            std::snprintf(name, sizeof(name), "m_Field%zu", done);
            node("int", name, 4, 0);
        }
    }
    return out;
}
