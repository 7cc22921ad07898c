// References inside relocatable records. An OffsetPtr stores the signed
// distance from itself to its target (0 for none), so a block holding both
// the field and its target stays valid when it is moved or byte-copied as a
// whole; moving only one of them breaks it. A BlobArray is the {count,
// offset} pair every array member of a record is: the count first, the
// offset at the next multiple of 8, the elements elsewhere in the block.
#pragma once

#include <cstddef>
#include <cstdint>

template <class T>
class OffsetPtr
{
public:
    typedef T ValueType;

    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        return m_Offset == 0 ? nullptr
                             : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr
                       ? 0
                       : static_cast<int64_t>(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }

    // The stored distance, for the blob builder and reader.
    int64_t GetRawOffset() const { return m_Offset; }
    void SetRawOffset(int64_t offset) { m_Offset = offset; }

private:
    int64_t m_Offset = 0;
};

template <class T>
struct BlobArray
{
    typedef T ValueType;

    uint32_t count = 0;
    OffsetPtr<T> data;

    BlobArray() = default;
    BlobArray(const BlobArray&) = delete;
    BlobArray& operator=(const BlobArray&) = delete;
    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + count; }
    T& operator[](size_t i) const { return data.Get()[i]; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
};
