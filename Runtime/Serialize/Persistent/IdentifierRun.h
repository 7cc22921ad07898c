// The identifiers of one file mapped in one go while none of them had an
// instance ID yet: the IDs base + 2 x position in the ascending identifier
// list, kept as one flat table instead of an entry in each direction's hash
// map per object. An identifier removed from the run keeps its place and is
// no longer found either way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

class IdentifierRun
{
public:
    // Identifiers strictly ascending; base even and base + 2 x (count - 1)
    // within 32 bits (the caller checks both).
    IdentifierRun(int32_t fileIndex, int32_t base, const int64_t* identifiers, size_t count);

    // Whether identifiers is strictly ascending, as a run needs.
    static bool IsAscending(const int64_t* identifiers, size_t count);

    int32_t GetFileIndex() const { return m_FileIndex; }
    int32_t GetBase() const { return m_Base; }
    // The highest ID of the run.
    int32_t GetLast() const
    {
        return static_cast<int32_t>(m_Base + 2 * (static_cast<int64_t>(m_Identifiers.size()) - 1));
    }
    bool Covers(int32_t instanceID) const { return instanceID >= m_Base && instanceID <= GetLast(); }

    // The identifier's ID, 0 when it is not in the run or was removed.
    int32_t Find(int64_t identifier) const;
    // False when the ID is not one of the run's live IDs.
    bool FindIdentifier(int32_t instanceID, int64_t& identifier) const;
    // False when the ID was not live in the run.
    bool Remove(int32_t instanceID);
    // (identifier, ID) of every live entry, in ascending identifier order.
    template <class Push>
    void ForEachLive(Push&& push) const
    {
        for (size_t i = 0; i < m_Identifiers.size(); ++i)
            if (m_Removed[i] == 0)
                push(m_Identifiers[i], static_cast<int32_t>(m_Base + 2 * static_cast<int64_t>(i)));
    }

private:
    // The position of the ID in the run, or -1.
    ptrdiff_t PositionOf(int32_t instanceID) const;

    int32_t m_FileIndex;
    int32_t m_Base;
    dynamic_array<int64_t> m_Identifiers;
    dynamic_array<uint8_t> m_Removed;
};
