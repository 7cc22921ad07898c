// The kit's bit stream: bits are written and read most significant first,
// numbers travel in network byte order, a flag is one bit, an address is the
// complement of its four IPv4 bytes and a 16-bit port. Every read reports
// whether the stream still held the bits it needed; a failed read leaves the
// value untouched and the read position where it was.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/netkit/NetTypes.h"

namespace netkit {

class BitStream {
public:
    BitStream() = default;
    // A copy of `length` bytes, ready to be read.
    BitStream(const uint8_t* data, size_t length) { SetData(data, length); }

    void Reset() {
        // A buffer of the smallest size is kept, zeroed as a new one would
        // be: a stream reset for every message does not grow it again.
        if (m_Bits.size() <= kSmallestBuffer) std::fill(m_Bits.begin(), m_Bits.end(), uint8_t(0));
        else m_Bits.clear();
        m_WriteBits = 0;
        m_ReadBits = 0;
    }
    void ResetReadPointer() { m_ReadBits = 0; }
    void ResetWritePointer() {
        m_WriteBits = 0;
        m_ReadBits = 0;
    }
    // Replaces the contents with a copy of the bytes and rewinds.
    void SetData(const uint8_t* data, size_t length);

    // Writing.
    void WriteBit(bool one);
    void Write(bool flag) { WriteBit(flag); }
    // The low `bitCount` bits of `value`, most significant of them first
    // (the right-aligned form).
    void WriteBitsValue(uint64_t value, int bitCount);
    // `bitCount` bits taken from `data`: whole bytes first; with
    // `rightAligned` the last partial byte gives its low bits.
    void WriteBits(const uint8_t* data, size_t bitCount, bool rightAligned = true);
    void WriteBytes(const void* data, size_t byteCount) { WriteBits(static_cast<const uint8_t*>(data), byteCount * 8); }
    template <class T>
    void Write(T value) {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        WriteBitsValue(ToBits(value), sizeof(T) * 8);
    }
    void Write(const SystemAddress& address);
    // Another stream's unread bits (all of them when `bitCount` is -1).
    void Write(BitStream& other, int64_t bitCount = -1);
    void AlignWriteToByteBoundary() {
        m_WriteBits = (m_WriteBits + 7) & ~size_t(7);
        Reserve(m_WriteBits);
    }
    // The kit's string form: a 16-bit byte length, then the bytes. Texts
    // longer than `maxBytes` - 1 are cut.
    void EncodeString(const char* text, size_t maxBytes = 4096);
    void EncodeString(const std::string& text, size_t maxBytes = 4096);

    // Reading.
    bool ReadBit(bool& one);
    bool Read(bool& flag) { return ReadBit(flag); }
    bool ReadBitsValue(uint64_t& value, int bitCount);
    bool ReadBits(uint8_t* out, size_t bitCount, bool rightAligned = true);
    bool ReadBytes(void* out, size_t byteCount) { return ReadBits(static_cast<uint8_t*>(out), byteCount * 8); }
    template <class T>
    bool Read(T& value) {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        uint64_t bits = 0;
        if (!ReadBitsValue(bits, sizeof(T) * 8)) return false;
        value = FromBits<T>(bits);
        return true;
    }
    bool Read(SystemAddress& address);
    // Fails, leaving `out` empty, when the stream ends first or the stored
    // length is not below `maxBytes`.
    bool DecodeString(std::string& out, size_t maxBytes = 4096);
    bool IgnoreBits(size_t bitCount);
    bool IgnoreBytes(size_t byteCount) { return IgnoreBits(byteCount * 8); }
    void AlignReadToByteBoundary() { m_ReadBits = (m_ReadBits + 7) & ~size_t(7); }

    size_t GetNumberOfBitsUsed() const { return m_WriteBits; }
    size_t GetNumberOfBytesUsed() const { return (m_WriteBits + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadBits; }
    void SetReadOffset(size_t bits) { m_ReadBits = bits; }
    size_t GetNumberOfUnreadBits() const { return m_WriteBits > m_ReadBits ? m_WriteBits - m_ReadBits : 0; }
    const uint8_t* GetData() const { return m_Bits.data(); }
    uint8_t* GetData() { return m_Bits.data(); }

private:
    static constexpr size_t kSmallestBuffer = 64;
    void Reserve(size_t bits) {
        size_t bytes = (bits + 7) / 8;
        if (m_Bits.size() < bytes)
            m_Bits.resize(
                bytes < kSmallestBuffer ? kSmallestBuffer : (bytes > m_Bits.size() * 2 ? bytes : m_Bits.size() * 2), 0);
    }
    template <class T>
    static uint64_t ToBits(T value) {
        if constexpr (std::is_floating_point_v<T>) {
            using U = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
            U u;
            std::memcpy(&u, &value, sizeof(T));
            return u;
        } else return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    }
    template <class T>
    static T FromBits(uint64_t bits) {
        if constexpr (std::is_floating_point_v<T>) {
            using U = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
            U u = static_cast<U>(bits);
            T value;
            std::memcpy(&value, &u, sizeof(T));
            return value;
        } else return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
    }

    std::vector<uint8_t> m_Bits;
    size_t m_WriteBits = 0;
    size_t m_ReadBits = 0;
};

}  // namespace netkit
