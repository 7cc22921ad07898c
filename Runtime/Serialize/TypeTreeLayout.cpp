#include "Runtime/Serialize/TypeTreeLayout.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// Longer stored names are never asked for; they stay out of the name index
// so that sorting it costs a bounded amount per node.
constexpr size_t kMaxIndexedName = 256;
constexpr int kMaxDepth = 256;

uint32_t AddSaturated(uint32_t a, uint32_t b)
{
    return a > TypeTreeLayout::kHugeSize - b ? TypeTreeLayout::kHugeSize : a + b;
}

uint32_t PaddingAfter(uint32_t residue, uint32_t bytes)
{
    return (4 - ((residue + bytes) & 3)) & 3;
}
}

TypeTreeLayout::TypeTreeLayout(MemLabel label) : m_Nodes(label), m_Names(label) {}

bool TypeTreeLayout::Build(const TypeTree& tree)
{
    m_Tree = nullptr;
    m_Nodes.clear();
    m_Names.clear();
    const size_t count = tree.GetNodeCount();
    if (count >= kNone || !m_Nodes.resize_uninitialized(count) || !m_Names.reserve(count))
    {
        m_Nodes.clear();
        return false;
    }
    m_Tree = &tree;

    // Siblings and parents in one pass: the last open node at each depth.
    uint32_t lastAt[kMaxDepth];
    std::fill(lastAt, lastAt + kMaxDepth, kNone);
    int previousDepth = -1;
    for (size_t i = 0; i < count; ++i)
    {
        Node& node = m_Nodes[i];
        node = Node{};
        node.next = kNone;
        node.runStart = kNone;
        node.runNext = kNone;
        const int depth = tree.GetNode(i).depth;
        for (int closed = previousDepth; closed > depth; --closed)
            lastAt[closed] = kNone;
        if (lastAt[depth] != kNone)
            m_Nodes[lastAt[depth]].next = static_cast<uint32_t>(i);
        lastAt[depth] = static_cast<uint32_t>(i);
        previousDepth = depth;
        if (depth > 0 && lastAt[depth - 1] != kNone)
        {
            const char* name = tree.GetString(tree.GetNode(i).nameStrOffset);
            if (strnlen(name, kMaxIndexedName + 1) <= kMaxIndexedName)
                m_Names.push_back(NameEntry{lastAt[depth - 1], static_cast<uint32_t>(i), name});
        }
    }

    // Children come after their parent: measure from the end.
    for (size_t i = count; i-- > 0;)
        MeasureNode(i);
    for (size_t i = 0; i < count; ++i)
        MeasureRuns(i);
    if (!m_Nodes.empty() && m_Nodes[0].countFree)
    {
        m_Nodes[0].runStart = 0;
        std::copy(m_Nodes[0].bytes, m_Nodes[0].bytes + 4, m_Nodes[0].runBytes);
    }

    std::sort(m_Names.begin(), m_Names.end(),
              [](const NameEntry& a, const NameEntry& b)
              {
                  if (a.parent != b.parent)
                      return a.parent < b.parent;
                  const int order = std::strcmp(a.name, b.name);
                  return order != 0 ? order < 0 : a.child < b.child;
              });
    for (size_t i = 0; i < m_Names.size();)
    {
        size_t end = i;
        while (end < m_Names.size() && m_Names[end].parent == m_Names[i].parent)
            ++end;
        m_Nodes[m_Names[i].parent].firstName = static_cast<uint32_t>(i);
        m_Nodes[m_Names[i].parent].nameCount = static_cast<uint32_t>(end - i);
        i = end;
    }
    return true;
}

