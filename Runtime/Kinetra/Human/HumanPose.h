// One humanoid pose in muscle space: the body (root) transform, look-at,
// the four goals, both hands' finger muscles, the 52 body muscles and the 7
// translation offsets, with the operations the clip evaluation and the
// avatar records need.
#pragma once

#include "Runtime/Kinetra/Blob/BlobTransferViews.h"
#include "Runtime/Kinetra/Human/HumanDescription.h"
#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

namespace kinetra
{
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

// Every transform the identity, every weight, hint, muscle and offset 0,
// whatever the storage held. Returns the pose.
HumanPose* InitHumanPose(HumanPose* pose);
void ResetHandPose(HandPose& hand);
// A new pose (16-aligned) from the allocator, initialised; null without room.
HumanPose* CreateHumanPose(memory::Allocator& allocator);
void DestroyHumanPose(HumanPose* pose, memory::Allocator& allocator);

// The 20 finger muscles only.
void CopyHandPoseMuscles(HandPose& destination, const HandPose& source);
// Unless `valuesOnly`, the root and the four goals' transforms; always the
// muscles, both hands' finger muscles and the offsets.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool valuesOnly = false);
// The full mask copies as above; any other copies the flagged parts and
// clears the rest (identity transforms, zero values).
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
// Every part whose flag is clear reset (identity transform, zero values).
void ClearUnmaskedHumanPose(HumanPose& pose, const HumanPoseMask& mask);
// Root and goal transforms identity; muscles, fingers and offsets 0.
void ResetHumanPoseValues(HumanPose& pose);
// The start of a blend: values 0, transforms t = 0, q = (0, 0, 0, 0), s = 1.
void ZeroHumanPose(HumanPose& pose);
// Transforms a . b, values a + b; the destination may be an input.
void AddHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b);
// Transforms weighted by w (scale 1), values w x source.
void ScaleHumanPose(HumanPose& destination, const HumanPose& source, float w);
// Transforms a relative to b (scale 1), values a - b.
void SubtractHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b);
// One input of a blend: values and translations += w x source, rotations
// += w x source (on the accumulator's side of the sphere); scales untouched.
void AccumulateHumanPose(HumanPose& accumulator, const HumanPose& source, float w);
// Completes a blend whose weights summed to `weightSum`: the missing weight
// (clamped to 0..1) goes to the identity rotation, then rotations normalise.
void FinishHumanPoseBlend(HumanPose& pose, float weightSum);
// Layer operations on the flagged parts; nothing when w <= 0. Blend: w >= 1
// copies, else interpolates (rotations along the shorter arc). Add: values
// += w x source, transforms composed with source weighted by w.
void BlendHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w);
void AddHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w);
// Left and right exchanged, in place.
void MirrorHumanPose(HumanPose& pose);
// One goal transform mirrored the way MirrorHumanPose mirrors the goal in
// slot `goal` (after the exchange): t.x, q.y and q.z negated, then turned
// by the goal's flip.
xform MirrorGoalX(const xform& x, int goal);
}
