// The serialized layout of one class: every field with its name, type name,
// byte size, version and meta flags, nested as the class's Transfer nests
// them. Nodes are flat 24-byte records in depth-first order (a node is
// followed by its whole subtree), so navigation is by depth and needs no
// pointers; the same records are the stored blob form of serialized files.
//
// Names live in the tree's own string buffer, each once, or in the
// CommonStringTable (offset with bit 31 set), which most trees use alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Memory/MemLabel.h"

struct TypeTreeNode
{
    int16_t version;
    uint8_t depth;
    uint8_t isArray; // its first child is "size", its second the element "data"
    uint32_t typeStrOffset;
    uint32_t nameStrOffset;
    int32_t byteSize; // -1: variable
    int32_t index;    // -1: not numbered
    uint32_t metaFlags;
};
static_assert(sizeof(TypeTreeNode) == 24, "the stored blob form is 24 bytes per node");

class TypeTree;

// A node of a tree; a null iterator (no tree) means "none".
class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, size_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    bool operator==(const TypeTreeIterator& other) const = default;

    const TypeTreeNode& GetNode() const;
    const char* Name() const;
    const char* Type() const;
    // The first child, or none.
    TypeTreeIterator Children() const;
    // The next sibling, or none.
    TypeTreeIterator Next() const;
    TypeTreeIterator Parent() const;
    // From a first child, the last of its siblings.
    TypeTreeIterator Last() const;
    // The field's byte offset inside the object the tree was made from; -1
    // when unknown.
    int32_t GetByteOffset() const;

    const TypeTree* GetTree() const { return m_Tree; }
    size_t GetIndex() const { return m_Index; }

private:
    const TypeTree* m_Tree = nullptr;
    size_t m_Index = 0;
};

class TypeTree
{
public:
    explicit TypeTree(MemLabel label = MemLabel::TypeTree);

    // Back to a lone root node.
    void Reset();

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    // Appends a child of parent at the end of the nodes (which keeps the
    // depth-first order while a tree is built top-down).
    TypeTreeIterator AddChild(const TypeTreeIterator& parent);
    void SetType(const TypeTreeIterator& node, const char* text);
    void SetName(const TypeTreeIterator& node, const char* text);
    void SetByteOffset(const TypeTreeIterator& node, int32_t offset);

    TypeTreeNode& GetNode(size_t index) { return m_Nodes[index]; }
    const TypeTreeNode& GetNode(size_t index) const { return m_Nodes[index]; }
    size_t GetNodeCount() const { return m_Nodes.size(); }
    // The text of a stored offset; the empty text for an offset that names
    // nothing.
    const char* GetString(uint32_t offset) const;

    // The offset of a text in this tree: the common table's, else an equal
    // string already in the buffer (found through a hash index of the
    // buffer's strings), else a new one appended.
    uint32_t InternString(const char* text);

    // Same byte sizes, versions, names, types and kMetaAlignAfter, and
    // children equal pair by pair.
    static bool IsEqual(const TypeTreeIterator& a, const TypeTreeIterator& b);
    // Children named by the "."-separated segments of path, or none.
    static TypeTreeIterator FindNodeByPath(const TypeTreeIterator& node, const char* path);

    dynamic_array<TypeTreeNode>& GetNodes() { return m_Nodes; }
    const dynamic_array<TypeTreeNode>& GetNodes() const { return m_Nodes; }
    // Whoever may change the buffer makes the index of its strings stale.
    dynamic_array<char>& GetStringBuffer()
    {
        m_StringSlotsValid = false;
        return m_Strings;
    }
    const dynamic_array<char>& GetStringBuffer() const { return m_Strings; }
    const dynamic_array<int32_t>& GetByteOffsets() const { return m_ByteOffsets; }
    MemLabel GetMemoryLabel() const { return m_Nodes.get_memory_label(); }

private:
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_Strings;
    dynamic_array<int32_t> m_ByteOffsets;
    // Open addressing over the buffer's strings: offset + 1, 0 for free.
    dynamic_array<uint32_t> m_StringSlots;
    size_t m_IndexedStrings = 0;
    bool m_StringSlotsValid = false;

    bool IndexStrings();
    bool AddStringSlot(uint32_t offset, uint64_t hash);
};

// A new node's defaults (the lone root has them too).
TypeTreeNode MakeTypeTreeNode(uint8_t depth);

// Reads one stored tree from [*cursor, end) in the form the file format
// version implies (the blob form for 10 and above 11, else the old recursive
// form), swapping when the data is of the other byte order. On success the
// cursor is moved past it. Nothing outside [*cursor, end) is read, and a
// tree that could lead a later reader outside the tree is refused.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int fileFormatVersion, bool swap);
