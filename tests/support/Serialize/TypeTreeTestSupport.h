// A type tree as rows of text, so that tests state a whole expected tree as
// a table and a failure prints the difference.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"

// The array flag and version come last with defaults, so a table row for a plain node can stop
// after metaFlags.
struct TypeTreeRow
{
    int depth;
    std::string type;
    std::string name;
    int32_t byteSize;
    uint32_t metaFlags;
    int isArray = 0;
    int version = 1;

    bool operator==(const TypeTreeRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TypeTreeRow& row)
{
    // Only metaFlags prints in hex. std::dec puts the stream back, so the numbers after it and any
    // later output stay decimal. A flag value of 16 prints as 0x10.
    return out << "{" << row.depth << ", \"" << row.type << "\", \"" << row.name << "\", " << row.byteSize << ", 0x"
               << std::hex << row.metaFlags << std::dec << ", array " << row.isArray << ", v" << row.version << "}";
}

inline std::vector<TypeTreeRow> DescribeTree(const TypeTree& tree)
{
    std::vector<TypeTreeRow> rows;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        const TypeTreeNode& stored = node.GetNode();
        rows.push_back(TypeTreeRow{stored.depth, node.Type(), node.Name(), stored.byteSize, stored.metaFlags,
                                   stored.isArray, stored.version});
    }
    return rows;
}

// The rows of a subtree, its root at depth 0.
inline std::vector<TypeTreeRow> DescribeSubtree(const TypeTreeIterator& node)
{
    // Nodes are stored parent first, so a subtree is one unbroken run that ends at the first later
    // node no deeper than its root. With depths 0 1 2 2 1, starting at index 1 gives rows of depth
    // 0 1 1 and stops at index 4.
    std::vector<TypeTreeRow> rows;
    const TypeTree& tree = *node.GetTree();
    const int base = node.GetNode().depth;
    for (size_t i = node.GetIndex(); i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator at(&tree, i);
        const TypeTreeNode& stored = at.GetNode();
        // The subtree's own root has a depth equal to base, hence the index test.
        if (i != node.GetIndex() && stored.depth <= base)
            break;
        rows.push_back(TypeTreeRow{stored.depth - base, at.Type(), at.Name(), stored.byteSize, stored.metaFlags,
                                   stored.isArray, stored.version});
    }
    return rows;
}
