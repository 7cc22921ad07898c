#include "Runtime/Serialize/SafeReadTransfer.h"

#include <algorithm>
#include <climits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/CommonStringTable.h"

namespace
{
constexpr size_t kReservedRecords = 64;

bool IsVariableOrAligned(const TypeTreeNode& node)
{
    return node.byteSize == -1 || (node.metaFlags & (kMetaAlignAfter | kMetaChildAligned)) != 0;
}
}

SafeReadTransfer::SafeReadTransfer()
    : TransferBase(kNoTransferInstructionFlags, MemLabel::Default), m_Records(MemLabel::TempAlloc),
      m_Arrays(MemLabel::TempAlloc)
{
    m_Records.reserve(kReservedRecords);
    m_Arrays.reserve(kReservedRecords);
}

void SafeReadTransfer::SetupRead(const TypeTreeIterator& storedRoot, size_t basePosition, size_t byteSize,
                                 uint32_t flags, MemLabel label, const TypeTreeLayout* layout)
{
    m_OldBaseType = storedRoot;
    m_BasePosition = basePosition;
    m_ByteSize = byteSize;
    m_PositionLimit = uint64_t(basePosition) + byteSize + 1;
    m_Flags = flags;
    m_MemLabel = label;
    m_Records.clear();
    m_Arrays.clear();
    m_DidReadLastField = false;
    m_ElementBudget = ElementBudgetForBytes(byteSize);
    m_ElementBudgetReported = false;
    m_Layout = nullptr;
    if (storedRoot.IsNull())
        return;
    const TypeTree& tree = *storedRoot.GetTree();
    if (layout != nullptr && layout->IsBuiltFor(tree))
        m_Layout = layout;
    else if (m_OwnLayout.Build(tree))
        m_Layout = &m_OwnLayout;
    else
        m_OldBaseType = TypeTreeIterator(); // no memory for it: nothing is read
}

SafeReadTransfer::PositionRecord SafeReadTransfer::MakeRecord(const TypeTreeIterator& node, const char* type,
                                                              uint64_t position) const
{
    const TypeTreeIterator first = node.Children();
    return PositionRecord{node,     type,
                          position, 1,
                          first,    first.IsNull() ? TypeTreeLayout::kNone : static_cast<uint32_t>(first.GetIndex()),
                          position};
}

uint64_t SafeReadTransfer::Advance(uint64_t position, uint64_t bytes) const
{
    if (position >= m_PositionLimit || bytes >= m_PositionLimit - position)
        return m_PositionLimit;
    return position + bytes;
}

uint64_t SafeReadTransfer::AdvanceBy(uint64_t position, uint32_t layoutBytes) const
{
    return layoutBytes == TypeTreeLayout::kHugeSize ? m_PositionLimit : Advance(position, layoutBytes);
}

int32_t SafeReadTransfer::ReadCountAt(uint64_t position)
{
    int32_t count = 0;
    m_Cache.ReadAt(count, static_cast<size_t>(position));
    if (NeedsByteSwap())
        SwapEndianBytesInPlace(count);
    return count;
}

uint64_t SafeReadTransfer::SkipStoredElements(size_t element, int32_t count, uint64_t position)
{
    const TypeTreeLayout& layout = *m_Layout;
    const TypeTreeNode& elementNode = m_Layout->GetTree()->GetNode(element);
    if (!IsVariableOrAligned(elementNode))
        return Advance(position, uint64_t(count) * static_cast<uint32_t>(elementNode.byteSize));
    for (int32_t i = 0; i < count && position < m_PositionLimit; ++i)
    {
        if (layout.IsCountFree(element))
        {
            // From a position that the element leaves unchanged modulo 4,
            // every later element takes the same bytes.
            const uint32_t bytes = layout.BytesFrom(element, position);
            if (bytes != TypeTreeLayout::kHugeSize && bytes != 0 && (bytes & 3) == 0)
                return Advance(position, uint64_t(count - i) * bytes);
        }
        const uint64_t next = SkipStoredField(element, position);
        // An element that takes no bytes makes every later one take none.
        if (next == position)
            break;
        position = next;
    }
    return position;
}

