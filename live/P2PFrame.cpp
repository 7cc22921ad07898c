/*
 * Writes and reads the header byte by byte, so the format does not depend on the machine's byte
 * order or alignment. `packP2PMessage` builds header and body in the caller's buffer.
 * `unpackP2PMessage` validates through `readP2PHeader` and hands out a pointer into its input,
 * which must therefore stay alive while the body is used.
 */
#include "live/P2PFrame.h"

#include <cstring>

namespace {
void putLittle16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
// Lowest byte first: 300 is stored as 2C 01 00 00 in hexadecimal.
void putLittle32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint16_t little16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t little32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}
}  // namespace

int packP2PMessage(uint16_t type, const void* body, uint32_t length, void* out, uint32_t* size) {
    if (!out || !size) return 1;
    // Added in 64 bits so that a length near the 32-bit limit cannot wrap to a small size. With
    // length 100 and room for 64, the call sets 108 and returns 2.
    const uint64_t needed = uint64_t{length} + kP2PHeaderSize;
    if (*size < needed) {
        *size = needed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(needed);
        return 2;
    }
    uint8_t* bytes = static_cast<uint8_t*>(out);
    putLittle16(bytes, kP2PHeaderSize);
    putLittle16(bytes + 2, type);
    putLittle32(bytes + 4, length);
    if (length) std::memcpy(bytes + kP2PHeaderSize, body, length);
    *size = static_cast<uint32_t>(needed);
    return 0;
}

int readP2PHeader(const void* buffer, uint32_t* length, uint8_t header[8], uint32_t* extra) {
    if (!buffer || !length || !header || !extra) return -105;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    if (*length < kP2PHeaderSize || bytes[0] != kP2PHeaderSize) return -104;
    std::memcpy(header, bytes, kP2PHeaderSize);
    *extra = 0;
    *length = kP2PHeaderSize;
    return 0;
}

int unpackP2PMessage(const void* buffer, uint32_t length, uint16_t* type, const void** body, uint32_t* bodyLength) {
    if (!buffer) return 1;
    if (length < kP2PHeaderSize) return 2;
    uint8_t header[8];
    // A copy, because the header reader overwrites its length argument with 8.
    uint32_t headerLength = length;
    uint32_t extra = 0;
    const int code = readP2PHeader(buffer, &headerLength, header, &extra);
    if (code != 0) return code;
    const uint32_t announced = little32(header + 4);
    // Only too few bytes fail: for an announced body of 100, a buffer of 107 gives 3, while 110
    // passes and the last two are ignored.
    if (uint64_t{length} < uint64_t{announced} + kP2PHeaderSize) return 3;
    if (type) *type = little16(header + 2);
    if (body) *body = static_cast<const uint8_t*>(buffer) + kP2PHeaderSize;
    if (bodyLength) *bodyLength = announced;
    return 0;
}

uint32_t p2pBodyLength(const uint8_t header[8]) { return little32(header + 4); }
