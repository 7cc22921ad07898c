#include "Runtime/Serialize/TypeTreeTransfer.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectData, size_t objectSize)
    : TransferBase(flags, MemLabel::TempLabels), m_Tree(tree), m_ObjectData(static_cast<const uint8_t*>(objectData)),
      m_ObjectSize(objectSize)
{
}

void TypeTreeTransfer::SetSecondaryDataRange(const void* data, size_t size)
{
    m_SecondaryData = static_cast<const uint8_t*>(data);
    m_SecondarySize = size;
}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* type, const void* data, uint32_t metaFlags)
{
    TypeTreeIterator node;
    if (m_Current.IsNull())
    {
        node = m_Tree.Root();
        m_Tree.GetNode(0).metaFlags = metaFlags;
    }
    else
    {
        node = m_Tree.AddChild(m_Current);
        // Meta flags are inherited down the tree, all but "a child is aligned".
        const uint32_t inherited = m_Tree.GetNode(m_Current.GetIndex()).metaFlags;
        m_Tree.GetNode(node.GetIndex()).metaFlags = (metaFlags | inherited) & ~uint32_t(kMetaChildAligned);
    }
    m_Tree.SetType(node, type);
    m_Tree.SetName(node, name);
    TypeTreeNode& created = m_Tree.GetNode(node.GetIndex());
    created.byteSize = 0;
    if ((created.metaFlags & kMetaUnindexed) && (m_Flags & kTransferSkipUnindexed))
        created.index = -1;
    else
        created.index = m_NextIndex++;

    if (data != nullptr && m_ObjectData != nullptr)
    {
        // Unsigned differences: an address below a range start wraps past its size.
        const uintptr_t address = reinterpret_cast<uintptr_t>(data);
        const uintptr_t offset = address - reinterpret_cast<uintptr_t>(m_ObjectData);
        const uintptr_t secondary = address - reinterpret_cast<uintptr_t>(m_SecondaryData);
        if (offset < m_ObjectSize)
            m_Tree.SetByteOffset(node, static_cast<int32_t>(offset));
        else if (m_SecondaryData != nullptr && secondary < m_SecondarySize)
            m_Tree.SetByteOffset(node, static_cast<int32_t>(secondary | 0x80000000u));
    }
    m_Current = node;
}

void TypeTreeTransfer::EndTransfer()
{
    const TypeTreeIterator child = m_Current;
    const TypeTreeIterator parent = child.Parent();
    m_Current = parent;
    if (parent.IsNull())
        return;
    const TypeTreeNode& closed = m_Tree.GetNode(child.GetIndex());
    TypeTreeNode& owner = m_Tree.GetNode(parent.GetIndex());
    owner.byteSize = owner.byteSize != -1 && closed.byteSize != -1 ? owner.byteSize + closed.byteSize : -1;
    if (closed.metaFlags & kMetaChildAligned)
        owner.metaFlags |= kMetaChildAligned;
}

void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* type, const void* sizeData, uint32_t metaFlags)
{
    BeginTransfer(name, type, nullptr, metaFlags);
    m_Tree.GetNode(m_Current.GetIndex()).isArray = 1;
    DeclareLeaf(KOVEX_COMMON_STRING("size"), KOVEX_COMMON_STRING("int"), sizeData, 4, kNoTransferMetaFlags);
}

void TypeTreeTransfer::EndArrayTransfer()
{
    SetCurrentByteSize(-1);
    EndTransfer();
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (!m_Current.IsNull())
        m_Tree.GetNode(m_Current.GetIndex()).version = static_cast<int16_t>(version);
}

void TypeTreeTransfer::AddMetaFlag(uint32_t metaFlags)
{
    if (!m_Current.IsNull())
        m_Tree.GetNode(m_Current.GetIndex()).metaFlags |= metaFlags;
}

void TypeTreeTransfer::Align()
{
    if (m_Current.IsNull())
        return;
    const TypeTreeIterator first = m_Current.Children();
    if (first.IsNull())
        return;
    m_Tree.GetNode(first.Last().GetIndex()).metaFlags |= kMetaAlignAfter;
    m_Tree.GetNode(m_Current.GetIndex()).metaFlags |= kMetaChildAligned;
}

void TypeTreeTransfer::SetCurrentByteSize(int32_t size)
{
    if (!m_Current.IsNull())
        m_Tree.GetNode(m_Current.GetIndex()).byteSize = size;
}

void TypeTreeTransfer::DeclareLeaf(const char* name, const char* type, const void* data, int32_t size,
                                   uint32_t metaFlags)
{
    BeginTransfer(name, type, data, metaFlags);
    SetCurrentByteSize(size);
    EndTransfer();
}

void TypeTreeTransfer::DeclareReferenceFields()
{
    DeclareLeaf("m_FileID", KOVEX_COMMON_STRING("int"), nullptr, 4, kMetaInternalNode);
    DeclareLeaf("m_PathID", KOVEX_COMMON_STRING("SInt64"), nullptr, 8, kMetaInternalNode);
}

void TypeTreeTransfer::TransferTypeless(uint32_t* byteCount, const char* name, uint32_t metaFlags)
{
    BeginArrayTransfer(name, KOVEX_COMMON_STRING("TypelessData"), byteCount, metaFlags);
    DeclareLeaf(KOVEX_COMMON_STRING("data"), KOVEX_COMMON_STRING("UInt8"), nullptr, 1, kNoTransferMetaFlags);
    EndArrayTransfer();
    Align();
}

void TypeTreeTransfer::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    BeginTransfer(name, "StreamingInfo", &info, kNoTransferMetaFlags);
    DeclareLeaf("offset", KOVEX_COMMON_STRING("unsigned int"), &info.offset, 4, kNoTransferMetaFlags);
    DeclareLeaf(KOVEX_COMMON_STRING("size"), KOVEX_COMMON_STRING("unsigned int"), &info.size, 4, kNoTransferMetaFlags);
    Transfer(info.path, "path");
    EndTransfer();
}
