// The one fixed description of a human body every humanoid clip, avatar and
// pose addresses: 24 bones, 52 body muscles, 20 finger muscles per hand, 7
// translational degrees of freedom and 4 end-effector goals, with their
// names; the per-avatar Human record that places them on a skeleton; and
// the mask that picks parts of a pose.
#pragma once

#include <cstdint>

#include <cstddef>

#include "Runtime/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Kinetra/Skeleton/Skeleton.h"

namespace kinetra
{
constexpr int kHumanBoneCount = 24;
constexpr int kBodyDoFCount = 52;
constexpr int kHandDoFCount = 20;
constexpr int kBodyTDoFCount = 7;
constexpr int kHumanGoalCount = 4;
constexpr int kFingerCount = 5;
constexpr int kPhalangeCount = 3;
constexpr int kFingerDoFKindCount = 4;
constexpr int kHandBoneCount = kFingerCount * kPhalangeCount;

enum HumanBone
{
    kBoneHips = 0,
    kBoneLeftUpperLeg,
    kBoneRightUpperLeg,
    kBoneLeftLowerLeg,
    kBoneRightLowerLeg,
    kBoneLeftFoot,
    kBoneRightFoot,
    kBoneSpine,
    kBoneChest,
    kBoneNeck,
    kBoneHead,
    kBoneLeftShoulder,
    kBoneRightShoulder,
    kBoneLeftUpperArm,
    kBoneRightUpperArm,
    kBoneLeftLowerArm,
    kBoneRightLowerArm,
    kBoneLeftHand,
    kBoneRightHand,
    kBoneLeftToes,
    kBoneRightToes,
    kBoneLeftEye,
    kBoneRightEye,
    kBoneJaw,
};

enum HumanGoalIndex
{
    kGoalLeftFoot = 0,
    kGoalRightFoot,
    kGoalLeftHand,
    kGoalRightHand,
};

// The muscle driving each rotation component of a bone, stored z, y, x;
// -1 for a component no muscle drives.
struct BoneMuscles
{
    int8_t z, y, x;
};
const BoneMuscles& BoneMuscleMap(int bone);

// The goal's two-bone chain {end, top, middle, end}.
struct GoalChain
{
    int8_t end, top, middle, last;
};
const GoalChain& GoalBoneChain(int goal);

// Static names; callers pass 0..23, 0..51, 0..4, 0..2 and 0..3.
const char* BoneName(int bone);
const char* MuscleName(int muscle);
const char* FingerName(int finger);
const char* PhalangeName(int phalange);
const char* FingerDoFName(int kind);

// "Left "/"Right ", the finger, a blank and the kind or phalange; the side
// prefix alone for an index past 19 (muscles) or 14 (bones). Writes at most
// `size` bytes, always terminated.
void FingerMuscleDisplayName(bool left, int muscle, char* out, size_t size);
void FingerBoneDisplayName(bool left, int bone, char* out, size_t size);

// The bone of a translation degree of freedom, -1 outside 0..6.
int32_t TDoFBone(int32_t index);
// The goal's fixed axis quaternion (goal 0..3).
float4 GoalAxisRotation(int goal);

// 66 flags in three words: 0 the root, 1..52 the muscles, 53..56 the goals,
// 57 and 58 the hands, 59..65 the translation offsets.
struct HumanPoseMask
{
    uint32_t words[3] = {0, 0, 0};

    bool Test(uint32_t flag) const { return flag < 66 && (words[flag / 32] >> (flag % 32) & 1u) != 0; }
    void Set(uint32_t flag, bool value)
    {
        if (flag >= 66)
            return;
        if (value)
            words[flag / 32] |= 1u << (flag % 32);
        else
            words[flag / 32] &= ~(1u << (flag % 32));
    }
};
constexpr uint32_t kMaskRoot = 0;
constexpr uint32_t kMaskFirstMuscle = 1;
constexpr uint32_t kMaskFirstGoal = 53;
constexpr uint32_t kMaskLeftHand = 57;
constexpr uint32_t kMaskRightHand = 58;
constexpr uint32_t kMaskFirstTDoF = 59;

HumanPoseMask FullHumanPoseMask();
bool IsFullHumanPoseMask(const HumanPoseMask& mask);
bool MaskHasLeftFootGoal(const HumanPoseMask& mask);
bool MaskHasRightFootGoal(const HumanPoseMask& mask);

// The finger bones of one hand: node indices in the human skeleton, -1 for
// a bone the avatar lacks.
struct Hand
{
    int32_t m_FingerNodeIndex[kHandBoneCount];

    Hand();
    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        for (int32_t& index : m_FingerNodeIndex)
            v.Value(index);
    }
};

// One humanoid avatar's body: where each human bone sits in its skeleton,
// with its proportions and settings. Lives in the avatar's constant blob.
struct Human
{
    Human();

    xform m_BodyReferenceX;
    OffsetPtr<Skeleton> m_HumanSkeleton;
    OffsetPtr<SkeletonPose> m_ReferencePose;
    OffsetPtr<Hand> m_LeftHandBones;
    OffsetPtr<Hand> m_RightHandBones;
    int32_t m_BoneNodeIndex[kHumanBoneCount];
    float m_BoneMass[kHumanBoneCount];
    float m_HumanScale = 1;
    float m_UpperArmTwist = 0;
    float m_LowerArmTwist = 0;
    float m_UpperLegTwist = 0;
    float m_LowerLegTwist = 0;
    float m_ArmStretchFactor = 0;
    float m_LegStretchFactor = 0;
    float m_FootSpacing = 0;
    bool m_LeftHandEnabled = false;
    bool m_RightHandEnabled = false;
    bool m_TranslationDoFEnabled = false;

    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Value(m_BodyReferenceX);
        v.Pointer(m_HumanSkeleton);
        v.Pointer(m_ReferencePose);
        v.Pointer(m_LeftHandBones);
        v.Pointer(m_RightHandBones);
        for (int32_t& index : m_BoneNodeIndex)
            v.Value(index);
        for (float& mass : m_BoneMass)
            v.Value(mass);
        v.Value(m_HumanScale);
        v.Value(m_UpperArmTwist);
        v.Value(m_LowerArmTwist);
        v.Value(m_UpperLegTwist);
        v.Value(m_LowerLegTwist);
        v.Value(m_ArmStretchFactor);
        v.Value(m_LegStretchFactor);
        v.Value(m_FootSpacing);
        v.Value(m_LeftHandEnabled);
        v.Value(m_RightHandEnabled);
        v.Value(m_TranslationDoFEnabled);
    }
};
}
