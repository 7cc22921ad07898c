// Rotation curves of animation clips in compressed form: key times as
// hundredths in deltas, rotations at 32 bits each, slopes at 6 bits. The
// decoder checks the three counts against each other before it builds a key.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Meshes/PackedBitVectors.h"

struct QuaternionCurve
{
    EngineString path;
    AnimationCurveQuaternion curve;
};

struct CompressedAnimationCurve
{
    EngineString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    void CompressQuaternionCurve(const QuaternionCurve& source);
    // False (curve untouched) when the stored counts disagree.
    bool DecompressQuaternionCurve(QuaternionCurve& destination) const;

    void CompressTimeKeys(const AnimationCurveQuaternion& curve);
    bool DecompressTimeKeys(AnimationCurveQuaternion& curve) const;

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
};
