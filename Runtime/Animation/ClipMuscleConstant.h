// The compiled form of a clip that the Animator and the animation playables
// evaluate: the humanoid delta pose, the start transforms, the clip's
// streamed, dense and constant curves with the table of what they bind,
// the timing and the loop flags. It lives in the clip's chained allocator;
// nothing frees a part of it.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Blob/BlobTransferViews.h"
#include "Runtime/Kinetra/Clip/Clip.h"
#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

namespace kinetra
{
// These lengths size both the arrays below and the views that transfer them, so changing one also
// changes the stored form of a clip.
constexpr int kHumanGoalCount = 4;
constexpr int kHandDoFCount = 20;
constexpr int kBodyDoFCount = 52;
constexpr int kBodyTDoFCount = 7;
constexpr int kHumanoidCurveCount = 155;

// As in the other structs here, Transfer passes the fields in a fixed order, which has to stay the
// same for data already stored.
struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
    float4 m_HintT;
    float m_HintWeightT = 0;

    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_WeightT);
        TRANSFER(m_WeightR);
        TRANSFER(m_HintT);
        TRANSFER(m_HintWeightT);
    }
};

struct HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;

    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GrabX);
        // The view refers to the plain array without copying it, so that transferring the view
        // reads or fills m_DoFArray itself. The name is passed by hand because the local variable
        // is called something else.
        StaticVectorView<float, kHandDoFCount> dof{m_DoFArray};
        transfer.Transfer(dof, "m_DoFArray");
        TRANSFER(m_Override);
        TRANSFER(m_CloseOpen);
        TRANSFER(m_InOut);
        TRANSFER(m_Grab);
    }
};

// Holds its goals, hands and degrees of freedom in place as fixed arrays, so it needs no
// allocation of its own, unlike the blob arrays of ClipMuscleConstant.
struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kBodyDoFCount] = {};
    float4 m_TDoFArray[kBodyTDoFCount];

    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_RootX);
        TRANSFER(m_LookAtPosition);
        TRANSFER(m_LookAtWeight);
        StaticVectorView<HumanGoal, kHumanGoalCount> goals{m_GoalArray};
        transfer.Transfer(goals, "m_GoalArray");
        TRANSFER(m_LeftHandPose);
        TRANSFER(m_RightHandPose);
        StaticVectorView<float, kBodyDoFCount> dof{m_DoFArray};
        transfer.Transfer(dof, "m_DoFArray");
        StaticVectorView<float4, kBodyTDoFCount> tdof{m_TDoFArray};
        transfer.Transfer(tdof, "m_TDoFArray");
    }
};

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

// The constructor sets only the index array; the other members rely on their initializers here or
// on their own defaults.
struct ClipMuscleConstant
{
    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed;
    // Can be null, and must be tested before use; BuildClipBindingSet leaves out a clip for which
    // it is.
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    // For each humanoid curve, its curve number in the clip, or -1 for none. Since 0 is a valid
    // curve number, the array cannot simply be zeroed. BuildClipBindingSet extends a clip's sample
    // count to cover the largest number found here.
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
    // The one flag that starts out true.
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    // Runs with the clip's allocator as the current blob allocator.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Whether any of the first seven humanoid curves (the motion curves) exist.
bool ClipHasMotionCurves(const ClipMuscleConstant& clip);
}

// Defined in the header so that each kind of transfer function can instantiate it. The body stands
// outside the class, and its qualified name lets it sit outside the namespace too.
template <class TransferFunction>
void kinetra::ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_DeltaPose);
    TRANSFER(m_StartX);
    TRANSFER(m_LeftFootStartX);
    TRANSFER(m_RightFootStartX);
    TRANSFER(m_AverageSpeed);
    // An offset pointer goes through a view, as the fixed and blob arrays below do, under the name
    // of the member it stands for. What the view allocates on reading comes from the current blob
    // allocator, which therefore must be set before this call.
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
    // Unlike the fixed arrays, this one and the reference pose have a length that comes with the
    // data.
    BlobVectorView<ValueDelta> deltas{m_ValueArrayDelta};
    transfer.Transfer(deltas, "m_ValueArrayDelta");
    BlobVectorView<float> referencePose{m_ValueArrayReferencePose};
    transfer.Transfer(referencePose, "m_ValueArrayReferencePose");
    TRANSFER(m_Mirror);
    TRANSFER(m_LoopTime);
    // Must be transferred before the version check, which copies it over m_LoopTime. Data of
    // version 1 with m_LoopBlend true thus ends with both flags true, whatever was in m_LoopTime;
    // data of version 2 keeps the two apart.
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
    // Pads after the run of bools, so that whatever is transferred next starts at an aligned
    // position. Reading and writing share this call and so stay in step.
    transfer.Align();
}
