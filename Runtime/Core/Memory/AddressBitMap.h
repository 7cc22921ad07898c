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
// bits 9-12 and the bit by bits 4-8). Five fixed 4 GiB regions, keyed by
// the upper 32 address bits, would refuse the blocks a 64-bit heap places
// past the fifth distinct region, and with it the "is this mine" answer.
//
// A walk down six levels is six dependent loads, twice per block (record
// and forget), so the leaves are also found through a small direct-mapped
// cache keyed by the address's leaf span. It is made with the root and freed
// with it, and a leaf's entry goes with the leaf. Its kLeafCacheEntries
// cover 8 MiB of address space: a thread's small blocks lie in the system
// heap's pages of many size classes, spread over some MiB, and with a
// quarter of the entries the mixed allocation benchmark's blocks cost about
// 6 % more.
//
// Not thread-safe: the owner holds its lock around every call (the heaps
// keep several maps, each under its own lock, see ShardedAddressRecords).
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
    ~AddressBitMap()
    {
        FreeTable(m_Root, 0);
        m_Root = nullptr;
        ReleaseCacheIfEmpty();
    }

    AddressBitMap(const AddressBitMap&) = delete;
    AddressBitMap& operator=(const AddressBitMap&) = delete;

    // Records a 16-byte aligned pointer. False when a table could not be
    // made or the address lies beyond what the tree covers.
    bool Set(const void* ptr)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        uint64_t* leaf = CachedLeaf(address);
        if (leaf == nullptr)
        {
            leaf = MakePath(address);
            if (leaf == nullptr)
                return false;
            CacheLeaf(address, leaf);
        }
        uint32_t* word = LeafWord(leaf, address);
        const uint32_t bit = LeafBit(address);
        if ((*word & bit) != 0)
            return true;
        *word |= bit;
        ++leaf[0];
        return true;
    }

    // Forgets a pointer; false when it was not recorded. A pointer off the
    // 16-byte grid never was: its bit would be a neighbour's.
    bool Clear(const void* ptr)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if ((address & 15) != 0)
            return false;
        uint64_t* leaf = CachedLeaf(address);
        if (leaf == nullptr)
        {
            leaf = FindLeaf(address);
            if (leaf == nullptr)
                return false;
        }
        uint32_t* word = LeafWord(leaf, address);
        const uint32_t bit = LeafBit(address);
        if ((*word & bit) == 0)
            return false;
        *word &= ~bit;
        if (--leaf[0] == 0)
            ReleaseEmptyLeaf(address);
        return true;
    }

    bool Test(const void* ptr) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if ((address & 15) != 0)
            return false;
        const uint64_t* leaf = CachedLeaf(address);
        if (leaf == nullptr)
            leaf = FindLeaf(address);
        return leaf != nullptr && (*LeafWord(const_cast<uint64_t*>(leaf), address) & LeafBit(address)) != 0;
    }

    // Bytes held by the tables.
    size_t GetTableBytes() const { return m_TableBytes; }
    // Bytes held by the tables and the leaf cache: all of the map's records.
    size_t GetRecordBytes() const { return m_TableBytes + (m_Cache != nullptr ? kCacheBytes : 0); }

    // Entries of the leaf cache, each for one leaf's 2^13-byte span.
    static constexpr size_t kLeafCacheEntries = 1024;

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

    // A leaf covers 2^13 bytes of address space.
    static constexpr int kLeafSpanBits = 13;
    struct CacheEntry
    {
        uintptr_t span; // address >> kLeafSpanBits
        uint64_t* leaf; // null: empty
    };
    static constexpr size_t kCacheBytes = sizeof(CacheEntry) * kLeafCacheEntries;

    CacheEntry* CacheEntryFor(uintptr_t address) const
    {
        return &m_Cache[(address >> kLeafSpanBits) & (kLeafCacheEntries - 1)];
    }
    uint64_t* CachedLeaf(uintptr_t address) const
    {
        if (m_Cache == nullptr)
            return nullptr;
        const CacheEntry* entry = CacheEntryFor(address);
        return entry->span == (address >> kLeafSpanBits) ? entry->leaf : nullptr;
    }
    void CacheLeaf(uintptr_t address, uint64_t* leaf)
    {
        if (m_Cache == nullptr)
        {
            // Without it the map still works, only by walking.
            m_Cache = static_cast<CacheEntry*>(LowLevel::Malloc(kCacheBytes));
            if (m_Cache == nullptr)
                return;
            memset(m_Cache, 0, kCacheBytes);
        }
        *CacheEntryFor(address) = CacheEntry{address >> kLeafSpanBits, leaf};
    }
    void ReleaseCacheIfEmpty()
    {
        if (m_Root == nullptr && m_Cache != nullptr)
        {
            LowLevel::Free(m_Cache);
            m_Cache = nullptr;
        }
    }

    uint64_t* FindLeaf(uintptr_t address) const
    {
        if ((address >> kAddressBits) != 0)
            return nullptr;
        void* table = m_Root;
        for (int level = 0; level < kInnerLevels && table != nullptr; ++level)
            table = reinterpret_cast<void**>(static_cast<uint64_t*>(table) + 1)[Index(address, level)];
        return static_cast<uint64_t*>(table);
    }

    // The leaf of an address, with the tables on its way made as needed;
    // null (and nothing left made) when a table cannot be made.
    uint64_t* MakePath(uintptr_t address)
    {
        if ((address >> kAddressBits) != 0)
            return nullptr;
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
                    return nullptr;
                }
                if (level > 0)
                    ++path[level - 1][0];
            }
            path[level] = static_cast<uint64_t*>(*slot);
            if (level < kInnerLevels)
                slot = reinterpret_cast<void**>(&path[level][1 + Index(address, level)]);
        }
        return path[kInnerLevels];
    }

    // Frees a leaf whose last pointer went, and every table above it that
    // it leaves empty.
    void ReleaseEmptyLeaf(uintptr_t address)
    {
        uint64_t* path[kInnerLevels + 1];
        void** slots[kInnerLevels + 1];
        if (!Walk(address, path, slots))
            return;
        if (m_Cache != nullptr)
        {
            CacheEntry* entry = CacheEntryFor(address);
            if (entry->leaf == path[kInnerLevels])
                *entry = CacheEntry{0, nullptr};
        }
        *slots[kInnerLevels] = nullptr;
        ReleaseTable(path[kInnerLevels], kInnerLevels);
        for (int level = kInnerLevels - 1; level >= 0 && --path[level][0] == 0; --level)
        {
            *slots[level] = nullptr;
            ReleaseTable(path[level], level);
        }
        ReleaseCacheIfEmpty();
    }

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
                ReleaseCacheIfEmpty();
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
    CacheEntry* m_Cache = nullptr;
};
