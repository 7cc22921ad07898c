// The pool heap's records of its large blocks (those served straight from the
// system), keyed by the pointer handed out. An open-addressed table rather
// than a list: under AddressSanitizer the fallback heap serves every request
// this way, and a list search per free would make that quadratic.
//
// Not thread-safe: the pool heap holds its lock around every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct LargeBlockRecord
{
    void* ptr; // returned pointer; null marks an empty slot
    void* systemBlock;
    size_t systemSize;
    size_t requestedSize;
};

template <class LowLevel>
class LargeBlockTable
{
public:
    constexpr LargeBlockTable() = default;
    ~LargeBlockTable() { LowLevel::Free(m_Slots); }

    LargeBlockTable(const LargeBlockTable&) = delete;
    LargeBlockTable& operator=(const LargeBlockTable&) = delete;

    // False when the table could not grow.
    bool Insert(const LargeBlockRecord& record)
    {
        if ((m_Count + 1) * 2 > m_Capacity && !Grow())
            return false;
        Place(record);
        ++m_Count;
        return true;
    }

    const LargeBlockRecord* Find(const void* ptr) const
    {
        if (m_Count == 0 || ptr == nullptr)
            return nullptr;
        for (size_t i = Home(ptr);; i = (i + 1) & (m_Capacity - 1))
        {
            if (m_Slots[i].ptr == ptr)
                return &m_Slots[i];
            if (m_Slots[i].ptr == nullptr)
                return nullptr;
        }
    }

    // Removes a record found by Find; later records of its run shift back so
    // that no search stops early at the hole.
    void Erase(const LargeBlockRecord* record)
    {
        size_t hole = static_cast<size_t>(record - m_Slots);
        m_Slots[hole].ptr = nullptr;
        --m_Count;
        for (size_t i = (hole + 1) & (m_Capacity - 1); m_Slots[i].ptr != nullptr; i = (i + 1) & (m_Capacity - 1))
        {
            const size_t home = Home(m_Slots[i].ptr);
            // Move the record into the hole unless its home lies between them.
            const bool homeAfterHole = ((i - home) & (m_Capacity - 1)) >= ((i - hole) & (m_Capacity - 1));
            if (homeAfterHole)
            {
                m_Slots[hole] = m_Slots[i];
                m_Slots[i].ptr = nullptr;
                hole = i;
            }
        }
    }

    size_t Count() const { return m_Count; }

    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (size_t i = 0; i < m_Capacity; ++i)
            if (m_Slots[i].ptr != nullptr)
                visit(m_Slots[i]);
    }

private:
    size_t Home(const void* ptr) const
    {
        const uint64_t key = reinterpret_cast<uintptr_t>(ptr) >> 4;
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (m_Capacity - 1);
    }

    void Place(const LargeBlockRecord& record)
    {
        size_t i = Home(record.ptr);
        while (m_Slots[i].ptr != nullptr)
            i = (i + 1) & (m_Capacity - 1);
        m_Slots[i] = record;
    }

    bool Grow()
    {
        const size_t capacity = m_Capacity == 0 ? 64 : m_Capacity * 2;
        LargeBlockRecord* slots = static_cast<LargeBlockRecord*>(LowLevel::Malloc(capacity * sizeof(LargeBlockRecord)));
        if (slots == nullptr)
            return false;
        memset(slots, 0, capacity * sizeof(LargeBlockRecord));
        LargeBlockRecord* old = m_Slots;
        const size_t oldCapacity = m_Capacity;
        m_Slots = slots;
        m_Capacity = capacity;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].ptr != nullptr)
                Place(old[i]);
        LowLevel::Free(old);
        return true;
    }

    LargeBlockRecord* m_Slots = nullptr;
    size_t m_Capacity = 0;
    size_t m_Count = 0;
};
