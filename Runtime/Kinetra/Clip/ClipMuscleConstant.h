// The compiled form of a clip that the Animator and the animation playables
// evaluate: the humanoid delta pose, the start transforms, the clip's
// streamed, dense and constant curves with the table of what they bind,
// the timing and the loop flags. It lives in the clip's chained allocator;
// nothing frees a part of it.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Blob/BlobTransferViews.h"
#include "Runtime/Kinetra/Clip/Clip.h"
#include "Runtime/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Kinetra/Human/HumanPose.h"
#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

namespace kinetra
{
constexpr int kHumanoidCurveCount = 155;

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;
    static const char* GetTypeString() { return "ValueDelta"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Start);
        TRANSFER(m_Stop);
    }
};

struct ClipMuscleConstant
{
    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    int32_t m_IndexArray[kHumanoidCurveCount];
    BlobArray<ValueDelta> m_ValueArrayDelta;
    BlobArray<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    // Runs with the clip's allocator as the current blob allocator.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The humanoid curve slots of m_IndexArray, by group.
constexpr int kMotionCurveSlot = 0;
constexpr int kRootCurveSlot = 7;
constexpr int kGoalCurveSlot = 14;
constexpr int kBodyMuscleCurveSlot = 42;
constexpr int kLeftHandCurveSlot = 94;
constexpr int kRightHandCurveSlot = 114;
constexpr int kTDoFCurveSlot = 134;

// The table of the 155 slot names and their CRC-32 identifiers. Built once
// at start-up, before any clip is bound, and read without locking after;
// until then every name is empty and no identifier is found.
void InitMuscleCurveNames();
// The slot whose name has this identifier, -1 for none.
int32_t MuscleCurveIndexFromId(uint32_t id);
// The slot's name ("" before the table is built), null outside 0..154.
const char* MuscleCurveName(int32_t slot);

// The clip's curve count: streamed + dense + constant; 0 without curves.
uint32_t ClipCurveCount(const ClipMuscleConstant& constant);
// Whether any of the motion slots (0-6) or the root slots (7-13) is mapped.
bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);

// Transforms from seven slots (T.x, T.y, T.z, Q.x, Q.y, Q.z, Q.w): an
// unmapped component is 0, an unmapped Q.w 1; the rotation is normalised
// and the scale 1. Sampled at a clip time with the caller's cache:
xform SampleMotionX(const ClipMuscleConstant& constant, ClipCache& cache, float time);
xform SampleRootX(const ClipMuscleConstant& constant, ClipCache& cache, float time);
// Goal 0 left foot, 1 right foot, 2 left hand, 3 right hand.
xform SampleGoalX(const ClipMuscleConstant& constant, ClipCache& cache, int goal, float time);
// From the first or last frame values of m_ValueArrayDelta:
xform MotionStartX(const ClipMuscleConstant& constant);
xform MotionStopX(const ClipMuscleConstant& constant);
xform RootStartX(const ClipMuscleConstant& constant);
xform RootStopX(const ClipMuscleConstant& constant);

// Fills the root, the goals' transforms (their scale kept), the muscles,
// fingers and offsets (w 0) from values indexed by clip curve; unmapped
// values 0. `values` holds ClipCurveCount values (or `count`; a curve past
// them reads 0).
void HumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose);
void HumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, uint32_t count, HumanPose& pose);
// The same from the m_Start member of each entry.
void HumanPoseFromStartValues(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose);
}

template <class TransferFunction>
void kinetra::ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_DeltaPose);
    TRANSFER(m_StartX);
    TRANSFER(m_LeftFootStartX);
    TRANSFER(m_RightFootStartX);
    TRANSFER(m_AverageSpeed);
    OffsetPtrView<Clip> clip{m_Clip};
    transfer.Transfer(clip, "m_Clip");
    TRANSFER(m_StartTime);
    TRANSFER(m_StopTime);
    TRANSFER(m_OrientationOffsetY);
    TRANSFER(m_Level);
    TRANSFER(m_CycleOffset);
    TRANSFER(m_AverageAngularSpeed);
    StaticVectorView<int32_t, kHumanoidCurveCount> indexes{m_IndexArray};
    transfer.Transfer(indexes, "m_IndexArray");
    BlobVectorView<ValueDelta> deltas{m_ValueArrayDelta};
    transfer.Transfer(deltas, "m_ValueArrayDelta");
    BlobVectorView<float> referencePose{m_ValueArrayReferencePose};
    transfer.Transfer(referencePose, "m_ValueArrayReferencePose");
    TRANSFER(m_Mirror);
    TRANSFER(m_LoopTime);
    TRANSFER(m_LoopBlend);
    // Older data had one flag for both.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_LoopTime = m_LoopBlend;
    TRANSFER(m_LoopBlendOrientation);
    TRANSFER(m_LoopBlendPositionY);
    TRANSFER(m_LoopBlendPositionXZ);
    TRANSFER(m_KeepOriginalOrientation);
    TRANSFER(m_KeepOriginalPositionY);
    TRANSFER(m_KeepOriginalPositionXZ);
    TRANSFER(m_HeightFromFeet);
    transfer.Align();
}
