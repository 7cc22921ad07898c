// The engine's growable array: {data, memory label, size, capacity}, its
// storage allocated and freed under the array's label, doubling when full.
// reserve() reserves exactly what it is asked; growing by push or resize
// reserves at least double the capacity, so appending in steps of any size
// costs amortised constant time per element.
// Bit 63 of the capacity marks borrowed storage, which the array uses but
// never frees or reallocates: growing past it copies the elements into
// storage of its own and leaves the borrowed memory as it was.
//
// Growth that cannot get memory (the manager has reported it) leaves the
// array unchanged: reserve and resize say so by returning false, push_back
// drops the element, emplace_back returns null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Memory/MemoryMacros.h"

template <class T>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    explicit dynamic_array(MemLabel label = MemLabel::DynamicArray) noexcept
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
    }
    dynamic_array(size_type count, const T& value, MemLabel label = MemLabel::DynamicArray) : dynamic_array(label)
    {
        resize_initialized(count, value);
    }
    dynamic_array(std::initializer_list<T> values, MemLabel label = MemLabel::DynamicArray) : dynamic_array(label)
    {
        assign(values.begin(), values.end());
    }
    dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() { Release(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    // Uses [begin, end) as borrowed storage, full to its capacity.
    void assign_external(T* begin, T* end)
    {
        static_assert(std::is_trivially_destructible_v<T>, "borrowed storage holds plain elements");
        Release();
        m_Data = begin;
        m_Size = static_cast<size_type>(end - begin);
        m_Capacity = m_Size | kBorrowedFlag;
    }

    bool reserve(size_type count)
    {
        if (count <= capacity())
            return true;
        if (!owns_data())
            return MoveIntoOwnStorage(count);
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            T* grown = static_cast<T*>(ReallocWithLabel(m_Data, ByteSize(count), static_cast<int>(alignof(T)), m_Label,
                                                        kAllocateOptionNone, __FILE__, __LINE__));
            if (grown == nullptr)
                return false;
            m_Data = grown;
            m_Capacity = count;
            return true;
        }
        else
        {
            // Elements that are not plain bytes are moved, not reallocated.
            return MoveIntoOwnStorage(count);
        }
    }

    void push_back(const T& value)
    {
        if (m_Size == capacity() && &value >= begin() && &value < end())
        {
            // The value lives in the storage that growing would free.
            T copy(value);
            emplace_back(std::move(copy));
            return;
        }
        emplace_back(value);
    }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <class... Args>
    T* emplace_back(Args&&... args)
    {
        if (m_Size == capacity() && !GrowFor(m_Size + 1))
            return nullptr;
        T* slot = new (m_Data + m_Size) T(std::forward<Args>(args)...);
        ++m_Size;
        return slot;
    }

    void pop_back()
    {
        if (m_Size == 0)
            return;
        --m_Size;
        m_Data[m_Size].~T();
    }

    bool resize_initialized(size_type count, const T& value = T())
    {
        if (count > capacity() && &value >= begin() && &value < end())
        {
            // The value lives in the storage that growing would free.
            const T copy(value);
            return resize_initialized(count, copy);
        }
        if (count > m_Size && !GrowFor(count))
            return false;
        // One fill (a memset for bytes), not a store per element that
        // reloads the pointer and the value each time.
        if (count > m_Size)
            std::uninitialized_fill(m_Data + m_Size, m_Data + count, value);
        DestroyRange(count, m_Size);
        m_Size = count;
        return true;
    }
    // New elements are left as the storage holds them (plain elements only).
    bool resize_uninitialized(size_type count)
    {
        static_assert(std::is_trivially_copyable_v<T>, "uninitialised elements must be plain");
        if (count > m_Size && !GrowFor(count))
            return false;
        m_Size = count;
        return true;
    }

    void clear()
    {
        DestroyRange(0, m_Size);
        m_Size = 0;
    }

    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator erase(iterator first, iterator last)
    {
        const size_type start = static_cast<size_type>(first - begin());
        const size_type count = static_cast<size_type>(last - first);
        for (size_type i = start; i + count < m_Size; ++i)
            m_Data[i] = std::move(m_Data[i + count]);
        DestroyRange(m_Size - count, m_Size);
        m_Size -= count;
        return begin() + start;
    }

    iterator insert(iterator position, const T& value)
    {
        const size_type index = static_cast<size_type>(position - begin());
        T copy(value);
        if (emplace_back(std::move(copy)) == nullptr)
            return end();
        for (size_type i = m_Size - 1; i > index; --i)
            std::swap(m_Data[i], m_Data[i - 1]);
        return begin() + index;
    }

    template <class Iterator>
    bool assign(Iterator first, Iterator last)
    {
        clear();
        const size_type count = static_cast<size_type>(last - first);
        if (!reserve(count))
            return false;
        for (; first != last; ++first)
            new (m_Data + m_Size++) T(*first);
        return true;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_type size() const { return m_Size; }
    size_type capacity() const { return m_Capacity & ~kBorrowedFlag; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return (m_Capacity & kBorrowedFlag) == 0; }
    MemLabel get_memory_label() const { return m_Label; }
    // The label of storage not yet allocated.
    void set_memory_label(MemLabel label)
    {
        if (m_Data == nullptr || !owns_data())
            m_Label = label;
    }

    T& operator[](size_type i) { return m_Data[i]; }
    const T& operator[](size_type i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

private:
    static constexpr size_type kBorrowedFlag = size_type(1) << 63;

    // An overflowing byte count asks for the largest size, which the
    // manager refuses with its overflow report.
    static size_t ByteSize(size_type count)
    {
        size_t bytes;
        return __builtin_mul_overflow(count, sizeof(T), &bytes) ? SIZE_MAX : bytes;
    }

    // Room for `count` elements: at least double the capacity, so that the
    // storage is moved only a logarithmic number of times as it fills.
    bool GrowFor(size_type count)
    {
        if (count <= capacity())
            return true;
        const size_type doubled = capacity() > SIZE_MAX / 2 ? SIZE_MAX : capacity() * 2;
        return reserve(count > doubled ? count : doubled);
    }

    bool MoveIntoOwnStorage(size_type count)
    {
        T* storage = static_cast<T*>(MallocWithLabel(ByteSize(count), static_cast<int>(alignof(T)), m_Label,
                                                     kAllocateOptionNone, __FILE__, __LINE__));
        if (storage == nullptr)
            return false;
        for (size_type i = 0; i < m_Size; ++i)
        {
            new (storage + i) T(std::move(m_Data[i]));
            if (owns_data())
                m_Data[i].~T();
        }
        if (owns_data())
            FreeWithLabel(m_Data, m_Label);
        m_Data = storage;
        m_Capacity = count;
        return true;
    }

    void DestroyRange(size_type from, size_type to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (size_type i = from; i < to; ++i)
                m_Data[i].~T();
    }

    void Release()
    {
        if (owns_data())
        {
            DestroyRange(0, m_Size);
            FreeWithLabel(m_Data, m_Label);
        }
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    T* m_Data;
    MemLabel m_Label;
    size_type m_Size;
    size_type m_Capacity;
};
