// What the safe read needs to know of a stored tree, computed once in time
// linear in the tree so that no later question costs more than a constant
// (or a binary search): a node's next sibling, the fewest bytes it takes,
// and for every node that holds no variable-size array the exact bytes it
// takes from each of the four positions modulo 4 (alignment is to absolute
// positions). Runs of such siblings are skipped in one step, and children
// are found by name through a sorted index instead of a walk.
//
// Without this, skipping an element of a variable-size array walks the
// element's whole stored subtree, and a tree of many zero-byte nodes makes
// every element cost the tree's size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/TypeTree.h"

class TypeTreeLayout
{
public:
    static constexpr uint32_t kNone = 0xffffffffu;
    // A byte count beyond any object: the position saturates.
    static constexpr uint32_t kHugeSize = 0xffffffffu;

    explicit TypeTreeLayout(MemLabel label = MemLabel::TypeTree);

    // Fills the layout for tree; false (and empty) when it cannot be held.
    bool Build(const TypeTree& tree);
    const TypeTree* GetTree() const { return m_Tree; }
    bool IsBuiltFor(const TypeTree& tree) const { return m_Tree == &tree && m_Nodes.size() == tree.GetNodeCount(); }

    uint32_t NextSibling(size_t node) const { return m_Nodes[node].next; }
    // Whether skipping the node reads no stored count.
    bool IsCountFree(size_t node) const { return m_Nodes[node].countFree; }
    // Count-free nodes: the bytes taken from a position p (p mod 4 = residue).
    uint32_t BytesFrom(size_t node, uint64_t position) const { return m_Nodes[node].bytes[position & 3]; }
    // A lower bound of the bytes the node takes wherever it lies.
    uint32_t MinimumBytes(size_t node) const { return m_Nodes[node].minimumBytes; }

    // Count-free nodes belong to a run of count-free siblings:
    // the run's first node, the bytes from the run's start (at p) to this
    // node, the bytes of the whole run (asked of its first node) and the
    // first sibling after it.
    uint32_t RunStart(size_t node) const { return m_Nodes[node].runStart; }
    uint32_t BytesIntoRun(size_t node, uint64_t runStartPosition) const
    {
        return m_Nodes[node].intoRun[runStartPosition & 3];
    }
    uint32_t RunBytes(size_t runStart, uint64_t position) const { return m_Nodes[runStart].runBytes[position & 3]; }
    uint32_t RunNext(size_t runStart) const { return m_Nodes[runStart].runNext; }

    // The first child of parent named name at index from or later; kNone
    // when there is none.
    uint32_t FindChild(size_t parent, const char* name, size_t from) const;

private:
    struct Node
    {
        uint32_t next;
        uint32_t minimumBytes;
        uint32_t runStart;
        uint32_t runNext;
        uint32_t firstName; // the children's range in m_Names
        uint32_t nameCount;
        uint32_t bytes[4];
        uint32_t intoRun[4];
        uint32_t runBytes[4];
        bool countFree;
    };
    struct NameEntry
    {
        uint32_t parent;
        uint32_t child;
        const char* name;
    };

    void MeasureNode(size_t index);
    void MeasureRuns(size_t parent);
    static void EndOfNodeInRun(const Node& node, uint32_t (&bytes)[4]);
    uint32_t FindChildLinear(size_t parent, const char* name, size_t from) const;

    const TypeTree* m_Tree = nullptr;
    dynamic_array<Node> m_Nodes;
    dynamic_array<NameEntry> m_Names;
};

// The fewest bytes the stored layout below node takes in a stream.
uint32_t MinimumStoredSize(const TypeTree& tree);
