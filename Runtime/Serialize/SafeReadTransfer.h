// Reads an object stored with another layout than its class's current one.
// The class's Transfer asks for its fields by name and type in its own
// order; each is looked up among the stored children of the current node,
// its position computed from the stored tree (skipping the stored fields in
// between) and read there: directly when the stored type is the requested
// one, through a registered conversion when it differs, not at all when the
// field is missing, so the member keeps its default. Stored fields nobody
// asks for are never read.
//
// Every position comes from the stored tree, which comes from a file: they
// are computed with saturating arithmetic, every read goes through the
// range checks of the CachedReader, and counts are checked against the
// fewest bytes their stored elements take before anything is allocated for
// them. Positions and names are found through the tree's layout, so the
// work stays linear in the tree and the data whatever the tree holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/PPtrTransferHooks.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeLayout.h"

// What BeginTransfer found.
enum SafeReadMatch
{
    kSafeReadOtherType = -1,    // another stored type; convert or leave
    kSafeReadNotFound = 0,      // no such field; skip it
    kSafeReadMatchVariable = 1, // variable size or aligned: read through the value's transfer
    kSafeReadMatchFixed = 2,    // fixed size, no alignment: its bytes lie at the field's start
};

// The array elements one read of `bytes` of data may visit. Elements that
// take no bytes (records with no stored fields) cost work and memory all the
// same, so a read charges every element one unit against this, whether or
// not it consumes bytes. The budget is a small multiple of the input, slack
// included, so that a small input cannot make tens of thousands of records;
// the floor leaves a tiny input room for a few empty ones.
constexpr uint64_t kElementBudgetPerByte = 4;
constexpr uint64_t kElementBudgetFloor = 64;
constexpr uint64_t ElementBudgetForBytes(uint64_t bytes)
{
    return kElementBudgetPerByte * bytes + kElementBudgetFloor;
}

class SafeReadTransfer : public TransferBase
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;

    SafeReadTransfer();

    // The creator then binds GetCachedReader() to [basePosition,
    // basePosition + byteSize) of the source. A reader of many objects of
    // one stored type passes the type's layout, built once; without one the
    // transfer builds its own.
    void SetupRead(const TypeTreeIterator& storedRoot, size_t basePosition, size_t byteSize, uint32_t flags,
                   MemLabel label, const TypeTreeLayout* layout = nullptr);
    CachedReader& GetCachedReader() { return m_Cache; }

    int BeginTransfer(const char* name, const char* type, ConversionFunction** conversion, bool matchAnyType);
    void EndTransfer();
    // False when the array is not stored; count is then left as it was.
    bool BeginArrayTransfer(const char* name, const char* type, int32_t& count);
    void EndArrayTransfer();
    // Whether the last field's transfer found it.
    bool DidReadLastField() const { return m_DidReadLastField; }

    // The element count of the array just begun (BeginArrayTransfer), checked against the bytes
    // the stored elements need and charged against the read's element budget (reported and 0
    // when they do not fit).
    uint32_t CheckedElementCount(int32_t count);

    void SetVersion(int version);
    void SetCurrentTypeName(const char* type);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    bool NeedsByteSwap() const { return (m_Flags & kTransferSwapEndian) != 0; }

    // The current field's stored node and the absolute position of its data.
    TypeTreeIterator GetFieldNode() const;
    size_t GetFieldPosition() const;

    // Reads the current field's stored bytes as a T, in this device's order.
    template <class T>
    void ReadStoredValue(T& value)
    {
        m_Cache.ReadAt(value, GetFieldPosition());
        if (NeedsByteSwap())
            SwapEndianBytesInPlace(value);
    }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t = kNoTransferMetaFlags)
    {
        TransferField(data, name, SerializeTraits<T>::GetTypeString(), false);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* type, uint32_t = kNoTransferMetaFlags)
    {
        TransferField(data, name, type, false);
    }

    // A field taken whatever type its stored node names (its children are
    // still looked up by name and type).
    template <class T>
    void TransferAnyType(T& data, const char* name, const char* type)
    {
        TransferField(data, name, type, true);
    }
    // An array field of any stored type, its elements too when asked.
    template <class Container>
    void TransferArrayAnyType(Container& container, const char* name, bool elementsOfAnyType)
    {
        ConversionFunction* conversion = nullptr;
        if (BeginTransfer(name, KOVEX_COMMON_STRING("vector"), &conversion, true) == kSafeReadNotFound)
            return;
        ReadStoredArray(container, elementsOfAnyType);
        EndTransfer();
    }

    template <class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            ReadStoredValue(byte);
            data = byte != 0;
        }
        else
        {
            ReadStoredValue(data);
        }
    }

    // Positions come from the stored tree; nothing to do here.
    void Align() {}

    void TransferTypeless(uint32_t* byteCount, const char* name, uint32_t = kNoTransferMetaFlags);
    void TransferTypelessData(uint32_t byteCount, void* destination);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    // Elements that are references accept any stored reference type.
    template <class Container>
    void TransferSTLStyleArray(Container& container, uint32_t = kNoTransferMetaFlags)
    {
        ReadStoredArray(container, SerializeTraits<typename SerializeContainer<Container>::Element>::kIsReference);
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
        if (m_Flags & kTransferPPtrsAsFileIDs)
        {
            // Missing halves resolve as (0, 0).
            int32_t fileID = 0;
            int64_t pathID = 0;
            Transfer(fileID, "m_FileID");
            Transfer(pathID, "m_PathID");
            reference.SetInstanceID(ResolveFileAndLocalIDToInstanceID(fileID, pathID));
        }
        else
        {
            int32_t instanceID = reference.GetInstanceID();
            Transfer(instanceID, "m_FileID");
            reference.SetInstanceID(instanceID);
        }
    }

