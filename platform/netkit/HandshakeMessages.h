// The kit's own messages on a connection's channel 1, which finish a
// connection: the connecting side's hello (its GUID and the password), the
// accepting side's answer (its GUID and how it sees the connecting side) or
// its refusal (the identifier the connecting side reports). Every field is
// on whole bytes; a password or a name is a length byte and its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/netkit/BitStream.h"
#include "platform/netkit/NetTypes.h"

namespace netkit {

enum HandshakeKind : uint8_t {
    kHandshakeHello = 1,
    kHandshakeAccept = 2,
    kHandshakeRefuse = 3,
};

struct HandshakeMessage {
    uint8_t kind = 0;
    uint64_t guid = 0;     // hello, accept
    std::string password;  // hello
    SystemAddress seenAs;  // accept
    uint8_t refusal = 0;   // refuse: the identifier, 0 when missing
};

// False when the message is cut short or of no known kind.
bool ReadHandshakeMessage(const uint8_t* data, size_t length, HandshakeMessage& message);
void WriteHandshakeMessage(BitStream& out, const HandshakeMessage& message);

}  // namespace netkit
