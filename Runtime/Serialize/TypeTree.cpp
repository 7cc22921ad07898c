/*
 * Builds and walks a type description kept as a flat array of nodes in depth-first order, where
 * depth alone encodes the parent and child links. Nodes hold string offsets, not pointers: an
 * offset with kCommonStringFlag points into the shared common table, any other into the tree's own
 * buffer. InternString stores each new text there once and finds repeats through a hash index that
 * is built on first need. Iterators are a tree and an index, so they outlive growth of the array,
 * but after Reset only index 0 exists.
 */
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/TransferFlags.h"

// Until SetType and SetName run, offset 0 reads as whichever string the tree stores first, or as
// empty text while it stores none.
TypeTreeNode MakeTypeTreeNode(uint8_t depth)
{
    TypeTreeNode node;
    node.version = 1;
    node.depth = depth;
    node.isArray = 0;
    node.typeStrOffset = 0;
    node.nameStrOffset = 0;
    node.byteSize = -1;
    node.index = -1;
    node.metaFlags = 0;
    return node;
}

// The root node exists from the start, so there is a parent for the first AddChild.
TypeTree::TypeTree(MemLabel label) : m_Nodes(label), m_Strings(label), m_ByteOffsets(label), m_StringSlots(label)
{
    m_Nodes.push_back(MakeTypeTreeNode(0));
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_Strings.clear();
    m_ByteOffsets.clear();
    m_StringSlots.clear();
    m_IndexedStrings = 0;
    m_StringSlotsValid = false;
    m_Nodes.push_back(MakeTypeTreeNode(0));
}

// Appends at the end of the array, so a parent's children have to be added before the tree moves
// on to a later sibling. With depths 0, 1, 1, a child added to index 1 lands after index 2 and
// reads as a child of index 2.
TypeTreeIterator TypeTree::AddChild(const TypeTreeIterator& parent)
{
    const uint8_t depth = static_cast<uint8_t>(parent.GetNode().depth + 1);
    if (m_Nodes.emplace_back(MakeTypeTreeNode(depth)) == nullptr)
        return parent; // out of memory (reported): the caller keeps describing into the parent
    return TypeTreeIterator(this, m_Nodes.size() - 1);
}

namespace
{
uint64_t HashText(const char* text, size_t length)
{
    // A seed of this process's own: stored names cannot be chosen to collide.
    static const uint64_t seed = []
    {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ device() ^ 0xcbf29ce484222325ull;
    }();
    uint64_t hash = seed;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<uint8_t>(text[i])) * 0x100000001b3ull;
    // Folds the high bits into the low ones, which are all that the slot mask keeps.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}
}

// Open addressing with linear probing. A slot holds offset + 1, so 0 can mean empty even though
// offset 0 is valid. The caller has already checked that the string is not indexed.
bool TypeTree::AddStringSlot(uint32_t offset, uint64_t hash)
{
    // Keeps the table at most half full, so every probe meets an empty slot and ends. With 32
    // slots the 17th string gives 34 > 32 and the table doubles to 64. Sizes start at 32 and
    // double, which the mask below relies on.
    if ((m_IndexedStrings + 1) * 2 > m_StringSlots.size())
    {
        // Grow and put every indexed string back.
        dynamic_array<uint32_t> old(m_Nodes.get_memory_label());
        old.swap(m_StringSlots);
        if (!m_StringSlots.resize_initialized(old.size() < 16 ? 32 : old.size() * 2, 0u))
            return false;
        m_IndexedStrings = 0;
        for (uint32_t slot : old)
        {
            if (slot == 0)
                continue;
            const char* stored = m_Strings.data() + slot - 1;
            // Cannot grow again: the old strings fill at most a quarter of the new table.
            AddStringSlot(slot - 1, HashText(stored, strnlen(stored, m_Strings.size() - (slot - 1))));
        }
    }
    const size_t mask = m_StringSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        if (m_StringSlots[i] == 0)
        {
            m_StringSlots[i] = offset + 1;
            ++m_IndexedStrings;
            return true;
        }
    }
}

