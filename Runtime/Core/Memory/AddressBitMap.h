// The default allocator's record of the pointers it handed out: one bit per
// 16 bytes of address space, in a radix tree of tables made on demand and
// freed when nothing below them is recorded. It is how the allocator answers
// "is this mine" for any pointer, foreign ones included, without reading the
// memory the pointer designates.
//
// x86-64 user space spans 47 bits, and malloc places small blocks near the
// program and large ones near the top, so the tree covers 48 bits: two
// levels for address bits 40-47 and 32-39 above the four levels of each
// 4 GiB region (bits 25-31, 18-24, 13-17, then one of 16 32-bit words by
// bits 9-12 and the bit by bits 4-8).
//
// Not thread-safe: the owning allocator holds its lock around every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <class LowLevel>
class AddressBitMap
{
public:
    // Highest address bit the tree can record, plus one.
    static constexpr int kAddressBits = 48;

    constexpr AddressBitMap() = default;
    ~AddressBitMap() { FreeTable(m_Root, 0); }

    AddressBitMap(const AddressBitMap&) = delete;
    AddressBitMap& operator=(const AddressBitMap&) = delete;

    // Records a 16-byte aligned pointer. False when a table could not be
    // made or the address lies beyond what the tree covers.
    bool Set(const void* ptr)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if ((address >> kAddressBits) != 0)
            return false;
        uint64_t* path[kInnerLevels + 1];
        void** slot = &m_Root;
        for (int level = 0; level <= kInnerLevels; ++level)
        {
            if (*slot == nullptr)
            {
                *slot = MakeTable(level);
                if (*slot == nullptr)
                {
                    PruneEmpty(path, level, address);
                    return false;
                }
                if (level > 0)
                    ++path[level - 1][0];
            }
            path[level] = static_cast<uint64_t*>(*slot);
            if (level < kInnerLevels)
                slot = reinterpret_cast<void**>(&path[level][1 + Index(address, level)]);
        }
        uint32_t* word = LeafWord(path[kInnerLevels], address);
        const uint32_t bit = LeafBit(address);
        if ((*word & bit) != 0)
            return true;
        *word |= bit;
        ++path[kInnerLevels][0];
        return true;
    }

    // Forgets a pointer; false when it was not recorded.
    bool Clear(const void* ptr)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        uint64_t* path[kInnerLevels + 1];
        void** slots[kInnerLevels + 1];
        if (!Walk(address, path, slots))
            return false;
        uint32_t* word = LeafWord(path[kInnerLevels], address);
        const uint32_t bit = LeafBit(address);
        if ((*word & bit) == 0)
            return false;
        *word &= ~bit;
        // A table that lost its last entry is freed, and its parent loses one.
        for (int level = kInnerLevels; level >= 0 && --path[level][0] == 0; --level)
        {
            *slots[level] = nullptr;
            ReleaseTable(path[level], level);
        }
        return true;
    }

    bool Test(const void* ptr) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if ((address & 15) != 0)
            return false;
        uint64_t* path[kInnerLevels + 1];
        void** slots[kInnerLevels + 1];
        if (!const_cast<AddressBitMap*>(this)->Walk(address, path, slots))
            return false;
        return (*LeafWord(path[kInnerLevels], address) & LeafBit(address)) != 0;
    }

    // Bytes held by the tables.
    size_t GetTableBytes() const { return m_TableBytes; }

    // Size of a table of each level: a count (of the tables below it, or in a
    // leaf of the pointers it records; a table is freed when it drops to 0),
    // then its entries. Only a leaf's count changes with every pointer.
    static constexpr size_t TableBytes(int level)
    {
        return level < kInnerLevels ? sizeof(uint64_t) + sizeof(void*) * (size_t(1) << kLevelBits[level])
                                    : sizeof(uint64_t) + sizeof(uint32_t) * kLeafWords;
    }

private:
    static constexpr int kInnerLevels = 5;
    static constexpr int kLevelShift[kInnerLevels] = {40, 32, 25, 18, 13};
    static constexpr int kLevelBits[kInnerLevels] = {8, 8, 7, 7, 5};
    static constexpr int kLeafWords = 16;

    static size_t Index(uintptr_t address, int level)
    {
        return (address >> kLevelShift[level]) & ((size_t(1) << kLevelBits[level]) - 1);
    }
    static uint32_t* LeafWord(uint64_t* leaf, uintptr_t address)
    {
        return reinterpret_cast<uint32_t*>(leaf + 1) + ((address >> 9) & (kLeafWords - 1));
    }
    static uint32_t LeafBit(uintptr_t address) { return uint32_t(1) << ((address >> 4) & 31); }

    bool Walk(uintptr_t address, uint64_t** path, void*** slots)
    {
        if ((address >> kAddressBits) != 0)
            return false;
        void** slot = &m_Root;
        for (int level = 0; level <= kInnerLevels; ++level)
        {
            if (*slot == nullptr)
                return false;
            slots[level] = slot;
            path[level] = static_cast<uint64_t*>(*slot);
            if (level < kInnerLevels)
                slot = reinterpret_cast<void**>(&path[level][1 + Index(address, level)]);
        }
        return true;
    }

    void* MakeTable(int level)
    {
        void* table = LowLevel::Malloc(TableBytes(level));
        if (table == nullptr)
            return nullptr;
        memset(table, 0, TableBytes(level));
        m_TableBytes += TableBytes(level);
        return table;
    }

    void ReleaseTable(void* table, int level)
    {
        m_TableBytes -= TableBytes(level);
        LowLevel::Free(table);
    }

    // Frees the tables a failed Set made before recording anything: the
    // deepest one reached has no child, and freeing it may empty its parent.
    void PruneEmpty(uint64_t** path, int madeLevels, uintptr_t address)
    {
        for (int level = madeLevels - 1; level >= 0; --level)
        {
            if (path[level][0] != 0)
                return;
            if (level == 0)
            {
                m_Root = nullptr;
            }
            else
            {
                path[level - 1][1 + Index(address, level - 1)] = 0;
                --path[level - 1][0];
            }
            ReleaseTable(path[level], level);
        }
    }

    void FreeTable(void* table, int level)
    {
        if (table == nullptr)
            return;
        if (level < kInnerLevels)
        {
            void** entries = reinterpret_cast<void**>(static_cast<uint64_t*>(table) + 1);
            for (size_t i = 0; i < (size_t(1) << kLevelBits[level]); ++i)
                FreeTable(entries[i], level + 1);
        }
        ReleaseTable(table, level);
    }

    void* m_Root = nullptr;
    size_t m_TableBytes = 0;
};
