// A hash map keyed by keyword set (the per-program cache from the active
// keyword set to the chosen variant). The open-addressing table reserves one
// key value to mark its empty slots; that value ({all ones, 0}: keywords
// 0-63 on, the rest off) is still a legal keyword set, so its entry is kept
// beside the table instead of in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sparsehash/dense_hash_map>

#include "Runtime/Shaders/ShaderKeywords.h"

struct ShaderKeywordSetHash
{
    size_t operator()(const ShaderKeywordSet& set) const
    {
        uint64_t h = set.words[0] * 0x9E3779B97F4A7C15ull;
        h ^= (set.words[1] + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

template <class T>
class ShaderKeywordSetMap
{
public:
    ShaderKeywordSetMap() { m_Table.set_empty_key(ReservedKey()); }

    static ShaderKeywordSet ReservedKey()
    {
        ShaderKeywordSet key;
        key.words[0] = ~uint64_t(0);
        return key;
    }

    // The value stored for the set, or null.
    T* Find(const ShaderKeywordSet& set)
    {
        if (set == ReservedKey())
            return m_HasReserved ? &m_ReservedValue : nullptr;
        auto found = m_Table.find(set);
        return found != m_Table.end() ? &found->second : nullptr;
    }
    void Set(const ShaderKeywordSet& set, const T& value)
    {
        if (set == ReservedKey())
        {
            m_HasReserved = true;
            m_ReservedValue = value;
            return;
        }
        m_Table[set] = value;
    }
    void Clear()
    {
        m_Table.clear();
        m_HasReserved = false;
        m_ReservedValue = T();
    }
    size_t Size() const { return m_Table.size() + (m_HasReserved ? 1 : 0); }

private:
    google::dense_hash_map<ShaderKeywordSet, T, ShaderKeywordSetHash> m_Table;
    bool m_HasReserved = false;
    T m_ReservedValue = T();
};