// Rebuilds the index by walking the buffer from NUL to NUL. It runs when the index is not valid,
// for instance after a slot could not be added.
bool TypeTree::IndexStrings()
{
    m_StringSlots.clear();
    m_IndexedStrings = 0;
    for (size_t position = 0; position < m_Strings.size();)
    {
        const char* stored = m_Strings.data() + position;
        const size_t length = strnlen(stored, m_Strings.size() - position);
        // The first of equal strings is the one answered.
        bool known = false;
        const uint64_t hash = HashText(stored, length);
        if (!m_StringSlots.empty())
        {
            const size_t mask = m_StringSlots.size() - 1;
            for (size_t i = hash & mask; m_StringSlots[i] != 0 && !known; i = (i + 1) & mask)
            {
                const char* other = m_Strings.data() + m_StringSlots[i] - 1;
                known = std::strcmp(other, stored) == 0;
            }
        }
        if (!known && !AddStringSlot(static_cast<uint32_t>(position), hash))
            return false;
        position += length + 1;
    }
    m_StringSlotsValid = true;
    return true;
}

// Returns the offset for a text, adding it if new. When memory runs out it returns the offset of
// the common table's last byte, so the node still gets an offset that GetString accepts.
uint32_t TypeTree::InternString(const char* text)
{
    if (const char* common = FindCommonString(text))
        return static_cast<uint32_t>(common - kCommonStringTable) | kCommonStringFlag;
    const uint32_t emptyText = kCommonStringFlag | static_cast<uint32_t>(kCommonStringTableSize - 1);
    if (!m_StringSlotsValid && !IndexStrings())
        return emptyText;
    const size_t length = std::strlen(text);
    const uint64_t hash = HashText(text, length);
    if (!m_StringSlots.empty())
    {
        const size_t mask = m_StringSlots.size() - 1;
        for (size_t i = hash & mask; m_StringSlots[i] != 0; i = (i + 1) & mask)
        {
            const size_t offset = m_StringSlots[i] - 1;
            // The size test keeps memcmp inside the buffer. Comparing length + 1 bytes includes
            // the NUL, so "ab" does not match a stored "abc".
            if (m_Strings.size() - offset > length && std::memcmp(m_Strings.data() + offset, text, length + 1) == 0)
                return static_cast<uint32_t>(offset);
        }
    }
    const size_t start = m_Strings.size();
    // Grown geometrically: a tree read name by name appends thousands.
    const size_t needed = start + length + 1;
    // The first test keeps own offsets below kCommonStringFlag, the bit by which GetString chooses
    // the table.
    if (needed > kCommonStringFlag ||
        (needed > m_Strings.capacity() && !m_Strings.reserve(std::max(needed, m_Strings.capacity() * 2))) ||
        !m_Strings.resize_uninitialized(needed))
        return emptyText;
    std::memcpy(m_Strings.data() + start, text, length + 1);
    // The string itself is stored and its offset good; only the index is given up, and the next
    // text that is not a common string rebuilds it.
    if (!AddStringSlot(static_cast<uint32_t>(start), hash))
        m_StringSlotsValid = false;
    return static_cast<uint32_t>(start);
}

void TypeTree::SetType(const TypeTreeIterator& node, const char* text)
{
    m_Nodes[node.GetIndex()].typeStrOffset = InternString(text);
}

void TypeTree::SetName(const TypeTreeIterator& node, const char* text)
{
    m_Nodes[node.GetIndex()].nameStrOffset = InternString(text);
}

void TypeTree::SetByteOffset(const TypeTreeIterator& node, int32_t offset)
{
    const size_t index = node.GetIndex();
    // The array grows only as far as the highest node given an offset, with -1 in the gaps;
    // GetByteOffset also answers -1 past its end.
    if (m_ByteOffsets.size() <= index && !m_ByteOffsets.resize_initialized(index + 1, -1))
        return;
    m_ByteOffsets[index] = offset;
}

