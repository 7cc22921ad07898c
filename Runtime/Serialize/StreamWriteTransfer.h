// The stream writer: a class's fields written in declaration order into a
// CachedWriter, in this device's byte order (little-endian). The engine has
// no writer of the other byte order; the shared body below is a template
// only so that tests can make one for their data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/PPtrTransferHooks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"

// The target platform every writer the engine creates passes.
constexpr int kTargetPlatformThisDevice = -2;

// Shared body of the writer. Transfer drops the name and meta flags and hands the value to
// TransferValue, which either copies its bytes or runs the type's SerializeTraits; those call back
// into this class through Self(), so nested fields take the same path. Order and widths must match
// StreamReadTransferBase, because the stream carries no names to recover by.
template <class Derived, bool kSwap>
class StreamWriteTransferBase : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;

    explicit StreamWriteTransferBase(uint32_t flags = kNoTransferInstructionFlags,
                                     int targetPlatform = kTargetPlatformThisDevice)
        : TransferBase(flags, MemLabel::TempLabels), m_TargetPlatform(targetPlatform)
    {
    }

    CachedWriter& GetCachedWriter() { return m_Cache; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    bool NeedsByteSwap() const { return kSwap; }

    template <class T>
    void Transfer(T& data, const char*, uint32_t = kNoTransferMetaFlags)
    {
        TransferValue(data);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char*, const char*, uint32_t = kNoTransferMetaFlags)
    {
        TransferValue(data);
    }

    // Swaps in a local copy, so writing an object leaves its fields unchanged.
    template <class T>
    void TransferBasicData(const T& data)
    {
        if constexpr (kSwap && sizeof(T) > 1)
        {
            T swapped = data;
            SwapEndianBytesInPlace(swapped);
            m_Cache.Write(swapped);
        }
        else
        {
            m_Cache.Write(data);
        }
    }

    void Align() { m_Cache.Align4(); }

    // Writes the count alone; the bytes follow in a separate TransferTypelessData call, which is
    // given the count again.
    void TransferTypeless(uint32_t* byteCount, const char*, uint32_t = kNoTransferMetaFlags)
    {
        TransferBasicData(*byteCount);
    }
    void TransferTypelessData(uint32_t byteCount, const void* source)
    {
        if (byteCount != 0 && source != nullptr)
            m_Cache.Write(source, byteCount);
        m_Cache.Align4();
    }

    void TransferStreamingInfo(const char*, StreamingInfo& info)
    {
        TransferBasicData(info.offset);
        TransferBasicData(info.size);
        Transfer(info.path, "path");
        m_Cache.Align4();
    }

    // The count takes four bytes, then the elements follow with no padding of their own: three raw
    // 4-byte elements make 4 + 12 = 16 bytes. Contiguous raw elements go out in one write unless
    // their words need swapping, when each passes through Transfer to be reversed in a copy.
    template <class Container>
    void TransferSTLStyleArray(Container& container, uint32_t = kNoTransferMetaFlags)
    {
        typedef SerializeContainer<Container> Access;
        typedef typename Access::Element Element;
        const int32_t count = static_cast<int32_t>(Access::Size(container));
        TransferBasicData(count);
        if constexpr (Access::kContiguous)
        {
            Element* elements = Access::Data(container);
            if constexpr (kIsRawCopyableElement<Element> && !(kSwap && kRawElementWordSize < Element >> 1))
            {
                m_Cache.Write(elements, size_t(count) * sizeof(Element));
            }
            else
            {
                for (int32_t i = 0; i < count; ++i)
                    Transfer(elements[i], "data");
            }
        }
        else
        {
            for (const auto& stored : container)
            {
                // Transfer takes a non-const reference, but the loop sees each stored element as
                // const, so a copy is passed.
                Element element(stored);
                Transfer(element, "data");
            }
        }
    }

    // An array of references; the same layout as any container of them.
    template <class Container>
    void TransferPPtrArray(Container& references, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        Transfer(references, name, metaFlags);
    }

    // Both fields are written whichever way the flag is set, because the reader takes an int32 and
    // an int64 in either case. The flag has to agree on both sides: without it the first field is
    // an instance ID, which the reader would otherwise try to resolve as a file.
    template <class Reference>
    void TransferPPtr(Reference& reference)
    {
        SerializedObjectIdentifier identifier;
        if (m_Flags & kTransferPPtrsAsFileIDs)
            identifier = ResolveInstanceIDToFileAndLocalID(reference.GetInstanceID());
        else
            identifier.fileID = reference.GetInstanceID();
        TransferBasicData(identifier.fileID);
        TransferBasicData(identifier.pathID);
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    template <class T>
    void TransferValue(T& data)
    {
        // A plain type goes out as its whole sizeof(T) bytes. When swapping, each word is reversed
        // on its own: a 12-byte value of 4-byte words gets three reversals and its words keep
        // their order.
        if constexpr (kPlainStreamWordSize<T> != 0)
        {
            if constexpr (kSwap && kPlainStreamWordSize < T >> 1)
            {
                T swapped = data;
                SwapEndianWords(&swapped, sizeof(T), kPlainStreamWordSize<T>);
                m_Cache.Write(swapped);
            }
            else
            {
                m_Cache.Write(data);
            }
        }
        else
        {
            SerializeTraits<T>::Transfer(data, Self());
        }
    }

protected:
    CachedWriter m_Cache;
    int m_TargetPlatform;
};

// With kSwap false the swapping branches are dropped at compile time, so plain values and raw
// arrays are written straight from the object's memory.
class StreamWriteTransfer final : public StreamWriteTransferBase<StreamWriteTransfer, false>
{
public:
    using StreamWriteTransferBase::StreamWriteTransferBase;
};
