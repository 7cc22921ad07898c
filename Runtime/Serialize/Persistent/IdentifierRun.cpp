/*
 * Maps a file's identifiers to instance IDs and back by position alone: position p in the
 * ascending list has the ID base + 2p. Removal only sets a flag in m_Removed, because shifting
 * later entries would change their IDs.
 */
#include "Runtime/Serialize/Persistent/IdentifierRun.h"

#include <algorithm>

IdentifierRun::IdentifierRun(int32_t fileIndex, int32_t base, const int64_t* identifiers, size_t count)
    : m_FileIndex(fileIndex), m_Base(base), m_Identifiers(MemLabel::Serialization), m_Removed(MemLabel::Serialization)
{
    m_Identifiers.assign(identifiers, identifiers + count);
    m_Removed.resize_initialized(count, 0);
}

bool IdentifierRun::IsAscending(const int64_t* identifiers, size_t count)
{
    for (size_t i = 1; i < count; ++i)
        if (identifiers[i - 1] >= identifiers[i])
            return false;
    return true;
}

int32_t IdentifierRun::Find(int64_t identifier) const
{
    if (m_Identifiers.empty() || identifier < m_Identifiers[0])
        return 0;
    // Most files number their objects without gaps: the identifier then
    // sits at its distance from the first, found without a search.
    size_t position = static_cast<size_t>(static_cast<uint64_t>(identifier) - static_cast<uint64_t>(m_Identifiers[0]));
    // With identifiers 1, 2, 5 and base 100, identifier 2 is at distance 1 and gets 102.
    // Identifier 5 is at distance 4, past the end, so the search finds position 2 and the ID 104.
    if (position >= m_Identifiers.size() || m_Identifiers[position] != identifier)
    {
        const int64_t* found = std::lower_bound(m_Identifiers.begin(), m_Identifiers.end(), identifier);
        if (found == m_Identifiers.end() || *found != identifier)
            return 0;
        position = static_cast<size_t>(found - m_Identifiers.begin());
    }
    return m_Removed[position] == 0 ? static_cast<int32_t>(m_Base + 2 * static_cast<int64_t>(position)) : 0;
}

ptrdiff_t IdentifierRun::PositionOf(int32_t instanceID) const
{
    // IDs of the run lie an even distance from the base, so with base 100 the ID 103 belongs to no
    // entry, although Covers accepts it.
    if (!Covers(instanceID) || ((instanceID - m_Base) & 1) != 0)
        return -1;
    const ptrdiff_t position = (static_cast<int64_t>(instanceID) - m_Base) / 2;
    return m_Removed[size_t(position)] == 0 ? position : -1;
}

bool IdentifierRun::FindIdentifier(int32_t instanceID, int64_t& identifier) const
{
    const ptrdiff_t position = PositionOf(instanceID);
    if (position < 0)
        return false;
    identifier = m_Identifiers[size_t(position)];
    return true;
}

bool IdentifierRun::Remove(int32_t instanceID)
{
    const ptrdiff_t position = PositionOf(instanceID);
    if (position < 0)
        return false;
    m_Removed[size_t(position)] = 1;
    return true;
}
