// Stand-in for the reference-remap transfer of the serialization subsystem:
// it walks a class's Transfer and hands every object reference's instance
// ID to a functor; with write back (the default) the reference then holds
// what the functor returned, without it the functor only looks (a
// reachability walk). The real kind replaces this file.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TransferBase.h"

// Receives each reference's current instance ID, 0 included, with the meta flags in force there.
// The result replaces the ID only when the transfer writes back.
class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() = default;
    virtual int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) = 0;
};

// Visits fields without moving their data: basic values, typeless blocks and streaming info are
// no-ops, while nested values recurse through SerializeTraits until TransferPPtr hands a reference
// to the functor.
class PPtrRemapTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    PPtrRemapTransfer(uint32_t flags, GenerateIDFunctor* functor, bool writeBack = true)
        : TransferBase(flags, MemLabel::TempAlloc), m_Functor(functor), m_WriteBack(writeBack)
    {
    }

    template <class T>
    void Transfer(T& data, const char*, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        // Flags must be pushed before descending and popped after, so nested references see them
        // but the next sibling does not.
        PushMetaFlag(metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        PopMetaFlag();
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T>
    void TransferBasicData(T&)
    {
    }
    void Align() {}
    void TransferTypeless(uint32_t*, const char*, uint32_t = kNoTransferMetaFlags) {}
    void TransferTypelessData(uint32_t, void*) {}
    void TransferStreamingInfo(const char*, StreamingInfo&) {}

    template <class Container>
    void TransferSTLStyleArray(Container& container, uint32_t = kNoTransferMetaFlags)
    {
        typedef typename SerializeContainer<Container>::Element Element;
        // Elements of basic type hold no references, so such arrays are skipped whole instead of
        // being visited value by value.
        if constexpr (SerializeContainer<Container>::kContiguous && !SerializeTraits<Element>::kIsBasicType)
        {
            Element* elements = SerializeContainer<Container>::Data(container);
            const size_t size = SerializeContainer<Container>::Size(container);
            for (size_t i = 0; i < size; ++i)
                Transfer(elements[i], "data");
        }
    }

    template <class Reference>
    void TransferPPtr(Reference& reference)
    {
        if (m_Functor == nullptr)
            return;
        const int32_t mapped = m_Functor->GenerateInstanceID(reference.GetInstanceID(), m_MetaFlags);
        // Without write back the returned ID is discarded and the reference stays untouched.
        if (m_WriteBack)
            reference.SetInstanceID(mapped);
    }

    void PushMetaFlag(uint32_t flag)
    {
        // The slot is clamped to the last entry, so nesting deeper than 64 cannot write past the
        // array; the depth itself keeps counting to pair pushes with pops.
        m_Stack[m_Depth < kMaxDepth ? m_Depth : kMaxDepth - 1] = m_MetaFlags;
        ++m_Depth;
        // Flags accumulate: with 1 in force, pushing 2 gives 3 for the nested fields, and the pop
        // restores 1.
        m_MetaFlags |= flag;
    }
    void PopMetaFlag()
    {
        if (m_Depth == 0)
            return;
        --m_Depth;
        m_MetaFlags = m_Stack[m_Depth < kMaxDepth ? m_Depth : kMaxDepth - 1];
    }

private:
    static constexpr int kMaxDepth = 64;
    GenerateIDFunctor* m_Functor;
    bool m_WriteBack;
    uint32_t m_MetaFlags = 0;
    uint32_t m_Stack[kMaxDepth] = {};
    int m_Depth = 0;
};
