// The slots of a bundle's preload table that one preload has taken. A slot
// names one object; once taken, what it leads to has been preloaded, so a
// later range that covers it takes only the slots it adds. Ranges read from
// a bundle may overlap without limit; walking each in full would cost the
// sum of their lengths.
#pragma once

#include <cstddef>
#include <unordered_map>

class PreloadSlotSet
{
public:
    // The first untaken slot at or after the given one.
    size_t FirstUntaken(size_t slot)
    {
        size_t found = slot;
        for (auto next = m_Next.find(found); next != m_Next.end(); next = m_Next.find(found))
            found = next->second;
        // Every slot passed on the way now points at the answer.
        while (slot != found)
        {
            size_t& next = m_Next[slot];
            slot = next;
            next = found;
        }
        return found;
    }

    void Take(size_t slot) { m_Next[slot] = slot + 1; }

private:
    // A taken slot points at a later slot, untaken or not; untaken slots
    // are absent.
    std::unordered_map<size_t, size_t> m_Next;
};