uint64_t SafeReadTransfer::SkipStoredField(size_t node, uint64_t position)
{
    const TypeTreeLayout& layout = *m_Layout;
    if (layout.IsCountFree(node))
        return AdvanceBy(position, layout.BytesFrom(node, position));
    if (position >= m_PositionLimit)
        return m_PositionLimit;
    const TypeTree& tree = *layout.GetTree();
    const TypeTreeNode& stored = tree.GetNode(node);
    const TypeTreeIterator first = TypeTreeIterator(&tree, node).Children();
    if (stored.isArray)
    {
        const int32_t count = ReadCountAt(position);
        position = Advance(position, 4);
        const uint32_t element = first.IsNull() ? TypeTreeLayout::kNone : layout.NextSibling(first.GetIndex());
        if (count > 0 && element != TypeTreeLayout::kNone)
            position = SkipStoredElements(element, count, position);
    }
    else
    {
        // Runs of count-free children go in one step each.
        uint32_t child = first.IsNull() ? TypeTreeLayout::kNone : static_cast<uint32_t>(first.GetIndex());
        while (child != TypeTreeLayout::kNone && position < m_PositionLimit)
        {
            if (layout.IsCountFree(child))
            {
                position = AdvanceBy(position, layout.RunBytes(child, position));
                child = layout.RunNext(child);
            }
            else
            {
                position = SkipStoredField(child, position);
                child = layout.NextSibling(child);
            }
        }
    }
    if ((stored.metaFlags & kMetaAlignAfter) && position < m_PositionLimit)
        position = Advance(position, ((position + 3) & ~uint64_t(3)) - position);
    return position;
}

uint64_t SafeReadTransfer::PositionOfChild(PositionRecord& parent, uint32_t target)
{
    const TypeTreeLayout& layout = *m_Layout;
    uint32_t at = parent.anchor;
    uint64_t position = parent.anchorPosition;
    if (at == TypeTreeLayout::kNone || at > target)
    {
        at = static_cast<uint32_t>(parent.node.Children().GetIndex());
        position = parent.start;
    }
    // at is always a child that is not count-free or the first of a run.
    while (at != target)
    {
        if (position >= m_PositionLimit || at == TypeTreeLayout::kNone)
            return m_PositionLimit;
        if (layout.IsCountFree(at))
        {
            if (layout.IsCountFree(target) && layout.RunStart(target) == at)
            {
                parent.anchor = at;
                parent.anchorPosition = position;
                return AdvanceBy(position, layout.BytesIntoRun(target, position));
            }
            position = AdvanceBy(position, layout.RunBytes(at, position));
            at = layout.RunNext(at);
        }
        else
        {
            position = SkipStoredField(at, position);
            at = layout.NextSibling(at);
        }
    }
    parent.anchor = target;
    parent.anchorPosition = position;
    return position;
}

bool SafeReadTransfer::FindChild(PositionRecord& parent, const char* name, TypeTreeIterator& child, uint64_t& position)
{
    const TypeTreeLayout& layout = *m_Layout;
    const size_t parentIndex = parent.node.GetIndex();
    // From the child matched last: fields asked for in stored order are found at once.
    uint32_t found = TypeTreeLayout::kNone;
    if (!parent.lastChild.IsNull())
    {
        // The same field again (array elements) or the next one.
        const uint32_t last = static_cast<uint32_t>(parent.lastChild.GetIndex());
        const uint32_t next = layout.NextSibling(last);
        if (NamesEqual(parent.lastChild.Name(), name))
            found = last;
        else if (next != TypeTreeLayout::kNone &&
                 NamesEqual(TypeTreeIterator(parent.node.GetTree(), next).Name(), name))
            found = next;
        else
            found = layout.FindChild(parentIndex, name, last);
    }
    if (found == TypeTreeLayout::kNone)
    {
        // The first child of the name or of one of its older names.
        found = layout.FindChild(parentIndex, name, 0);
        struct Search
        {
            const TypeTreeLayout* layout;
            size_t parent;
            uint32_t found;
        } search{&layout, parentIndex, found};
        VisitOlderNames(parent.requestedType, name, &search,
                        [](void* context, const char* olderName)
                        {
                            Search& s = *static_cast<Search*>(context);
                            s.found = std::min(s.found, s.layout->FindChild(s.parent, olderName, 0));
                        });
        found = search.found;
    }
    if (found == TypeTreeLayout::kNone)
        return false;
    child = TypeTreeIterator(parent.node.GetTree(), found);
    position = PositionOfChild(parent, found);
    return true;
}

