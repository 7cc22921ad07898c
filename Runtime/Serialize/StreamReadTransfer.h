// The two stream readers: a class's fields read in declaration order from a
// CachedReader, with no names, versions or nodes. StreamReadSwappedTransfer
// reads data of the other byte order and reverses every 2-, 4- and 8-byte
// value (counts, lengths, references included); one-byte values, string
// characters and typeless bytes stay as they are.
//
// Counts read from the data are checked against the bytes left in the
// permitted range, at the fewest bytes an element takes, before anything is
// allocated: a corrupt count is reported as an out-of-range access and
// leaves the container empty.
//
// An object of a class of fixed stream layout (FixedStreamLayout.h) is read
// as one block when all its bytes lie in the locked block, and field by
// field otherwise, so a short stream is reported as for any other class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FixedStreamLayout.h"
#include "Runtime/Serialize/PPtrTransferHooks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamMinimumSize.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"

template <class Derived, bool kSwap>
class StreamReadTransferBase : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    explicit StreamReadTransferBase(uint32_t flags = kNoTransferInstructionFlags, MemLabel label = MemLabel::Default)
        : TransferBase(flags, label)
    {
    }

    CachedReader& GetCachedReader() { return m_Cache; }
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

    template <class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            m_Cache.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Cache.Read(data);
            if constexpr (kSwap)
                SwapEndianBytesInPlace(data);
        }
    }

    void ReadUInt64(uint64_t& value) { TransferBasicData(value); }
    void ReadDirect(void* destination, size_t size) { m_Cache.Read(destination, size); }
    void Align() { m_Cache.Align4(); }

    // The byte count of a typeless blob; a count the data cannot hold reads
    // as 0 (reported).
    void TransferTypeless(uint32_t* byteCount, const char*, uint32_t = kNoTransferMetaFlags)
    {
        uint32_t count;
        TransferBasicData(count);
        *byteCount = m_Cache.CheckAvailable(count) ? count : 0;
    }
    // The bytes themselves (skipped when destination is null), then Align.
    void TransferTypelessData(uint32_t byteCount, void* destination)
    {
        if (byteCount == 0)
            return;
        if (destination != nullptr)
            m_Cache.Read(destination, byteCount);
        else
            m_Cache.Skip(byteCount);
        m_Cache.Align4();
    }

    void TransferStreamingInfo(const char*, StreamingInfo& info)
    {
        TransferBasicData(info.offset);
        TransferBasicData(info.size);
        Transfer(info.path, "path");
        m_Cache.Align4();
    }

    template <class Container>
    void TransferSTLStyleArray(Container& container, uint32_t = kNoTransferMetaFlags)
    {
        typedef SerializeContainer<Container> Access;
        typedef typename Access::Element Element;
        const uint32_t count = ReadCount(MinimumStreamSize<Element>());
        if constexpr (Access::kContiguous)
        {
            if (!Access::Resize(container, count, m_MemLabel))
                Access::Resize(container, 0, m_MemLabel);
            const size_t size = Access::Size(container);
            Element* elements = Access::Data(container);
            if constexpr (kIsRawCopyableElement<Element>)
            {
                m_Cache.Read(elements, size * sizeof(Element));
                if constexpr (kSwap && kRawElementWordSize < Element >> 1)
                    SwapEndianWords(elements, size * sizeof(Element), kRawElementWordSize<Element>);
            }
            else
            {
                for (size_t i = 0; i < size; ++i)
                    Transfer(elements[i], "data");
            }
        }
        else
        {
            container.clear();
            for (uint32_t i = 0; i < count; ++i)
            {
                Element element{};
                Transfer(element, "data");
                Access::Insert(container, std::move(element));
            }
        }
    }

    // An array of references; the same layout as any container of them.
    template <class Container>
    void TransferPPtrArray(Container& references, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        Transfer(references, name, metaFlags);
    }

    template <class Reference>
    void TransferPPtr(Reference& reference)
    {
        int32_t fileID;
        int64_t pathID;
        TransferBasicData(fileID);
        TransferBasicData(pathID);
        if (m_Flags & kTransferPPtrsAsFileIDs)
            reference.SetInstanceID(ResolveFileAndLocalIDToInstanceID(fileID, pathID));
        else
            reference.SetInstanceID(fileID);
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    template <class T>
    void TransferValue(T& data)
    {
        if constexpr (kPlainStreamWordSize<T> != 0)
        {
            m_Cache.Read(data);
            if constexpr (kSwap && kPlainStreamWordSize < T >> 1)
                SwapEndianWords(&data, sizeof(T), kPlainStreamWordSize<T>);
        }
        else if constexpr (kFixedStreamLayout<T>)
        {
            if (!ReadFixedLayout(data))
                SerializeTraits<T>::Transfer(data, Self());
        }
        else
        {
            SerializeTraits<T>::Transfer(data, Self());
        }
    }

    // An object of fixed layout whose bytes lie in the locked block, read
    // with one check; false (the cursor unmoved) when they do not, or when
    // its Transfer left the layout it was measured at.
    template <class T>
    bool ReadFixedLayout(T& data)
    {
        FixedStreamLayoutMeasure measure(m_Flags, m_MemLabel);
        SerializeTraits<T>::Transfer(data, measure);
        const size_t size = measure.Size();
        return m_Cache.ReadInBlock(size, measure.Aligns(),
                                   [&](const uint8_t* bytes)
                                   {
                                       FixedStreamLayoutReader<kSwap> reader(bytes, size, m_Flags, m_MemLabel);
                                       SerializeTraits<T>::Transfer(data, reader);
                                       return reader.Taken();
                                   });
    }

    uint32_t ReadCount(size_t minElementSize)
    {
        uint32_t count;
        TransferBasicData(count);
        const uint64_t bytes = uint64_t(count) * (minElementSize == 0 ? 1 : minElementSize);
        return m_Cache.CheckAvailable(bytes) ? count : 0;
    }

protected:
    CachedReader m_Cache;
};

class StreamReadTransfer final : public StreamReadTransferBase<StreamReadTransfer, false>
{
public:
    using StreamReadTransferBase::StreamReadTransferBase;
};

class StreamReadSwappedTransfer final : public StreamReadTransferBase<StreamReadSwappedTransfer, true>
{
public:
    using StreamReadTransferBase::StreamReadTransferBase;
};
