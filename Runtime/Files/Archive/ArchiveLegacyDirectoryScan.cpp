/*
 * Walks the directory as a state machine that keeps its phase and remaining byte counts between
 * calls, so a piece may end inside the count, a path or the two fields.
 */
#include "Runtime/Files/Archive/ArchiveLegacyDirectoryScan.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kNodeFieldBytes = 8;
}

bool LegacyDirectoryScan::Feed(const uint8_t* bytes, uint64_t size)
{
    while (size > 0 && m_Phase != Phase::kDone)
    {
        if (m_Phase == Phase::kPath)
        {
            // With no NUL in it, the whole piece belongs to the path, and the phase stays for the
            // next piece.
            const void* nul = memchr(bytes, 0, static_cast<size_t>(size));
            if (nul == nullptr)
                return false;
            const uint64_t taken = static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - bytes) + 1;
            bytes += taken;
            size -= taken;
            m_Phase = Phase::kFields;
            m_FixedBytesLeft = kNodeFieldBytes;
            continue;
        }
        const uint32_t taken = static_cast<uint32_t>(std::min<uint64_t>(size, m_FixedBytesLeft));
        if (m_Phase == Phase::kCount)
        {
            // Most significant byte first, across pieces: 00 00, then 01 02, gives 258.
            for (uint32_t i = 0; i < taken; ++i)
                m_Count = (m_Count << 8) | bytes[i];
        }
        bytes += taken;
        size -= taken;
        m_FixedBytesLeft -= taken;
        if (m_FixedBytesLeft != 0)
            return false;
        if (m_Phase == Phase::kCount)
            m_NodesLeft = m_Count;
        else
            --m_NodesLeft;
        m_Phase = m_NodesLeft == 0 ? Phase::kDone : Phase::kPath;
    }
    return IsComplete();
}
