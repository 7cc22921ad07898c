// The stored form of a compressed clip's rotation curve: key times as
// increases in hundredths of a second, rotations as 32-bit packed
// quaternions, slopes quantised to 6 bits. It exists only while a clip is
// written or read; in memory the clip keeps ordinary quaternion curves.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationCurveRecords.h"
#include "Runtime/Meshes/PackedBitVectors.h"
#include "Runtime/Serialize/PackedBitVector.h"

struct CompressedAnimationCurve
{
    // Not an aggregate: the packed vectors' arrays take their labels.
    CompressedAnimationCurve() {}

    EngineString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedBitVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Path);
        TRANSFER(m_Times);
        TRANSFER(m_Values);
        TRANSFER(m_Slopes);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
    }

    void CompressQuatCurve(const QuaternionCurve& curve);
    // False (and the curve left without keys) when the record's counts
    // promise more than its bytes hold.
    bool DecompressQuatCurve(QuaternionCurve& curve) const;
};

// The bit packing shared by the three forms: values least significant bit
// first in one continuous stream.
void PackIntegers(const uint32_t* values, size_t count, PackedIntVector& out);
// count values, or false when the data does not hold them.
bool UnpackIntegers(const PackedIntVector& packed, uint32_t* values, size_t count);
void PackFloats(const float* values, size_t count, int bitSize, PackedBitVector& out);
// Unpacks up to count values; answers how many the data held.
size_t UnpackFloats(const PackedBitVector& packed, float* values, size_t count);
void PackQuaternions(const Quaternionf* values, size_t count, PackedQuatVector& out);
size_t UnpackQuaternions(const PackedQuatVector& packed, Quaternionf* values, size_t count);
