// A set of records keyed by their leading Hash128, kept as a sorted array
// that is sorted (dropping later duplicates) lazily before any lookup, and
// compared with another set through a content hash over the sorted keys.
#pragma once

#include <algorithm>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Hash/SpookyHash.h"

template <class Record>
class HashKeyedSet
{
public:
    HashKeyedSet() : m_Records(MemLabel::Default) {}

    void Insert(const Record& record)
    {
        m_Records.push_back(record);
        m_NeedsSort = m_HashStale = true;
    }
    // By binary search; the last record moves into the freed place.
    bool Erase(const Hash128& key)
    {
        Sort();
        Record* found = Find(key);
        if (found == nullptr)
            return false;
        *found = m_Records.back();
        m_Records.pop_back();
        m_NeedsSort = m_HashStale = true;
        return true;
    }
    Record* Find(const Hash128& key)
    {
        Sort();
        Record* end = m_Records.data() + m_Records.size();
        Record* at =
            std::lower_bound(m_Records.data(), end, key, [](const Record& r, const Hash128& k) { return r.key < k; });
        return at != end && at->key == key ? at : nullptr;
    }
    bool Contains(const Hash128& key) { return Find(key) != nullptr; }
    void Clear()
    {
        m_Records.clear();
        m_NeedsSort = false;
        m_HashStale = true;
    }
    size_t Size()
    {
        Sort();
        return m_Records.size();
    }
    bool Empty() { return Size() == 0; }
    const dynamic_array<Record>& Records()
    {
        Sort();
        return m_Records;
    }
    dynamic_array<Record>& RawRecords() { return m_Records; }
    void MarkChanged() { m_NeedsSort = m_HashStale = true; }

    const Hash128& GetContentHash()
    {
        Sort();
        if (m_HashStale)
        {
            m_ContentHash = Hash128();
            for (const Record& record : m_Records)
                SpookyHash::Hash128(&record.key, sizeof(Hash128), &m_ContentHash.hashData.u64[0],
                                    &m_ContentHash.hashData.u64[1]);
            m_HashStale = false;
        }
        return m_ContentHash;
    }

    // Against the wanted keys: the keys to add and the records to remove;
    // the count of both.
    template <class WantedRecord>
    size_t Difference(HashKeyedSet<WantedRecord>& wanted, std::vector<Hash128>& toAdd, std::vector<Record>& toRemove)
    {
        toAdd.clear();
        toRemove.clear();
        if (GetContentHash() == wanted.GetContentHash())
            return 0;
        const dynamic_array<Record>& have = Records();
        const dynamic_array<WantedRecord>& want = wanted.Records();
        size_t i = 0, j = 0;
        while (i < have.size() || j < want.size())
        {
            if (j == want.size() || (i < have.size() && have[i].key < want[j].key))
                toRemove.push_back(have[i++]);
            else if (i == have.size() || want[j].key < have[i].key)
                toAdd.push_back(want[j++].key);
            else
            {
                ++i;
                ++j;
            }
        }
        return toAdd.size() + toRemove.size();
    }

private:
    void Sort()
    {
        if (!m_NeedsSort)
            return;
        if (m_Records.size() >= 2)
        {
            std::stable_sort(m_Records.begin(), m_Records.end(),
                             [](const Record& a, const Record& b) { return a.key < b.key; });
            auto last = std::unique(m_Records.begin(), m_Records.end(),
                                    [](const Record& a, const Record& b) { return a.key == b.key; });
            m_Records.resize_uninitialized(size_t(last - m_Records.begin()));
        }
        m_NeedsSort = false;
    }

    dynamic_array<Record> m_Records;
    bool m_NeedsSort = false;
    Hash128 m_ContentHash;
    bool m_HashStale = true;
};

struct HashRecord
{
    Hash128 key;
};
typedef HashKeyedSet<HashRecord> Hash128Set;

struct SystemRecord
{
    Hash128 key; // radiosity system hash
    Hash128 inputSystemHash;
};
struct ProbeSetRecordKey
{
    Hash128 key; // probe-set hash
    Hash128 guid;
};
struct LightRecord
{
    Hash128 key; // light hash
    int32_t instanceID = 0;
};
