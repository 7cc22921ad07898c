// Describes a class's serialized layout as a type tree by running its
// Transfer: each field opens a node (name, type, meta flags inherited from
// its parent, byte offset inside the object), scalars give their byte size,
// containers an "Array" with "size" and "data", and every Align marks the
// node before it with kMetaAlignAfter so that the safe read finds the same
// positions as the stream kinds without the class's help.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class TypeTreeTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    // objectData/objectSize: the object the tree is made from, for the
    // nodes' byte offsets (null for none).
    TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectData = nullptr, size_t objectSize = 0);
    // A second range whose offsets are stored with bit 31 set (a script's
    // instance data).
    void SetSecondaryDataRange(const void* data, size_t size);

    void BeginTransfer(const char* name, const char* type, const void* data, uint32_t metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* type, const void* sizeData, uint32_t metaFlags);
    void EndArrayTransfer();

    void SetVersion(int version);
    void AddMetaFlag(uint32_t metaFlags);
    void Align();

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* type, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        BeginTransfer(name, type, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template <class T>
    void TransferBasicData(T&)
    {
        SetCurrentByteSize(sizeof(T));
    }

    void TransferTypeless(uint32_t* byteCount, const char* name, uint32_t metaFlags = kNoTransferMetaFlags);
    void TransferTypelessData(uint32_t, const void*) {}
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    template <class Container>
    void TransferSTLStyleArray(Container&, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        typedef typename SerializeContainer<Container>::Element Element;
        int32_t size = 0;
        BeginArrayTransfer(KOVEX_COMMON_STRING("Array"), KOVEX_COMMON_STRING("Array"), &size, metaFlags);
        Element element{};
        Transfer(element, KOVEX_COMMON_STRING("data"));
        EndArrayTransfer();
    }

    // An array of references; the same layout as any container of them.
    template <class Container>
    void TransferPPtrArray(Container& references, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        Transfer(references, name, metaFlags);
    }

    template <class Reference>
    void TransferPPtr(Reference&)
    {
        DeclareReferenceFields();
    }

    TypeTree& GetTypeTree() { return m_Tree; }
    TypeTreeIterator GetCurrentNode() const { return m_Current; }

private:
    void SetCurrentByteSize(int32_t size);
    void DeclareLeaf(const char* name, const char* type, const void* data, int32_t size, uint32_t metaFlags);
    void DeclareReferenceFields();

    TypeTree& m_Tree;
    TypeTreeIterator m_Current;
    const uint8_t* m_ObjectData;
    size_t m_ObjectSize;
    const uint8_t* m_SecondaryData = nullptr;
    size_t m_SecondarySize = 0;
    int32_t m_NextIndex = 0;
};

// Resets tree and fills it with the layout of object, whose root node is
// "Base" typed typeName.
template <class T>
void GenerateTypeTree(T& object, const char* typeName, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    TypeTreeTransfer transfer(tree, flags, &object, sizeof(T));
    transfer.TransferWithTypeString(object, KOVEX_COMMON_STRING("Base"), typeName);
}