const char* TypeTree::GetString(uint32_t offset) const
{
    if (offset & kCommonStringFlag)
    {
        const uint32_t common = offset & ~kCommonStringFlag;
        return common < kCommonStringTableSize ? kCommonStringTable + common : "";
    }
    // Stored buffers are checked to end with a NUL when they are read.
    return offset < m_Strings.size() ? m_Strings.data() + offset : "";
}

// Compares two subtrees in order, children included. Of the meta flags only kMetaAlignAfter
// counts, since it changes where the following data lies; index and isArray are not compared. Both
// nodes must be non-null.
bool TypeTree::IsEqual(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& x = a.GetNode();
    const TypeTreeNode& y = b.GetNode();
    if (x.byteSize != y.byteSize || x.version != y.version)
        return false;
    if (!NamesEqual(a.Name(), b.Name()) || !NamesEqual(a.Type(), b.Type()))
        return false;
    if ((x.metaFlags & kMetaAlignAfter) != (y.metaFlags & kMetaAlignAfter))
        return false;
    TypeTreeIterator childA = a.Children();
    TypeTreeIterator childB = b.Children();
    while (!childA.IsNull() && !childB.IsNull())
    {
        if (!IsEqual(childA, childB))
            return false;
        childA = childA.Next();
        childB = childB.Next();
    }
    return childA.IsNull() && childB.IsNull();
}

// Follows a dotted path downwards from node, which is not itself matched: "a.b" finds child a,
// then its child b. The first match among siblings wins, and a missing segment gives a null
// iterator.
TypeTreeIterator TypeTree::FindNodeByPath(const TypeTreeIterator& node, const char* path)
{
    TypeTreeIterator current = node;
    const char* segment = path;
    while (!current.IsNull())
    {
        const char* dot = std::strchr(segment, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - segment) : std::strlen(segment);
        TypeTreeIterator child = current.Children();
        while (!child.IsNull())
        {
            const char* name = child.Name();
            // The NUL test demands a whole name: segment "m_Size" does not match "m_SizeDelta".
            if (std::strncmp(name, segment, length) == 0 && name[length] == '\0')
                break;
            child = child.Next();
        }
        if (child.IsNull() || dot == nullptr)
            return child;
        current = child;
        segment = dot + 1;
    }
    return TypeTreeIterator();
}

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->GetNode(m_Index);
}

const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode().nameStrOffset);
}

const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode().typeStrOffset);
}

TypeTreeIterator TypeTreeIterator::Children() const
{
    // Depth-first order puts a first child directly after its parent, so one look is enough.
    const size_t next = m_Index + 1;
    if (next < m_Tree->GetNodeCount() && m_Tree->GetNode(next).depth == GetNode().depth + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

// Skips deeper nodes, which are descendants, and stops at a shallower one, which ends the parent's
// subtree. With depths 0, 1, 2, 1, Next of index 1 is index 3.
TypeTreeIterator TypeTreeIterator::Next() const
{
    const uint8_t depth = GetNode().depth;
    for (size_t i = m_Index + 1; i < m_Tree->GetNodeCount(); ++i)
    {
        const uint8_t other = m_Tree->GetNode(i).depth;
        if (other < depth)
            return TypeTreeIterator();
        if (other == depth)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

// The nearest earlier node one level up is the parent. The root has none, as no depth plus 1
// equals 0.
TypeTreeIterator TypeTreeIterator::Parent() const
{
    const uint8_t depth = GetNode().depth;
    for (size_t i = m_Index; i-- > 0;)
    {
        if (m_Tree->GetNode(i).depth + 1 == depth)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

// Returns the node itself when no sibling follows.
TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = Next(); !next.IsNull(); next = next.Next())
        last = next;
    return last;
}

int32_t TypeTreeIterator::GetByteOffset() const
{
    const dynamic_array<int32_t>& offsets = m_Tree->GetByteOffsets();
    return m_Index < offsets.size() ? offsets[m_Index] : -1;
}
