/*
 * Turns one handshake message into bytes and back. The kind byte goes first and decides which
 * fields follow, so the reader and the writer must keep the same field order for each kind.
 */
#include "platform/netkit/HandshakeMessages.h"

namespace netkit {

bool ReadHandshakeMessage(const uint8_t* data, size_t length, HandshakeMessage& message) {
    // Clears what a reused message held before, so fields the kind does not carry read as empty.
    message = HandshakeMessage();
    BitStream in(data, length);
    if (!in.Read(message.kind)) return false;
    switch (message.kind) {
    case kHandshakeHello: {
        uint8_t passwordLength = 0;
        if (!in.Read(message.guid) || !in.Read(passwordLength) ||
            in.GetNumberOfUnreadBits() < size_t(passwordLength) * 8)
            return false;
        message.password.resize(passwordLength);
        return in.ReadBytes(message.password.data(), passwordLength);
    }
    case kHandshakeAccept: return in.Read(message.guid) && in.Read(message.seenAs);
    // A refusal cut short still counts as one: HandleControl turns the code 0 into
    // ID_CONNECTION_ATTEMPT_FAILED.
    case kHandshakeRefuse: in.Read(message.refusal); return true;
    default: return false;
    }
}

void WriteHandshakeMessage(BitStream& out, const HandshakeMessage& message) {
    out.Write(message.kind);
    switch (message.kind) {
    case kHandshakeHello:
        out.Write(message.guid);
        // One length byte: the password must hold at most 255 bytes.
        out.Write(uint8_t(message.password.size()));
        out.WriteBytes(message.password.data(), message.password.size());
        break;
    case kHandshakeAccept:
        out.Write(message.guid);
        out.Write(message.seenAs);
        break;
    case kHandshakeRefuse: out.Write(message.refusal); break;
    default: break;
    }
}

}  // namespace netkit