int SafeReadTransfer::BeginTransfer(const char* name, const char* type, ConversionFunction** conversion,
                                    bool matchAnyType)
{
    if (conversion != nullptr)
        *conversion = nullptr;
    m_DidReadLastField = false;

    if (m_Records.empty())
    {
        if (m_OldBaseType.IsNull())
            return kSafeReadNotFound; // not set up
        if (!NamesEqual(name, m_OldBaseType.Name()))
            ReportDebugMessage("name != m_OldBaseType.Name ()", 0, "", __LINE__, kLogError, 0);
        m_Records.push_back(MakeRecord(m_OldBaseType, type, m_BasePosition));
        return kSafeReadMatchVariable;
    }

    const size_t parentIndex = m_Records.size() - 1;
    TypeTreeIterator child;
    uint64_t position = 0;
    if (!FindChild(m_Records[parentIndex], name, child, position))
        return kSafeReadNotFound;
    PositionRecord& parent = m_Records[parentIndex];
    parent.lastChild = child;

    const TypeTreeNode& stored = child.GetNode();
    if (parent.node.GetNode().isArray && child != parent.node.Children() && !m_Arrays.empty() &&
        m_Arrays.back().owner == parentIndex)
    {
        // An element: move to element number k of the array.
        ArrayRecord& array = m_Arrays.back();
        const int32_t k = array.elementIndex;
        if (IsVariableOrAligned(stored))
        {
            int32_t index = 0;
            if (array.cachedIndex <= k)
            {
                index = array.cachedIndex;
                position = array.cachedPosition;
            }
            position = SkipStoredElements(child.GetIndex(), k - index, position);
            array.cachedIndex = k;
            array.cachedPosition = position;
        }
        else
        {
            position = Advance(position, uint64_t(static_cast<uint32_t>(k)) * static_cast<uint32_t>(stored.byteSize));
        }
        array.elementIndex = k + 1;
    }

    m_Records.push_back(MakeRecord(child, type, position));
    if (matchAnyType || NamesEqual(child.Type(), type))
        return IsVariableOrAligned(stored) ? kSafeReadMatchVariable : kSafeReadMatchFixed;
    if (conversion != nullptr)
        *conversion = FindConversionFunction(child.Type(), type);
    return kSafeReadOtherType;
}

void SafeReadTransfer::EndTransfer()
{
    if (!m_Records.empty())
        m_Records.pop_back();
    m_DidReadLastField = true;
}

bool SafeReadTransfer::BeginArrayTransfer(const char* name, const char* type, int32_t& count)
{
    // A stored container of another type name is accepted.
    if (BeginTransfer(name, type, nullptr, false) == kSafeReadNotFound)
        return false;
    ConversionFunction* conversion = nullptr;
    const int match = BeginTransfer(KOVEX_COMMON_STRING("size"), KOVEX_COMMON_STRING("int"), &conversion, false);
    if (match != kSafeReadNotFound)
    {
        if (match > 0)
            ReadStoredValue(count);
        else if (conversion != nullptr)
            conversion(&count, *this);
        EndTransfer();
    }
    m_Arrays.push_back(ArrayRecord{0, ~uint64_t(0), INT_MAX, m_Records.size() - 1});
    return true;
}

