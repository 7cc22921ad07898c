// Bit-packed vectors as compressed meshes and compressed animation curves
// store them (serialized type "PackedBitVector"): item i takes bits
// i*b .. i*b+b-1 of the byte stream, least significant bit first. The float
// form maps b-bit codes onto [start, start + range]; the integer form keeps
// plain values; the quaternion form packs one rotation into 32 bits.
//
// Readers check the stored counts against the bytes before unpacking: a
// vector whose items do not fit its bytes unpacks nothing and says so.
#pragma once

#include <cstdint>

// The most items a vector of bit size 0 may hold: they take no bytes, so
// their count cannot be checked against the data (16M, the items of the
// largest compressed mesh the decoder takes with four 4D texture sets).
constexpr uint32_t kMaxZeroBitItems = 1u << 24;

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Serialize/AlignedArrayTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    void PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                    bool adjustByRange);
    // chunkCount -1: m_NumItems / itemsPerChunk. False (nothing written)
    // when the stored items do not fit the bytes or the range asked for.
    bool UnpackFloats(float* destination, int itemsPerChunk, int chunkStride, int startItem, int chunkCount) const;
    // Whether m_NumItems items of m_BitSize bits fit in m_Data (at most
    // kMaxZeroBitItems of bit size 0).
    bool IsConsistent() const;
    void Clear();

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Range);
        TRANSFER(m_Start);
        TransferAlignedArray(transfer, m_Data, "m_Data", kNoTransferMetaFlags);
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    void PackInts(const uint32_t* values, uint32_t count);
    void PackInts(const uint16_t* values, uint32_t count);
    bool UnpackInts(uint32_t* destination) const;
    bool UnpackInts(uint16_t* destination) const;
    bool IsConsistent() const;
    void Clear();

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TransferAlignedArray(transfer, m_Data, "m_Data", kNoTransferMetaFlags);
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;

    void PackQuats(const Quaternionf* quaternions, uint32_t count);
    bool UnpackQuats(Quaternionf* destination) const;
    bool IsConsistent() const { return uint64_t(m_NumItems) * 4 <= m_Data.size(); }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        transfer.Align();
    }
};
