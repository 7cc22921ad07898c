// The transfer that visits only object references: each reference's
// instance ID goes to a functor, which answers the ID to keep; with write
// back on, the answer replaces the field. Cloning points copies at copies
// this way; collection walks (garbage collection, dependencies) look
// without writing back. The meta flags of enclosing declarations are OR-ed
// into each reference's, so a reference inside a strongly held array is
// strong too.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TransferBase.h"

// Whether a value's transfer can meet a reference: scalars and strings
// cannot, so their containers are passed over.
template <class T>
constexpr bool kMayHoldReference = !SerializeTraits<T>::kIsBasicType;
template <MemLabel kLabel>
constexpr bool kMayHoldReference<BasicEngineString<kLabel>> = false;
template <class First, class Second>
constexpr bool kMayHoldReference<std::pair<First, Second>> = kMayHoldReference<First> || kMayHoldReference<Second>;

class GenerateIDFunctor
{
public:
    // The instance ID to keep for a reference holding instanceID.
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class PPtrRemapTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;

    PPtrRemapTransfer(uint32_t flags, bool writeBack) : TransferBase(flags, MemLabel::TempAlloc), m_WriteBack(writeBack)
    {
        m_MetaFlags.reserve(4);
        m_MetaFlags.push_back(0);
    }
    PPtrRemapTransfer(uint32_t flags, GenerateIDFunctor* functor, bool writeBack = true)
        : PPtrRemapTransfer(flags, writeBack)
    {
        m_Functor = functor;
    }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }
    bool GetWriteBack() const { return m_WriteBack; }

    template <class T>
    void Transfer(T& data, const char*, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        // Plain data holds no references.
        if constexpr (!SerializeTraits<T>::kIsBasicType)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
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
        typedef SerializeContainer<Container> Access;
        typedef typename Access::Element Element;
        if constexpr (Access::kContiguous && !SerializeTraits<Element>::kIsBasicType)
        {
            Element* elements = Access::Data(container);
            const size_t size = Access::Size(container);
            for (size_t i = 0; i < size; ++i)
                Transfer(elements[i], "data");
        }
        else if constexpr (!Access::kContiguous && kMayHoldReference<Element>)
        {
            // Ordered containers hold their elements const: each is visited
            // in a copy, and with write back the container is refilled from
            // the copies, so a set or map keyed by references is sorted by
            // the answers.
            std::vector<Element> elements(container.begin(), container.end());
            for (Element& element : elements)
                Transfer(element, "data");
            if (m_WriteBack)
            {
                container.clear();
                for (Element& element : elements)
                    Access::Insert(container, std::move(element));
            }
        }
    }

    // One push around the whole array; each element in order.
    template <class Container>
    void TransferPPtrArray(Container& references, const char*, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        if (metaFlags != 0)
            PushMetaFlag(metaFlags);
        for (auto& reference : references)
            TransferPPtr(reference);
        if (metaFlags != 0)
            PopMetaFlag();
    }

    template <class Reference>
    void TransferPPtr(Reference& reference)
    {
        if (m_Functor == nullptr)
            return;
        const int32_t mapped = m_Functor->GenerateInstanceID(reference.GetInstanceID(), m_CurrentMetaFlags);
        if (m_WriteBack)
            reference.SetInstanceID(mapped);
    }

    void PushMetaFlag(uint32_t flags)
    {
        m_CurrentMetaFlags |= flags;
        m_MetaFlags.push_back(m_CurrentMetaFlags);
    }
    void PopMetaFlag()
    {
        if (m_MetaFlags.size() > 1)
            m_MetaFlags.pop_back();
        m_CurrentMetaFlags = m_MetaFlags.back();
    }

private:
    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<uint32_t> m_MetaFlags{MemLabel::TempAlloc};
    uint32_t m_CurrentMetaFlags = 0;
    bool m_WriteBack;
};
