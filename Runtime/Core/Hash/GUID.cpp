/*
 * Makes random 128-bit identifiers and writes them as 32 lowercase hex digits, both working on the
 * same four 32-bit words.
 */
#include "Runtime/Core/Hash/GUID.h"

#include "Runtime/Core/Log/Log.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

EngineString GUIDToString(const GUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    EngineString text;
    text.reserve(32);
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        // Lowest nibble first, so the word 0x12345678 is written as "87654321".
        for (int digit = 0; digit < 8; ++digit, value >>= 4)
            text.push_back(kDigits[value & 0xF]);
    }
    return text;
}

GUID CreateGUID()
{
    // A version 4 UUID: 16 random bytes with the version and variant marks.
    uint8_t bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        // A call may deliver fewer bytes than asked, so each pass requests only the remainder.
        const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            ErrorString("CreateGUID: the system's random source failed");
            return GUID();
        }
        filled += size_t(got);
    }
    // Only the marked bits change: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in byte 8.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);

    GUID guid;
    std::memcpy(guid.data, bytes, sizeof(bytes)); // the four words in memory order
    return guid;
}
