// Reads a relocatable block that came from outside (a serialized file, a
// bundle, a saved memory): every offset and count is checked against the
// block before it is followed, scalars are turned into this machine's byte
// order, and the result is used in place.
//
// Checks, in member order and depth first from the root at offset 0:
// - an offset lands inside the block, at a multiple of its target's
//   alignment, and count x element size fits in the rest of the block;
// - a non-null array has a non-null offset (a count with no elements is
//   refused; an offset with count 0 is cleared);
// - the regions of the block (root, records, arrays) never partly overlap:
//   a region reached again with the same type and count is shared and read
//   once, any other overlap is refused (so no byte is swapped twice and no
//   offset is reread as another kind of value);
// - booleans are 0 or 1.
// Every region is read once, so the work is bounded by the block's size.
// The root type's content rules (indices, stream frames) come after, from
// ValidateBlobContent, declared beside each root record.
#pragma once

#include <cstring>
#include <map>
#include <string>

#include "Runtime/Kinetra/Blob/BlobTraits.h"
#include "Runtime/Kinetra/Memory/Allocator.h"

namespace kinetra
{
class BlobReader
{
public:
    BlobReader(uint8_t* base, size_t size, bool swap) : m_Base(base), m_Size(size), m_Swap(swap) {}

    template <class R>
    bool ReadRoot()
    {
        if (m_Size < sizeof(R) || (reinterpret_cast<uintptr_t>(m_Base) & (BlobAlignment<R>() - 1)) != 0)
        {
            Fail("the block of %zu bytes is too small for its root record of %zu", m_Size, sizeof(R));
            return false;
        }
        bool seen = false;
        Claim(0, sizeof(R), &BlobTypeTag<R>::tag, 1, seen);
        ReadRecordAt(*reinterpret_cast<R*>(m_Base));
        return m_Error.empty();
    }

    const std::string& GetError() const { return m_Error; }

    // The visitor side.
    template <class T>
    void Value(T& field)
    {
        if (!m_Error.empty())
            return;
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            std::memcpy(&byte, &field, 1);
            if (byte > 1)
                Fail("a boolean at %zu holds %u", Position(&field), unsigned(byte));
        }
        else if (m_Swap)
            SwapBlobWords(&field, sizeof(T), BlobWordSize<T>());
    }
    template <class T>
    void Record(T& record)
    {
        record.VisitBlob(*this);
    }
    template <class T>
    void Array(BlobArray<T>& array)
    {
        ArrayPair(array.count, array.data);
    }
    template <class T>
    void ArrayPair(uint32_t& count, OffsetPtr<T>& data)
    {
        Value(count);
        Follow(data, count);
    }
    // A second array counted by a count already visited.
    template <class T>
    void SharedArray(const uint32_t& count, OffsetPtr<T>& data)
    {
        Follow(data, count);
    }
    template <class T>
    void Pointer(OffsetPtr<T>& pointer)
    {
        Follow(pointer, 1, true);
    }

private:
    struct Region
    {
        uint64_t end;
        const void* type;
        uint32_t count;
    };

    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    size_t Position(const void* field) const { return size_t(static_cast<const uint8_t*>(field) - m_Base); }

    template <class T>
    void ReadRecordAt(T& record)
    {
        Record(record);
    }

    // Takes [start, start + length) for a region of `count` T; `seen` when
    // the same region was read before.
    bool Claim(uint64_t start, uint64_t length, const void* type, uint32_t count, bool& seen);

    template <class T>
    void Follow(OffsetPtr<T>& pointer, uint32_t count, bool mayBeNull = false)
    {
        if (!m_Error.empty())
            return;
        const size_t field = Position(&pointer);
        int64_t offset = pointer.GetRawOffset();
        if (m_Swap)
        {
            SwapBlobWords(&offset, sizeof(offset), 8);
            pointer.SetRawOffset(offset);
        }
        if (offset == 0)
        {
            if (count != 0 && !mayBeNull)
                Fail("an array of %u elements at %zu has no elements", count, field);
            return;
        }
        if (count == 0)
        {
            pointer.SetRawOffset(0);
            return;
        }
        // field + offset inside [0, size): compared without forming a sum that wraps.
        if ((offset < 0 && uint64_t(-(offset + 1)) >= field) || (offset > 0 && uint64_t(offset) >= m_Size - field))
        {
            Fail("the offset %lld at %zu leaves the block of %zu bytes", static_cast<long long>(offset), field, m_Size);
            return;
        }
        const uint64_t target = uint64_t(int64_t(field) + offset);
        const uint64_t length = uint64_t(count) * sizeof(T);
        if ((target & (BlobAlignment<T>() - 1)) != 0)
        {
            Fail("the target %llu of the offset at %zu is not aligned to %zu", static_cast<unsigned long long>(target),
                 field, BlobAlignment<T>());
            return;
        }
        if (length > m_Size - target)
        {
            Fail("%u elements of %zu bytes at %llu run past the block of %zu bytes", count, sizeof(T),
                 static_cast<unsigned long long>(target), m_Size);
            return;
        }
        bool seen = false;
        if (!Claim(target, length, &BlobTypeTag<T>::tag, count, seen) || seen)
            return;
        T* elements = reinterpret_cast<T*>(m_Base + target);
        for (uint32_t i = 0; i < count && m_Error.empty(); ++i)
        {
            if constexpr (IsBlobScalar<T>())
                Value(elements[i]);
            else if constexpr (IsOffsetPtr<T>::value)
                Pointer(elements[i]);
            else
                ReadRecordAt(elements[i]);
        }
    }

    uint8_t* m_Base;
    size_t m_Size;
    bool m_Swap;
    std::string m_Error;
    std::map<uint64_t, Region> m_Regions;
};

// A copy of the `size` bytes in memory of `allocator` (16-aligned), checked
// and in this machine's byte order; null with the reason in `error` when
// the block is damaged. Free it with allocator.Deallocate.
template <class R>
R* LoadBlob(const void* bytes, size_t size, ByteOrder order, memory::Allocator& allocator, std::string* error)
{
    std::string reason;
    R* root = nullptr;
    void* memory = size >= sizeof(R) ? allocator.Allocate(size, 16) : nullptr;
    if (size < sizeof(R))
        reason = "the block is smaller than its root record";
    else if (memory == nullptr)
        reason = "no memory for the block";
    else
    {
        std::memcpy(memory, bytes, size);
        BlobReader reader(static_cast<uint8_t*>(memory), size, order != NativeByteOrder());
        if (!reader.ReadRoot<R>())
            reason = reader.GetError();
        else if (ValidateBlobContent(*static_cast<R*>(memory), reason))
            root = static_cast<R*>(memory);
    }
    if (root == nullptr)
    {
        allocator.Deallocate(memory);
        if (error != nullptr)
            *error = reason;
    }
    return root;
}

// A byte copy of a blob at a new 16-aligned address: valid as it stands.
template <class R>
R* CopyBlob(const R* blob, size_t size, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(size, 16);
    if (memory != nullptr)
        std::memcpy(memory, blob, size);
    return static_cast<R*>(memory);
}
}
