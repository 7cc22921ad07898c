// Reading stored type trees: the blob form of newer files (the node records
// and the string buffer as they lie in memory) and the old recursive form
// (per node two texts, a few integers and the children). Both come from
// files and are checked so that no stored value can make a later reader
// leave the tree.
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
constexpr uint32_t kMaxStoredChildCount = 5000;
constexpr int kMaxStoredNestingLevel = 50;

bool ReadUInt32(const uint8_t*& cursor, const uint8_t* end, bool swap, uint32_t& value)
{
    if (end - cursor < 4)
        return false;
    std::memcpy(&value, cursor, 4);
    cursor += 4;
    if (swap)
        value = SwapEndianBytes(value);
    return true;
}

bool IsValidStringOffset(uint32_t offset, size_t bufferSize)
{
    if (offset & kCommonStringFlag)
        return IsCommonStringStart(offset & ~kCommonStringFlag);
    return offset < bufferSize;
}

bool ReadBlobTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    const uint8_t* at = cursor;
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    if (!ReadUInt32(at, end, swap, nodeCount) || !ReadUInt32(at, end, swap, stringSize))
        return false;
    const uint64_t needed = uint64_t(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    if (needed > static_cast<uint64_t>(end - at))
        return false;
    // A tree without a root, or strings without their last NUL, could send
    // navigation or name reads outside the tree.
    if (nodeCount == 0 || (stringSize != 0 && at[needed - 1] != '\0'))
        return false;

    dynamic_array<TypeTreeNode>& nodes = tree.GetNodes();
    dynamic_array<char>& strings = tree.GetStringBuffer();
    if (!nodes.resize_uninitialized(nodeCount) || !strings.resize_uninitialized(stringSize))
        return false;
    std::memcpy(nodes.data(), at, size_t(nodeCount) * sizeof(TypeTreeNode));
    at += size_t(nodeCount) * sizeof(TypeTreeNode);
    if (stringSize != 0)
        std::memcpy(strings.data(), at, stringSize);
    at += stringSize;

    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        TypeTreeNode& node = nodes[i];
        if (swap)
        {
            SwapEndianBytesInPlace(node.version);
            SwapEndianBytesInPlace(node.typeStrOffset);
            SwapEndianBytesInPlace(node.nameStrOffset);
            SwapEndianBytesInPlace(node.byteSize);
            SwapEndianBytesInPlace(node.index);
            SwapEndianBytesInPlace(node.metaFlags);
        }
        if (!IsValidStringOffset(node.typeStrOffset, stringSize) ||
            !IsValidStringOffset(node.nameStrOffset, stringSize))
            return false;
        // One root, and every node at most one level below the one before.
        const bool depthOk = i == 0 ? node.depth == 0 : node.depth >= 1 && node.depth <= nodes[i - 1].depth + 1;
        if (!depthOk)
            return false;
    }
    cursor = at;
    return true;
}

const char* ReadStoredText(const uint8_t*& cursor, const uint8_t* end)
{
    const void* nul = std::memchr(cursor, '\0', static_cast<size_t>(end - cursor));
    if (nul == nullptr)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(nul) + 1;
    return text;
}

bool ReportInvalidHeader()
{
    ReportDebugMessage("Fatal error while reading file. Header is invalid!", 0, "", __LINE__, kLogError, 0);
    return false;
}

bool ReadOldTypeTreeNode(TypeTree& tree, size_t index, const uint8_t*& cursor, const uint8_t* end, int version,
                         bool swap, int level)
{
    if (level >= kMaxStoredNestingLevel)
        return ReportInvalidHeader();
    const char* type = ReadStoredText(cursor, end);
    if (type == nullptr)
        return false;
    const char* name = ReadStoredText(cursor, end);
    if (name == nullptr)
        return false;
    const TypeTreeIterator node(&tree, index);
    if (std::strcmp(type, "SInt32") == 0)
        type = KOVEX_COMMON_STRING("int");
    else if (std::strcmp(type, "UInt32") == 0)
        type = KOVEX_COMMON_STRING("unsigned int");
    tree.SetType(node, type);
    tree.SetName(node, name);

    uint32_t byteSize = 0, storedIndex = 0, isArray = 0, nodeVersion = 0, metaFlags = 0, childCount = 0, ignored = 0;
    bool ok = ReadUInt32(cursor, end, swap, byteSize);
    if (version == 3)
    {
        ok = ok && ReadUInt32(cursor, end, swap, isArray) && ReadUInt32(cursor, end, swap, nodeVersion);
    }
    else
    {
        if (version == 2)
            ok = ok && ReadUInt32(cursor, end, swap, ignored);
        ok = ok && ReadUInt32(cursor, end, swap, storedIndex) && ReadUInt32(cursor, end, swap, isArray) &&
             ReadUInt32(cursor, end, swap, nodeVersion) && ReadUInt32(cursor, end, swap, metaFlags);
    }
    ok = ok && ReadUInt32(cursor, end, swap, childCount);
    if (!ok)
        return false;

    TypeTreeNode& stored = tree.GetNode(index);
    stored.byteSize = static_cast<int32_t>(byteSize);
    stored.isArray = static_cast<uint8_t>(isArray & 0xff);
    stored.version = static_cast<int16_t>(nodeVersion & 0xffff);
    if (version != 3)
    {
        stored.index = static_cast<int32_t>(storedIndex);
        stored.metaFlags = metaFlags;
    }
    if (childCount > kMaxStoredChildCount)
        return ReportInvalidHeader();

    for (uint32_t i = 0; i < childCount; ++i)
    {
        const TypeTreeIterator child = tree.AddChild(TypeTreeIterator(&tree, index));
        if (child.GetIndex() == index)
            return false; // out of memory
        if (!ReadOldTypeTreeNode(tree, child.GetIndex(), cursor, end, version, swap, level + 1))
            return false;
    }
    return true;
}
}

bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int fileFormatVersion, bool swap)
{
    tree.Reset();
    if (cursor == nullptr || end < cursor)
        return false;
    const uint8_t* at = cursor;
    const bool read = fileFormatVersion == 10 || fileFormatVersion > 11
                          ? ReadBlobTypeTree(tree, at, end, swap)
                          : ReadOldTypeTreeNode(tree, 0, at, end, fileFormatVersion, swap, 0);
    if (!read)
    {
        tree.Reset();
        return false;
    }
    cursor = at;
    return true;
}