void TypeTreeLayout::MeasureNode(size_t index)
{
    const TypeTreeNode& stored = m_Tree->GetNode(index);
    Node& node = m_Nodes[index];
    const size_t firstChild = index + 1;
    const bool hasChildren = firstChild < m_Nodes.size() && m_Tree->GetNode(firstChild).depth == stored.depth + 1;

    if (stored.byteSize != -1 && (stored.metaFlags & kMetaChildAligned) == 0)
    {
        node.countFree = true;
        std::fill(node.bytes, node.bytes + 4, static_cast<uint32_t>(stored.byteSize));
    }
    else if (stored.isArray)
    {
        // Its count is read from the data; the elements may be none.
        node.countFree = false;
        node.minimumBytes = 4;
        return;
    }
    else
    {
        node.countFree = true;
        uint32_t minimum = 0;
        for (uint32_t child = hasChildren ? uint32_t(firstChild) : kNone; child != kNone; child = m_Nodes[child].next)
        {
            node.countFree = node.countFree && m_Nodes[child].countFree;
            minimum = AddSaturated(minimum, m_Nodes[child].minimumBytes);
        }
        if (!node.countFree)
        {
            node.minimumBytes = minimum;
            return;
        }
        for (uint32_t residue = 0; residue < 4; ++residue)
        {
            uint32_t bytes = 0;
            for (uint32_t child = hasChildren ? uint32_t(firstChild) : kNone; child != kNone && bytes != kHugeSize;
                 child = m_Nodes[child].next)
                bytes = AddSaturated(bytes, m_Nodes[child].bytes[(residue + bytes) & 3]);
            node.bytes[residue] = bytes;
        }
    }
    if (stored.metaFlags & kMetaAlignAfter)
        for (uint32_t residue = 0; residue < 4; ++residue)
            if (node.bytes[residue] != kHugeSize)
                node.bytes[residue] = AddSaturated(node.bytes[residue], PaddingAfter(residue, node.bytes[residue]));
    node.minimumBytes = *std::min_element(node.bytes, node.bytes + 4);
}

void TypeTreeLayout::EndOfNodeInRun(const Node& node, uint32_t (&bytes)[4])
{
    // From each position of the run's start: where the node begins, plus
    // the bytes it takes from there.
    for (uint32_t residue = 0; residue < 4; ++residue)
    {
        const uint32_t into = node.intoRun[residue];
        bytes[residue] = AddSaturated(into, node.bytes[(residue + into) & 3]);
    }
}

void TypeTreeLayout::MeasureRuns(size_t parent)
{
    const size_t firstChild = parent + 1;
    if (firstChild >= m_Nodes.size() || m_Tree->GetNode(firstChild).depth != m_Tree->GetNode(parent).depth + 1)
        return;
    uint32_t runStart = kNone;
    uint32_t previous = kNone;
    for (uint32_t child = uint32_t(firstChild);; child = m_Nodes[child].next)
    {
        const bool inRun = child != kNone && m_Nodes[child].countFree;
        if (runStart != kNone && !inRun)
        {
            // Close the run that ended with previous.
            Node& start = m_Nodes[runStart];
            EndOfNodeInRun(m_Nodes[previous], start.runBytes);
            start.runNext = child;
            runStart = kNone;
        }
        if (child == kNone)
            break;
        if (inRun)
        {
            Node& node = m_Nodes[child];
            if (runStart == kNone)
            {
                runStart = child;
                std::fill(node.intoRun, node.intoRun + 4, 0u);
            }
            else
            {
                EndOfNodeInRun(m_Nodes[previous], node.intoRun);
            }
            node.runStart = runStart;
        }
        previous = child;
    }
}

uint32_t TypeTreeLayout::FindChildLinear(size_t parent, const char* name, size_t from) const
{
    const size_t firstChild = parent + 1;
    if (firstChild >= m_Nodes.size() || m_Tree->GetNode(firstChild).depth != m_Tree->GetNode(parent).depth + 1)
        return kNone;
    for (uint32_t child = uint32_t(firstChild); child != kNone; child = m_Nodes[child].next)
        if (child >= from && NamesEqual(m_Tree->GetString(m_Tree->GetNode(child).nameStrOffset), name))
            return child;
    return kNone;
}

uint32_t TypeTreeLayout::FindChild(size_t parent, const char* name, size_t from) const
{
    if (strnlen(name, kMaxIndexedName + 1) > kMaxIndexedName)
        return FindChildLinear(parent, name, from);
    const Node& node = m_Nodes[parent];
    const NameEntry* begin = m_Names.data() + node.firstName;
    const NameEntry* end = begin + node.nameCount;
    // One search on (name, child index).
    const NameEntry* found = std::lower_bound(begin, end, name,
                                              [from](const NameEntry& entry, const char* wanted)
                                              {
                                                  const int order = std::strcmp(entry.name, wanted);
                                                  return order < 0 || (order == 0 && entry.child < from);
                                              });
    return found != end && std::strcmp(found->name, name) == 0 ? found->child : kNone;
}

uint32_t MinimumStoredSize(const TypeTree& tree)
{
    TypeTreeLayout layout(MemLabel::TempAlloc);
    return layout.Build(tree) ? layout.MinimumBytes(0) : 1;
}
