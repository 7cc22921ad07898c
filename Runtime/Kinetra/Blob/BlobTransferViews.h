// How the core's relocatable records meet the transfer kinds of serialized
// files. The records live in one allocator and hold self-relative offsets,
// so they cannot be ordinary containers; while an owner transfers such a
// record it names its allocator as the current blob allocator, and the
// records hand the kinds views that allocate from it:
// - BlobVectorView: a "vector" whose elements are allocated (zero-filled)
//   from the allocator when read; the memory of a previous array stays.
// - StaticVectorView: a "staticvector", a fixed array whose stored count may
//   exceed its capacity (the surplus is read and dropped).
// - OffsetPtrView: an "OffsetPtr" whose sub-record is made on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The allocator of the record being transferred on this thread.
kinetra::memory::Allocator* GetCurrentBlobAllocator();
class BlobAllocatorScope
{
public:
    explicit BlobAllocatorScope(kinetra::memory::Allocator* allocator);
    ~BlobAllocatorScope();
    BlobAllocatorScope(const BlobAllocatorScope&) = delete;
    BlobAllocatorScope& operator=(const BlobAllocatorScope&) = delete;

private:
    kinetra::memory::Allocator* m_Previous;
};

// A new T in the current blob allocator; null without one or without memory.
template <class T>
T* NewBlobRecord()
{
    kinetra::memory::Allocator* allocator = GetCurrentBlobAllocator();
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->Allocate(sizeof(T), alignof(T) < 8 ? 8 : alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}

template <class T>
struct BlobVectorView
{
    BlobArray<T>& array;
};

template <class T>
struct SerializeTraits<BlobVectorView<T>> : SerializeTraitsContainer<BlobVectorView<T>>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("vector"); }
};

template <class T>
struct SerializeContainer<BlobVectorView<T>>
{
    typedef T Element;
    static constexpr bool kContiguous = true;
    static size_t Size(const BlobVectorView<T>& c) { return c.array.count; }
    static T* Data(BlobVectorView<T>& c) { return c.array.data.Get(); }
    // Counts reach here checked against the stored bytes.
    static bool Resize(BlobVectorView<T>& c, size_t count, MemLabel)
    {
        if (count == c.array.count)
            return true;
        if (count == 0)
        {
            c.array.count = 0;
            c.array.data.Set(nullptr);
            return true;
        }
        kinetra::memory::Allocator* allocator = GetCurrentBlobAllocator();
        void* memory = allocator != nullptr && count <= SIZE_MAX / sizeof(T)
                           ? allocator->Allocate(count * sizeof(T), alignof(T) < 4 ? 4 : alignof(T))
                           : nullptr;
        if (memory == nullptr)
            return false;
        T* elements = static_cast<T*>(memory);
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T();
        c.array.data.Set(elements);
        c.array.count = static_cast<uint32_t>(count);
        return true;
    }
};

template <class T, size_t kCapacity>
struct StaticVectorView
{
    T (&fixed)[kCapacity];
    size_t size = kCapacity;
    // Stored elements beyond the capacity land here and are dropped.
    dynamic_array<T> overflow{MemLabel::TempAlloc};

    // Copies what a read put into the overflow back into the fixed array.
    void Finish()
    {
        if (size > kCapacity)
            std::memcpy(fixed, overflow.data(), sizeof(fixed));
    }
};

template <class T, size_t kCapacity>
struct SerializeTraits<StaticVectorView<T, kCapacity>> : SerializeTraitsContainer<StaticVectorView<T, kCapacity>>
{
    static const char* GetTypeString() { return "staticvector"; }
    template <class TransferFunction>
    static void Transfer(StaticVectorView<T, kCapacity>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
        if constexpr (TransferFunction::kIsReading)
            data.Finish();
    }
};

template <class T, size_t kCapacity>
struct SerializeContainer<StaticVectorView<T, kCapacity>>
{
    typedef T Element;
    static constexpr bool kContiguous = true;
    static size_t Size(const StaticVectorView<T, kCapacity>& c) { return c.size; }
    static T* Data(StaticVectorView<T, kCapacity>& c) { return c.size > kCapacity ? c.overflow.data() : c.fixed; }
    static bool Resize(StaticVectorView<T, kCapacity>& c, size_t count, MemLabel)
    {
        if (count > kCapacity && !c.overflow.resize_initialized(count))
            return false;
        c.size = count;
        return true;
    }
};

template <class T>
struct OffsetPtrView
{
    OffsetPtr<T>& pointer;
    static const char* GetTypeString() { return "OffsetPtr"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if (pointer.IsNull())
            pointer.Set(NewBlobRecord<T>());
        if (T* target = pointer.Get())
        {
            transfer.Transfer(*target, "data");
        }
        else
        {
            // No memory: the stream position still moves past the record.
            T scratch;
            transfer.Transfer(scratch, "data");
        }
    }
};
