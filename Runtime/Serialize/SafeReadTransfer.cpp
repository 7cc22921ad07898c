#include "Runtime/Serialize/SafeReadTransfer.h"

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
    : TransferBase(kNoTransferInstructionFlags, MemLabel::Default)
    , m_Records(MemLabel::TempAlloc)
    , m_Arrays(MemLabel::TempAlloc)
{
    m_Records.reserve(kReservedRecords);
    m_Arrays.reserve(kReservedRecords);
}

void SafeReadTransfer::SetupRead(const TypeTreeIterator& storedRoot, size_t basePosition, size_t byteSize,
                                 uint32_t flags, MemLabel label)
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
}

uint64_t SafeReadTransfer::Advance(uint64_t position, uint64_t bytes) const
{
    if (position >= m_PositionLimit || bytes >= m_PositionLimit - position)
        return m_PositionLimit;
    return position + bytes;
}

int32_t SafeReadTransfer::ReadCountAt(uint64_t position)
{
    int32_t count = 0;
    m_Cache.ReadAt(count, static_cast<size_t>(position));
    if (NeedsByteSwap())
        SwapEndianBytesInPlace(count);
    return count;
}

uint64_t SafeReadTransfer::SkipStoredField(const TypeTreeIterator& node, uint64_t position)
{
    const TypeTreeNode& stored = node.GetNode();
    if (stored.byteSize != -1 && (stored.metaFlags & kMetaChildAligned) == 0)
    {
        position = Advance(position, static_cast<uint32_t>(stored.byteSize));
    }
    else if (position >= m_PositionLimit)
    {
        return m_PositionLimit;
    }
    else if (stored.isArray)
    {
        const int32_t count = ReadCountAt(position);
        position = Advance(position, 4);
        const TypeTreeIterator size = node.Children();
        const TypeTreeIterator element = size.IsNull() ? size : size.Next();
        if (count > 0 && !element.IsNull())
        {
            const TypeTreeNode& elementNode = element.GetNode();
            if (IsVariableOrAligned(elementNode))
            {
                for (int32_t i = 0; i < count && position < m_PositionLimit; ++i)
                {
                    const uint64_t next = SkipStoredField(element, position);
                    // An element that takes no bytes makes every later one take none.
                    if (next == position)
                        break;
                    position = next;
                }
            }
            else
            {
                position = Advance(position, uint64_t(count) * static_cast<uint32_t>(elementNode.byteSize));
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && position < m_PositionLimit;
             child = child.Next())
            position = SkipStoredField(child, position);
    }
    if ((stored.metaFlags & kMetaAlignAfter) && position < m_PositionLimit)
        position = Advance(position, ((position + 3) & ~uint64_t(3)) - position);
    return position;
}

bool SafeReadTransfer::FindChild(PositionRecord& parent, const char* name, TypeTreeIterator& child,
                                 uint64_t& position)
{
    // From the child matched last: fields asked for in stored order are found at once.
    position = parent.lastChildPosition;
    for (child = parent.lastChild; !child.IsNull(); child = child.Next())
    {
        if (NamesEqual(child.Name(), name))
            return true;
        position = SkipStoredField(child, position);
    }
    // From the first child, accepting the older names of the field.
    const bool hasOlderNames = HasOlderNames(parent.requestedType, name);
    position = parent.start;
    for (child = parent.node.Children(); !child.IsNull(); child = child.Next())
    {
        const char* storedName = child.Name();
        if (NamesEqual(storedName, name) ||
            (hasOlderNames && IsAllowedOlderName(parent.requestedType, name, storedName)))
            return true;
        position = SkipStoredField(child, position);
    }
    return false;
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
            return kSafeReadNotFound;  // not set up
        if (!NamesEqual(name, m_OldBaseType.Name()))
            ReportDebugMessage("name != m_OldBaseType.Name ()", 0, "", __LINE__, kLogError, 0);
        m_Records.push_back(
            PositionRecord{m_OldBaseType, type, m_BasePosition, 1, m_BasePosition, m_OldBaseType.Children()});
        return kSafeReadMatchVariable;
    }

    const size_t parentIndex = m_Records.size() - 1;
    TypeTreeIterator child;
    uint64_t position = 0;
    if (!FindChild(m_Records[parentIndex], name, child, position))
        return kSafeReadNotFound;
    PositionRecord& parent = m_Records[parentIndex];
    parent.lastChild = child;
    parent.lastChildPosition = position;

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
            for (; index < k && position < m_PositionLimit; ++index)
            {
                const uint64_t next = SkipStoredField(child, position);
                if (next == position)
                    break;
                position = next;
            }
            array.cachedIndex = k;
            array.cachedPosition = position;
        }
        else
        {
            position = Advance(position, uint64_t(static_cast<uint32_t>(k)) * static_cast<uint32_t>(stored.byteSize));
        }
        array.elementIndex = k + 1;
    }

    m_Records.push_back(PositionRecord{child, type, position, 1, position, child.Children()});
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
    const TypeTreeIterator element = size.IsNull() ? size : size.Next();
    uint64_t elementSize = 1;
    if (!element.IsNull() && element.GetNode().byteSize > 0)
        elementSize = static_cast<uint32_t>(element.GetNode().byteSize);
    // A negative count is as corrupt as a huge one: both are reported here.
    const uint64_t bytes = 4 + uint64_t(static_cast<uint32_t>(count)) * elementSize;
    if (!m_Cache.CheckAvailable(static_cast<size_t>(array.start), bytes))
        return 0;
    return static_cast<uint32_t>(count);
}

void SafeReadTransfer::SelectFixedElement(uint64_t firstElement, int32_t elementSize, size_t i)
{
    PositionRecord& element = m_Records.back();
    element.start = Advance(firstElement, uint64_t(i) * static_cast<uint32_t>(elementSize));
    element.lastChildPosition = element.start;
    element.lastChild = element.node.Children();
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
