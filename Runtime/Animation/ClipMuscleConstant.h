// The compiled form of a clip that the Animator and the animation playables
// evaluate: the humanoid delta pose, the start transforms, the clip's
// streamed, dense and constant curves with the table of what they bind,
// the timing and the loop flags. It lives in the clip's chained allocator;
// nothing frees a part of it.
#pragma once

#include <cstdint>

#include "Runtime/Animation/BlobTransferViews.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

namespace kinetra
{
struct float4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "float4"; }
};

struct xform
{
    float4 t;
    float4 q{0, 0, 0, 1};
    float4 s{1, 1, 1, 1};
    static const char* GetTypeString() { return "xform"; }
};
}

template <>
struct SerializeTraits<kinetra::float4> : SerializeTraitsPlainValue<kinetra::float4, 4>
{
    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction>
    static void Transfer(kinetra::float4& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<kinetra::xform> : SerializeTraitsPlainValue<kinetra::xform, 4>
{
    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction>
    static void Transfer(kinetra::xform& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.t, "t");
        transfer.Transfer(data.q, "q");
        transfer.Transfer(data.s, "s");
    }
};

namespace kinetra
{
constexpr int kHumanGoalCount = 4;
constexpr int kHandDoFCount = 20;
constexpr int kBodyDoFCount = 52;
constexpr int kBodyTDoFCount = 7;
constexpr int kHumanoidCurveCount = 155;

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
        StaticVectorView<float, kHandDoFCount> dof{m_DoFArray};
        transfer.Transfer(dof, "m_DoFArray");
        TRANSFER(m_Override);
        TRANSFER(m_CloseOpen);
        TRANSFER(m_InOut);
        TRANSFER(m_Grab);
    }
};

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

struct StreamedClip
{
    BlobArray<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        BlobVectorView<uint32_t> words{data};
        transfer.Transfer(words, "data");
        TRANSFER(curveCount);
    }
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    BlobArray<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FrameCount);
        TRANSFER(m_CurveCount);
        TRANSFER(m_SampleRate);
        TRANSFER(m_BeginTime);
        BlobVectorView<float> samples{m_SampleArray};
        transfer.Transfer(samples, "m_SampleArray");
    }
};

struct ConstantClip
{
    BlobArray<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        BlobVectorView<float> values{data};
        transfer.Transfer(values, "data");
    }
};

// m_Type 10 is "no value type".
struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = 10;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_TypeID);
        TRANSFER(m_Type);
        TRANSFER(m_Index);
    }
};

struct ValueArrayConstant
{
    BlobArray<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        BlobVectorView<ValueConstant> values{m_ValueArray};
        transfer.Transfer(values, "m_ValueArray");
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StreamedClip);
        TRANSFER(m_DenseClip);
        TRANSFER(m_ConstantClip);
        OffsetPtrView<ValueArrayConstant> binding{m_Binding};
        transfer.Transfer(binding, "m_Binding");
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

// Whether any of the first seven humanoid curves (the motion curves) exist.
bool ClipHasMotionCurves(const ClipMuscleConstant& clip);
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
