// The bit stream's bit-level writes and reads. Writes and reads of whole
// bytes at a byte-aligned position copy memory; everything else goes a bit
// at a time through the 64-bit value form.
#include "platform/netkit/BitStream.h"

#include <arpa/inet.h>

#include <algorithm>

namespace netkit {

// The write position ends up after the copied bytes, which makes them all readable and lets later
// writes append.
void BitStream::SetData(const uint8_t* data, size_t length) {
    m_Bits.assign(data, data + length);
    m_WriteBits = length * 8;
    m_ReadBits = 0;
}

void BitStream::WriteBit(bool one) {
    Reserve(m_WriteBits + 1);
    uint8_t mask = uint8_t(0x80u >> (m_WriteBits & 7));
    uint8_t& byte = m_Bits[m_WriteBits >> 3];
    // A zero has to clear its bit: ResetWritePointer() leaves the old bytes in place, so the
    // buffer may hold ones here.
    byte = one ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    ++m_WriteBits;
}

// `bitCount` may be at most 64, the width of `value`. The byte-aligned path shifts bytes out from
// the top, so 0x1234 in 16 bits is stored as 0x12, 0x34 on any host.
void BitStream::WriteBitsValue(uint64_t value, int bitCount) {
    if (bitCount <= 0) return;
    Reserve(m_WriteBits + size_t(bitCount));
    if ((m_WriteBits & 7) == 0 && (bitCount & 7) == 0) {
        uint8_t* out = &m_Bits[m_WriteBits >> 3];
        for (int shift = bitCount - 8; shift >= 0; shift -= 8) *out++ = uint8_t(value >> shift);
        m_WriteBits += size_t(bitCount);
        return;
    }
    // A byte at a time: the part of the value that fills the current byte.
    while (bitCount > 0) {
        // Writing 10110 (5 bits) at position 6: two bits are free, so 10 goes there with shift 0;
        // the remaining 110 goes to the top of the next byte with shift 5 and mask 0xE0. Bits
        // outside the mask are kept.
        int used = int(m_WriteBits & 7);
        int take = std::min(8 - used, bitCount);
        int shift = 8 - used - take;
        uint8_t mask = uint8_t(((1u << take) - 1u) << shift);
        uint8_t chunk = uint8_t(((value >> (bitCount - take)) & ((1u << take) - 1u)) << shift);
        uint8_t& byte = m_Bits[m_WriteBits >> 3];
        byte = uint8_t((byte & ~mask) | chunk);
        m_WriteBits += size_t(take);
        bitCount -= take;
    }
}

void BitStream::WriteBits(const uint8_t* data, size_t bitCount, bool rightAligned) {
    if (bitCount == 0) return;
    size_t wholeBytes = bitCount / 8;
    if ((m_WriteBits & 7) == 0) {
        Reserve(m_WriteBits + wholeBytes * 8);
        std::memcpy(&m_Bits[m_WriteBits >> 3], data, wholeBytes);
        m_WriteBits += wholeBytes * 8;
    } else {
        for (size_t i = 0; i < wholeBytes; ++i) WriteBitsValue(data[i], 8);
    }
    int rest = int(bitCount & 7);
    if (rest) {
        uint8_t last = data[wholeBytes];
        // With 3 bits left and a last byte of 10100110, the right-aligned form writes 110, the
        // other 101.
        WriteBitsValue(rightAligned ? last : uint64_t(last >> (8 - rest)), rest);
    }
}

// Complementing the number complements each byte, so a stored byte 0x0A travels as 0xF5. Address
// and port take 48 bits together.
void BitStream::Write(const SystemAddress& address) {
    // The stored (network-order) bytes in their order, each complemented.
    Write<uint32_t>(~ntohl(address.binaryAddress));
    Write<uint16_t>(address.port);
}

// Consumes what it copies: the other stream's read position moves on. With 19 unread bits at a
// byte boundary, 16 go through WriteBits() and the last 3 one at a time; off a boundary, all go
// one at a time.
void BitStream::Write(BitStream& other, int64_t bitCount) {
    size_t available = other.GetNumberOfUnreadBits();
    size_t count = bitCount < 0 ? available : std::min(available, size_t(bitCount));
    if ((other.m_ReadBits & 7) == 0) {
        WriteBits(&other.m_Bits[other.m_ReadBits >> 3], count & ~size_t(7));
        other.m_ReadBits += count & ~size_t(7);
        count &= 7;
    }
    for (; count; --count) {
        bool bit = false;
        other.ReadBit(bit);
        WriteBit(bit);
    }
}

void BitStream::EncodeString(const char* text, size_t maxBytes) {
    size_t length = text ? std::strlen(text) : 0;
    // Handled apart because `maxBytes` - 1 would wrap around for 0.
    if (maxBytes == 0) length = 0;
    else if (length > maxBytes - 1) length = maxBytes - 1;
    // The length field has 16 bits; a longer text is cut to what it can state.
    if (length > 0xFFFF) length = 0xFFFF;
    Write<uint16_t>(uint16_t(length));
    // For a null text the count is 0, and WriteBits() returns before it touches the pointer.
    WriteBits(reinterpret_cast<const uint8_t*>(text), length * 8);
}

void BitStream::EncodeString(const std::string& text, size_t maxBytes) { EncodeString(text.c_str(), maxBytes); }

bool BitStream::ReadBit(bool& one) {
    if (m_ReadBits >= m_WriteBits) return false;
    one = (m_Bits[m_ReadBits >> 3] & (0x80u >> (m_ReadBits & 7))) != 0;
    ++m_ReadBits;
    return true;
}

bool BitStream::ReadBitsValue(uint64_t& value, int bitCount) {
    // Checked for the whole count before anything moves, so a failure changes neither the value
    // nor the position.
    if (bitCount < 0 || GetNumberOfUnreadBits() < size_t(bitCount)) return false;
    uint64_t result = 0;
    if ((m_ReadBits & 7) == 0 && (bitCount & 7) == 0) {
        const uint8_t* in = &m_Bits[m_ReadBits >> 3];
        for (int i = 0; i < bitCount / 8; ++i) result = (result << 8) | in[i];
        m_ReadBits += size_t(bitCount);
        value = result;
        return true;
    }
    while (bitCount > 0) {
        int used = int(m_ReadBits & 7);
        // Mirrors the writer: 5 bits at position 6 come as 2 from this byte and 3 from the next,
        // each part shifted in below the ones before.
        int take = std::min(8 - used, bitCount);
        int shift = 8 - used - take;
        uint64_t chunk = (uint64_t(m_Bits[m_ReadBits >> 3]) >> shift) & ((1u << take) - 1u);
        result = (result << take) | chunk;
        m_ReadBits += size_t(take);
        bitCount -= take;
    }
    value = result;
    return true;
}

bool BitStream::ReadBits(uint8_t* out, size_t bitCount, bool rightAligned) {
    // This check covers every read below, which is why their results are not looked at.
    if (GetNumberOfUnreadBits() < bitCount) return false;
    size_t wholeBytes = bitCount / 8;
    if ((m_ReadBits & 7) == 0) {
        std::memcpy(out, &m_Bits[m_ReadBits >> 3], wholeBytes);
        m_ReadBits += wholeBytes * 8;
    } else {
        for (size_t i = 0; i < wholeBytes; ++i) {
            uint64_t byte = 0;
            ReadBitsValue(byte, 8);
            out[i] = uint8_t(byte);
        }
    }
    int rest = int(bitCount & 7);
    if (rest) {
        uint64_t last = 0;
        ReadBitsValue(last, rest);
        // A remainder of 101 is stored as 0x05 when right-aligned, otherwise as 0xA0.
        out[wholeBytes] = rightAligned ? uint8_t(last) : uint8_t(last << (8 - rest));
    }
    return true;
}

bool BitStream::Read(SystemAddress& address) {
    // Checked for both fields at once, so the stream cannot end between the address and the port.
    if (GetNumberOfUnreadBits() < 48) return false;
    uint32_t ip = 0;
    uint16_t port = 0;
    Read(ip);
    Read(port);
    address = SystemAddress(htonl(~ip), port);
    return true;
}

bool BitStream::DecodeString(std::string& out, size_t maxBytes) {
    out.clear();
    size_t start = m_ReadBits;
    uint16_t length = 0;
    if (!Read(length)) return false;
    // The limit matches the writer's cut: with `maxBytes` 16, EncodeString() sends up to 15 bytes
    // and 15 is the longest accepted here. The length has been consumed by now, so a failure has
    // to rewind to before it.
    if (size_t(length) >= maxBytes || GetNumberOfUnreadBits() < size_t(length) * 8) {
        m_ReadBits = start;
        return false;
    }
    out.resize(length);
    ReadBits(reinterpret_cast<uint8_t*>(out.data()), size_t(length) * 8);
    return true;
}

bool BitStream::IgnoreBits(size_t bitCount) {
    // Skips everything asked for or nothing; the position does not stop part of the way.
    if (GetNumberOfUnreadBits() < bitCount) return false;
    m_ReadBits += bitCount;
    return true;
}

}  // namespace netkit