private:
    struct PositionRecord
    {
        TypeTreeIterator node;
        const char* requestedType;
        uint64_t start;
        int32_t expectedVersion;
        // Where the search for the next field starts.
        TypeTreeIterator lastChild;
        // A child whose position is known: the first of a run of count-free
        // siblings or a child that is not count-free.
        uint32_t anchor;
        uint64_t anchorPosition;
    };
    struct ArrayRecord
    {
        int32_t elementIndex;
        uint64_t cachedPosition;
        int32_t cachedIndex;
        size_t owner; // the position record of the array node
    };

    template <class T>
    void TransferField(T& data, const char* name, const char* type, bool matchAnyType)
    {
        ConversionFunction* conversion = nullptr;
        const int match = BeginTransfer(name, type, &conversion, matchAnyType);
        if (match == kSafeReadNotFound)
            return;
        if (match > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (conversion != nullptr)
            conversion(&data, *this);
        EndTransfer();
    }

    template <class Container>
    void ReadStoredArray(Container& container, bool elementsOfAnyType);

    // Moves the fixed-size element record to element i.
    void SelectFixedElement(uint64_t firstElement, int32_t elementSize, size_t i);

    PositionRecord MakeRecord(const TypeTreeIterator& node, const char* type, uint64_t position) const;
    uint64_t SkipStoredField(size_t node, uint64_t position);
    uint64_t SkipStoredElements(size_t element, int32_t count, uint64_t position);
    uint64_t Advance(uint64_t position, uint64_t bytes) const;
    uint64_t AdvanceBy(uint64_t position, uint32_t layoutBytes) const;
    int32_t ReadCountAt(uint64_t position);
    bool FindChild(PositionRecord& parent, const char* name, TypeTreeIterator& child, uint64_t& position);
    uint64_t PositionOfChild(PositionRecord& parent, uint32_t child);

    CachedReader m_Cache;
    uint64_t m_BasePosition = 0;
    uint64_t m_ByteSize = 0;
    // Positions beyond the object saturate here; reads there are reported.
    uint64_t m_PositionLimit = 0;
    TypeTreeIterator m_OldBaseType;
    const TypeTreeLayout* m_Layout = nullptr;
    TypeTreeLayout m_OwnLayout;
    dynamic_array<PositionRecord> m_Records;
    dynamic_array<ArrayRecord> m_Arrays;
    bool m_DidReadLastField = false;
    uint64_t m_ElementBudget = 0;
    bool m_ElementBudgetReported = false;
};

template <class Container>
void SafeReadTransfer::ReadStoredArray(Container& container, bool elementsOfAnyType)
{
    typedef SerializeContainer<Container> Access;
    typedef typename Access::Element Element;
    typedef SerializeTraits<Element> ElementTraits;

    int32_t storedCount = 0;
    if (!BeginArrayTransfer(KOVEX_COMMON_STRING("Array"), KOVEX_COMMON_STRING("Array"), storedCount))
        return;
    const uint32_t count = CheckedElementCount(storedCount);

    if constexpr (Access::kContiguous)
    {
        if (!Access::Resize(container, count, m_MemLabel))
            Access::Resize(container, 0, m_MemLabel);
    }
    else
    {
        container.clear();
    }
    const size_t size = Access::kContiguous ? Access::Size(container) : count;
    if (size == 0)
    {
        EndArrayTransfer();
        return;
    }

    ConversionFunction* conversion = nullptr;
    const int match =
        BeginTransfer(KOVEX_COMMON_STRING("data"), ElementTraits::GetTypeString(), &conversion, elementsOfAnyType);
    if (match == kSafeReadNotFound)
    {
        EndArrayTransfer();
        return;
    }
    m_Arrays.back().elementIndex = 0;

    if (match == kSafeReadMatchFixed)
    {
        // Plain elements: element i lies at first + i x stored element size.
        const uint64_t first = m_Records.back().start;
        const int32_t elementSize = m_Records.back().node.GetNode().byteSize;
        // Scalars only: a compound's stored members may differ from its own.
        if constexpr (Access::kContiguous && ElementTraits::kIsBasicType && kIsRawCopyableElement<Element>)
        {
            if (elementSize == static_cast<int32_t>(sizeof(Element)))
            {
                Element* elements = Access::Data(container);
                m_Cache.ReadBytesAt(elements, size * sizeof(Element), static_cast<size_t>(first));
                if constexpr (sizeof(Element) > 1)
                    if (NeedsByteSwap())
                        SwapEndianWords(elements, size * sizeof(Element), sizeof(Element));
                EndTransfer();
                EndArrayTransfer();
                return;
            }
        }
        for (size_t i = 0; i < size; ++i)
        {
            SelectFixedElement(first, elementSize, i);
            if constexpr (Access::kContiguous)
            {
                ElementTraits::Transfer(Access::Data(container)[i], *this);
            }
            else
            {
                Element element{};
                ElementTraits::Transfer(element, *this);
                Access::Insert(container, std::move(element));
            }
        }
        EndTransfer();
    }
    else
    {
        // Variable-size or converted elements, each asked for on its own.
        EndTransfer();
        for (size_t i = 0; i < size; ++i)
        {
            if constexpr (Access::kContiguous)
            {
                TransferField(Access::Data(container)[i], KOVEX_COMMON_STRING("data"), ElementTraits::GetTypeString(),
                              elementsOfAnyType);
            }
            else
            {
                Element element{};
                TransferField(element, KOVEX_COMMON_STRING("data"), ElementTraits::GetTypeString(), elementsOfAnyType);
                Access::Insert(container, std::move(element));
            }
        }
    }
    EndArrayTransfer();
}
