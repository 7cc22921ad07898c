// The peer frame: an 8-byte little-endian header {header size 8, package
// type, body length} followed by the body, a serialised message. The codes
// below are the format layer's only error values.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t kP2PHeaderSize = 8;

// 1: no output buffer; 2: *size below length + 8 (*size is then set to the
// size needed); 0: written, *size = length + 8.
int packP2PMessage(uint16_t type, const void* body, uint32_t length, void* out, uint32_t* size);

// -105: an argument missing; -104: *length below 8 or the first byte not 8;
// 0: header copied, *extra 0, *length 8.
int readP2PHeader(const void* buffer, uint32_t* length, uint8_t header[8], uint32_t* extra);

// 1: no buffer; 2: length below 8; the header reader's code when it fails;
// 3: length below body length + 8; 0: *body points 8 bytes in.
int unpackP2PMessage(const void* buffer, uint32_t length, uint16_t* type, const void** body, uint32_t* bodyLength);

// The body length announced by a header (little-endian), for callers that
// check it before they allocate.
uint32_t p2pBodyLength(const uint8_t header[8]);
