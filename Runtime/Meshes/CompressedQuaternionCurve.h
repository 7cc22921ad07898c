// Rotation curves of animation clips in compressed form: key times as
// hundredths in deltas, rotations at 32 bits each, slopes at 6 bits. The
// form exists only while a clip is written or read; in memory the clip keeps
// ordinary quaternion curves.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Meshes/PackedBitVectors.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"

// A clip's rotation curve of one transform path.
struct QuaternionCurve
{
    EngineString path;
    AnimationCurveQuaternion curve;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

struct CompressedAnimationCurve
{
    // Not an aggregate: the packed vectors' arrays take their labels.
    CompressedAnimationCurve() {}

    EngineString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    void CompressQuaternionCurve(const QuaternionCurve& source);
    // The key count is that of the times; keys the values or slopes do not
    // reach keep their defaults. False (curve untouched) when a vector's
    // count promises more than its bytes hold, or when times of no bits
    // claim more keys than there are rotations.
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
