// Helpers shared by the foundation tests: the temporary folders and sandbox
// of every test folder, and a capture of the debug log.
#pragma once

#include "platform/foundation/DebugLog.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <bit>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A binary property list written byte by byte, as another writer may lay it
// out: the objects given (each its marker and body), object 0 the top, with
// 1-byte offsets and references.
inline std::string binaryPropertyList(const std::vector<std::string>& objects) {
    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    const std::size_t table = out.size();
    for (std::size_t at : offsets) out += static_cast<char>(at);
    std::string trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = static_cast<char>(objects.size());
    trailer[31] = static_cast<char>(table);
    return out + trailer;
}

// Big-endian bytes of an unsigned, `size` bytes long.
inline std::string bigEndian(std::uint64_t value, int size) {
    std::string out(static_cast<std::size_t>(size), '\0');
    for (int i = size - 1; i >= 0; --i, value >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return out;
}

// A binary date object: seconds since 2001 as a big-endian double.
inline std::string binaryDateObject(double secondsSince2001) {
    return "\x33" + bigEndian(std::bit_cast<std::uint64_t>(secondsSince2001), 8);
}