void SafeReadTransfer::EndArrayTransfer()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndTransfer();
}

uint32_t SafeReadTransfer::CheckedElementCount(int32_t count)
{
    if (count == 0)
        return 0;
    const PositionRecord& array = m_Records.back();
    const TypeTreeIterator size = array.node.Children();
    const uint32_t element = size.IsNull() ? TypeTreeLayout::kNone : m_Layout->NextSibling(size.GetIndex());
    // Each stored element takes at least this much.
    uint64_t elementSize = 0;
    if (element != TypeTreeLayout::kNone)
        elementSize = m_Layout->MinimumBytes(element);
    // A negative count is as corrupt as a huge one: both are reported here.
    const uint64_t elements = uint64_t(static_cast<uint32_t>(count));
    if (!m_Cache.CheckAvailable(static_cast<size_t>(array.start), 4 + elements * elementSize))
        return 0;
    // Elements that take no bytes still cost work and memory: every element
    // of the read is charged against one budget.
    if (elements > m_ElementBudget)
    {
        if (!m_ElementBudgetReported)
            ErrorString("Stored arrays hold more elements than their data can describe; the rest are read as empty");
        m_ElementBudgetReported = true;
        return 0;
    }
    m_ElementBudget -= elements;
    return static_cast<uint32_t>(count);
}

void SafeReadTransfer::SelectFixedElement(uint64_t firstElement, int32_t elementSize, size_t i)
{
    PositionRecord& element = m_Records.back();
    const int32_t expectedVersion = element.expectedVersion;
    element = MakeRecord(element.node, element.requestedType,
                         Advance(firstElement, uint64_t(i) * static_cast<uint32_t>(elementSize)));
    element.expectedVersion = expectedVersion;
    ++m_Arrays.back().elementIndex;
}

TypeTreeIterator SafeReadTransfer::GetFieldNode() const
{
    return m_Records.empty() ? TypeTreeIterator() : m_Records.back().node;
}

size_t SafeReadTransfer::GetFieldPosition() const
{
    return static_cast<size_t>(m_Records.empty() ? m_BasePosition : m_Records.back().start);
}

void SafeReadTransfer::SetVersion(int version)
{
    if (!m_Records.empty())
        m_Records.back().expectedVersion = version;
}

void SafeReadTransfer::SetCurrentTypeName(const char* type)
{
    if (!m_Records.empty())
        m_Records.back().requestedType = type;
}

bool SafeReadTransfer::IsCurrentVersion() const
{
    return !m_Records.empty() && m_Records.back().node.GetNode().version == m_Records.back().expectedVersion;
}

bool SafeReadTransfer::IsOldVersion(int version) const
{
    return !m_Records.empty() && m_Records.back().node.GetNode().version == version;
}

bool SafeReadTransfer::IsVersionSmallerOrEqual(int version) const
{
    return !m_Records.empty() && m_Records.back().node.GetNode().version <= version;
}

void SafeReadTransfer::TransferTypeless(uint32_t* byteCount, const char* name, uint32_t)
{
    int32_t count = 0;
    *byteCount = 0;
    if (!BeginArrayTransfer(name, KOVEX_COMMON_STRING("TypelessData"), count))
        return;
    EndArrayTransfer();
    // The bytes follow the count, where reading it left the cursor.
    if (count != 0 && m_Cache.CheckAvailable(static_cast<uint32_t>(count)))
        *byteCount = static_cast<uint32_t>(count);
}

void SafeReadTransfer::TransferTypelessData(uint32_t byteCount, void* destination)
{
    if (byteCount != 0 && destination != nullptr)
        m_Cache.Read(destination, byteCount);
}

void SafeReadTransfer::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    ConversionFunction* conversion = nullptr;
    if (BeginTransfer(name, "StreamingInfo", &conversion, true) == kSafeReadNotFound)
        return;
    Transfer(info.offset, "offset");
    Transfer(info.size, KOVEX_COMMON_STRING("size"));
    Transfer(info.path, "path");
    EndTransfer();
}
