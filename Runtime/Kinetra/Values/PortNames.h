// The fixed names of values and ports that builders look up by identifier
// (the CRC-32 of the name's bytes): 103 entries, built once on first use.
#pragma once

#include <cstdint>

namespace kinetra
{
constexpr uint32_t kPortNameCount = 103;
constexpr uint32_t kPortGravityWeight = 43;
constexpr uint32_t kPortPositionX = 92;
constexpr uint32_t kPortScaleZ = 101;

struct PortName
{
    uint32_t id;
    const char* name;
};

// The table, the same one on every call.
const PortName* GetPortNameTable();
// The id of entry `index` (0 to 102); 0 for an index outside the table.
uint32_t GetPortNameID(uint32_t index);
}
