// Follows the bytes of a legacy archive directory as they arrive: a
// big-endian node count, then for each node a NUL-terminated path and two
// big-endian 32-bit fields. Each byte is looked at once, so the directory
// can be parsed once, when its last byte is there, however many reads bring
// it.
#pragma once

#include <cstdint>

class LegacyDirectoryScan
{
public:
    // The next bytes in stream order; true once the directory is complete.
    bool Feed(const uint8_t* bytes, uint64_t size);
    bool IsComplete() const { return m_Phase == Phase::kDone; }

private:
    enum class Phase
    {
        kCount,
        kPath,
        kFields,
        kDone,
    };
    Phase m_Phase = Phase::kCount;
    // Bytes still to come of the count or of a node's two fields.
    uint32_t m_FixedBytesLeft = 4;
    uint32_t m_Count = 0;
    uint32_t m_NodesLeft = 0;
};
