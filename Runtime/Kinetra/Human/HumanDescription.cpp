/*
 * Holds the fixed tables that describe a humanoid: names of bones, muscles and fingers, which
 * muscles move which bone, and the bone chain of each goal. The tables refer to each other by
 * position, so the order of entries is part of their meaning and a change to one has to be carried
 * through the others. Small accessors hand out entries, and the rest builds display names, goal
 * rotations, pose masks and the empty start state of Hand and Human.
 */
#include "Runtime/Kinetra/Human/HumanDescription.h"

#include <cstdio>
#include <cstring>

namespace kinetra
{
namespace
{
// The position is the bone number used by the tables below. An extra name fails to compile, but a
// missing one would leave a null pointer at the end.
const char* const kBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw",
};

const char* const kMuscleNames[kBodyDoFCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalangeNames[kPhalangeCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerDoFNames[kFingerDoFKindCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// One row per bone, holding indices into kMuscleNames. Row 1, LeftUpperLeg, has 18, 19 and 20, the
// three "Left Upper Leg" muscles. -1 marks a slot without a muscle and can stand in the middle, as
// in {21, -1, 22}, so readers must test each slot and not stop at the first -1.
const BoneMuscles kBoneMuscles[kHumanBoneCount] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1}, {31, 32, -1}, {0, 1, 2},
    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {34, 35, -1}, {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40},
    {48, -1, 49}, {41, 42, -1}, {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {12, 13, -1}, {14, 15, -1}, {16, 17, -1},
};

// Bone numbers, one row per goal: {5, 1, 3, 5} is LeftFoot, LeftUpperLeg, LeftLowerLeg and
// LeftFoot again.
const GoalChain kGoalChains[kHumanGoalCount] = {{5, 1, 3, 5}, {6, 2, 4, 6}, {17, 13, 15, 17}, {18, 14, 16, 18}};

const int32_t kTDoFBones[kBodyTDoFCount] = {kBoneSpine,         kBoneChest,        kBoneNeck,         kBoneLeftUpperLeg,
                                            kBoneRightUpperLeg, kBoneLeftShoulder, kBoneRightShoulder};

// The hands' value is the float of bits 0x3F3504F7, a little above the
// nearest float to the square root of one half.
float HandAxisComponent()
{
    // Set by bits because a literal such as 0.70710678f would round to 0x3F3504F3, a different
    // float.
    const uint32_t bits = 0x3F3504F7u;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Writes at most `size` bytes including the terminator, cutting longer names. Without a first part
// the result is just the side with its trailing space; with one, `second` must be non-null too.
void DisplayName(bool left, const char* first, const char* second, char* out, size_t size)
{
    if (size == 0)
        return;
    const char* side = left ? "Left " : "Right ";
    if (first == nullptr)
        std::snprintf(out, size, "%s", side);
    else
        std::snprintf(out, size, "%s%s %s", side, first, second);
}
}

// The index is not checked here or in the plain name getters below: callers must stay within the
// table.
const BoneMuscles& BoneMuscleMap(int bone)
{
    return kBoneMuscles[bone];
}

const GoalChain& GoalBoneChain(int goal)
{
    return kGoalChains[goal];
}

const char* BoneName(int bone)
{
    return kBoneNames[bone];
}

const char* MuscleName(int muscle)
{
    return kMuscleNames[muscle];
}

const char* FingerName(int finger)
{
    return kFingerNames[finger];
}

const char* PhalangeName(int phalange)
{
    return kPhalangeNames[phalange];
}

const char* FingerDoFName(int kind)
{
    return kFingerDoFNames[kind];
}

// Muscles are numbered finger by finger, four to a finger: 5 / 4 = 1 and 5 % 4 = 1, so left muscle
// 5 is "Left Index Spread". A number out of range gives only the side.
void FingerMuscleDisplayName(bool left, int muscle, char* out, size_t size)
{
    if (muscle < 0 || muscle >= kHandDoFCount)
        DisplayName(left, nullptr, nullptr, out, size);
    else
        DisplayName(left, kFingerNames[muscle / kFingerDoFKindCount], kFingerDoFNames[muscle % kFingerDoFKindCount],
                    out, size);
}

// Same scheme with three bones to a finger: right bone 7 is "Right Middle Intermediate".
void FingerBoneDisplayName(bool left, int bone, char* out, size_t size)
{
    if (bone < 0 || bone >= kHandBoneCount)
        DisplayName(left, nullptr, nullptr, out, size);
    else
        DisplayName(left, kFingerNames[bone / kPhalangeCount], kPhalangeNames[bone % kPhalangeCount], out, size);
}

int32_t TDoFBone(int32_t index)
{
    // The unsigned cast turns a negative index into a huge one, so one comparison covers both
    // ends.
    return uint32_t(index) < uint32_t(kBodyTDoFCount) ? kTDoFBones[index] : -1;
}

float4 GoalAxisRotation(int goal)
{
    const float h = HandAxisComponent();
    switch (goal)
    {
    case kGoalLeftFoot:
    case kGoalRightFoot:
        return {0.5f, -0.5f, 0.5f, 0.5f};
    case kGoalLeftHand:
        return {h, 0, h, 0};
    // Covers the right hand and also any number that is not a goal.
    default:
        return {0, h, 0, h};
    }
}

HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.words[0] = 0xFFFFFFFFu;
    mask.words[1] = 0xFFFFFFFFu;
    // 32 + 32 + 2 bits make 66 flags. The unused bits of the last word stay clear, and
    // IsFullHumanPoseMask compares whole words, so a stray bit there would make a mask count as
    // not full.
    mask.words[2] = 3u;
    return mask;
}

bool IsFullHumanPoseMask(const HumanPoseMask& mask)
{
    const HumanPoseMask full = FullHumanPoseMask();
    return mask.words[0] == full.words[0] && mask.words[1] == full.words[1] && mask.words[2] == full.words[2];
}

// Flags 53 and 54: bits 5 and 6 of the mask's seventh byte.
bool MaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskFirstGoal + kGoalLeftFoot);
}

bool MaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskFirstGoal + kGoalRightFoot);
}

Hand::Hand()
{
    // Starts at -1 because 0 is itself a usable node index.
    for (int32_t& index : m_FingerNodeIndex)
        index = -1;
}

Human::Human()
{
    for (int32_t& index : m_BoneNodeIndex)
        index = -1;
    for (float& mass : m_BoneMass)
        mass = 0;
}
}
