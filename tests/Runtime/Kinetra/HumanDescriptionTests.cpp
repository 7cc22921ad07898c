/*
 * Pins the fixed tables of the humanoid rig and the clearing and mirroring of a HumanPose.
 * Expected names are written out here and identifiers come from a separate bitwise CRC, so an
 * error in the engine's tables cannot confirm itself. InitMuscleCurveNames runs before curve names
 * and identifiers are looked up, and both tests that do so call it themselves and can run in any
 * order. The pose tests address muscles by number, in the order of the curve names from slot 42
 * on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
#include "Runtime/Kinetra/Human/HumanDescription.h"
#include "Runtime/Kinetra/Human/HumanPose.h"
#include "Runtime/Kinetra/Math/XformMath.h"

using namespace kinetra;

namespace
{
// The reflected CRC-32 of polynomial 0x04C11DB7 bit by bit, as a reference
// apart from the engine's table.
uint32_t BitwiseCrc32(const std::string& text)
{
    uint32_t crc = 0xFFFFFFFFu;
    // Read as unsigned, since a sign-extended char would flip bits above the low byte.
    for (unsigned char byte : text)
    {
        crc ^= byte;
        // 0xEDB88320 is the polynomial with its bits reversed, as the register shifts right. 0u -
        // (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The slot names in order, written out.
const char* const kExpectedCurveNames[kHumanoidCurveCount] = {
    "MotionT.x",
    "MotionT.y",
    "MotionT.z",
    "MotionQ.x",
    "MotionQ.y",
    "MotionQ.z",
    "MotionQ.w",
    "RootT.x",
    "RootT.y",
    "RootT.z",
    "RootQ.x",
    "RootQ.y",
    "RootQ.z",
    "RootQ.w",
    "LeftFootT.x",
    "LeftFootT.y",
    "LeftFootT.z",
    "LeftFootQ.x",
    "LeftFootQ.y",
    "LeftFootQ.z",
    "LeftFootQ.w",
    "RightFootT.x",
    "RightFootT.y",
    "RightFootT.z",
    "RightFootQ.x",
    "RightFootQ.y",
    "RightFootQ.z",
    "RightFootQ.w",
    "LeftHandT.x",
    "LeftHandT.y",
    "LeftHandT.z",
    "LeftHandQ.x",
    "LeftHandQ.y",
    "LeftHandQ.z",
    "LeftHandQ.w",
    "RightHandT.x",
    "RightHandT.y",
    "RightHandT.z",
    "RightHandQ.x",
    "RightHandQ.y",
    "RightHandQ.z",
    "RightHandQ.w",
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
    "LeftHand.Thumb.1 Stretched",
    "LeftHand.Thumb.Spread",
    "LeftHand.Thumb.2 Stretched",
    "LeftHand.Thumb.3 Stretched",
    "LeftHand.Index.1 Stretched",
    "LeftHand.Index.Spread",
    "LeftHand.Index.2 Stretched",
    "LeftHand.Index.3 Stretched",
    "LeftHand.Middle.1 Stretched",
    "LeftHand.Middle.Spread",
    "LeftHand.Middle.2 Stretched",
    "LeftHand.Middle.3 Stretched",
    "LeftHand.Ring.1 Stretched",
    "LeftHand.Ring.Spread",
    "LeftHand.Ring.2 Stretched",
    "LeftHand.Ring.3 Stretched",
    "LeftHand.Little.1 Stretched",
    "LeftHand.Little.Spread",
    "LeftHand.Little.2 Stretched",
    "LeftHand.Little.3 Stretched",
    "RightHand.Thumb.1 Stretched",
    "RightHand.Thumb.Spread",
    "RightHand.Thumb.2 Stretched",
    "RightHand.Thumb.3 Stretched",
    "RightHand.Index.1 Stretched",
    "RightHand.Index.Spread",
    "RightHand.Index.2 Stretched",
    "RightHand.Index.3 Stretched",
    "RightHand.Middle.1 Stretched",
    "RightHand.Middle.Spread",
    "RightHand.Middle.2 Stretched",
    "RightHand.Middle.3 Stretched",
    "RightHand.Ring.1 Stretched",
    "RightHand.Ring.Spread",
    "RightHand.Ring.2 Stretched",
    "RightHand.Ring.3 Stretched",
    "RightHand.Little.1 Stretched",
    "RightHand.Little.Spread",
    "RightHand.Little.2 Stretched",
    "RightHand.Little.3 Stretched",
    "SpineTDOF.x",
    "SpineTDOF.y",
    "SpineTDOF.z",
    "ChestTDOF.x",
    "ChestTDOF.y",
    "ChestTDOF.z",
    "NeckTDOF.x",
    "NeckTDOF.y",
    "NeckTDOF.z",
    "LeftUpperLegTDOF.x",
    "LeftUpperLegTDOF.y",
    "LeftUpperLegTDOF.z",
    "RightUpperLegTDOF.x",
    "RightUpperLegTDOF.y",
    "RightUpperLegTDOF.z",
    "LeftShoulderTDOF.x",
    "LeftShoulderTDOF.y",
    "LeftShoulderTDOF.z",
    "RightShoulderTDOF.x",
    "RightShoulderTDOF.y",
    "RightShoulderTDOF.z",
};

// Compared exactly, because the identity is stored and not computed. Scale counts too, and must be
// 1 rather than 0.
void ExpectIdentity(const xform& x)
{
    EXPECT_EQ(x.t.x, 0);
    EXPECT_EQ(x.t.y, 0);
    EXPECT_EQ(x.t.z, 0);
    EXPECT_EQ(x.q.x, 0);
    EXPECT_EQ(x.q.y, 0);
    EXPECT_EQ(x.q.z, 0);
    EXPECT_EQ(x.q.w, 1);
    EXPECT_EQ(x.s.x, 1);
    EXPECT_EQ(x.s.y, 1);
    EXPECT_EQ(x.s.z, 1);
}
}

TEST(MuscleCurveNames, EverySlotHasItsNameAndTheCrcOfIt)
{
    InitMuscleCurveNames();
    InitMuscleCurveNames(); // a second start-up changes nothing
    std::set<uint32_t> ids;
    // Slots run 0 to 13 for motion and root, 14 to 41 for the four goals, 42 to 93 for the body
    // muscles, 94 to 133 for the fingers and 134 to 154 for the offsets, three per bone.
    for (int slot = 0; slot < kHumanoidCurveCount; ++slot)
    {
        SCOPED_TRACE(slot);
        ASSERT_NE(MuscleCurveName(slot), nullptr);
        EXPECT_STREQ(MuscleCurveName(slot), kExpectedCurveNames[slot]);
        const uint32_t id = BitwiseCrc32(kExpectedCurveNames[slot]);
        // The set drops repeats, so its size shows below that no two names share an identifier;
        // otherwise a lookup could not tell their slots apart.
        ids.insert(id);
        EXPECT_EQ(MuscleCurveIndexFromId(id), slot);
    }
    EXPECT_EQ(ids.size(), size_t(kHumanoidCurveCount));
    EXPECT_EQ(MuscleCurveName(-1), nullptr);
    EXPECT_EQ(MuscleCurveName(kHumanoidCurveCount), nullptr);
}

TEST(MuscleCurveNames, LookupsByIdentifier)
{
    InitMuscleCurveNames();
    struct Case
    {
        const char* name;
        int32_t slot;
    };
    // Several lie at the borders between groups: 13 ends the root, 42 starts the muscles, 114 the
    // right hand, 134 the offsets, and 154 is the last slot. A changed letter case gives another
    // CRC, so rootq.w is unknown.
    const Case cases[] = {
        {"RootQ.w", 13},
        {"LeftHand.Thumb.Spread", 95},
        {"RightShoulderTDOF.z", 154},
        {"Spine Front-Back", 42},
        {"RightHand.Thumb.1 Stretched", 114},
        {"SpineTDOF.x", 134},
        {"rootq.w", -1},
        {"Speed", -1},
        {"", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MuscleCurveIndexFromId(BitwiseCrc32(c.name)), c.slot);
    }
    // The crc of the empty string (0) is no slot either.
    EXPECT_EQ(MuscleCurveIndexFromId(0), -1);
}

TEST(HumanDescription, NamesAndTables)
{
    EXPECT_STREQ(BoneName(0), "Hips");
    EXPECT_STREQ(BoneName(17), "LeftHand");
    EXPECT_STREQ(BoneName(23), "Jaw");
    EXPECT_STREQ(MuscleName(0), "Spine Front-Back");
    EXPECT_STREQ(MuscleName(51), "Right Hand In-Out");
    EXPECT_STREQ(FingerName(4), "Little");
    EXPECT_STREQ(PhalangeName(1), "Intermediate");
    EXPECT_STREQ(FingerDoFName(1), "Spread");

    // Muscles of a few bones, stored z, y, x.
    EXPECT_EQ(BoneMuscleMap(kBoneLeftUpperLeg).z, 18);
    // z holds the upper leg's first muscle, 18, and x its last, the twist. The lower leg has only
    // a stretch and a twist, which leaves its y at -1.
    EXPECT_EQ(BoneMuscleMap(kBoneLeftUpperLeg).x, 20);
    EXPECT_EQ(BoneMuscleMap(kBoneLeftLowerLeg).y, -1);
    EXPECT_EQ(BoneMuscleMap(kBoneRightHand).y, 51);
    EXPECT_EQ(BoneMuscleMap(kBoneHips).z, -1);
    EXPECT_EQ(GoalBoneChain(kGoalRightHand).top, 14);
    EXPECT_EQ(GoalBoneChain(kGoalLeftFoot).middle, 3);

    // Offsets are numbered 0 to 6 in the order of their curves, which is not the order of the
    // bones: 0 is the spine, bone 7, and 3 the left upper leg, bone 1. -1 and 7 lie outside and
    // give -1.
    struct TDoFCase
    {
        int32_t index, bone;
    };
    for (const TDoFCase& c : {TDoFCase{7, -1}, TDoFCase{-1, -1}, TDoFCase{3, 1}, TDoFCase{0, 7}, TDoFCase{6, 12}})
        EXPECT_EQ(TDoFBone(c.index), c.bone) << c.index;
}

TEST(HumanDescription, FingerDisplayNames)
{
    char name[64];
    // Four muscles per finger: 5 / 4 = 1 is Index and 5 % 4 = 1 is Spread.
    FingerMuscleDisplayName(true, 5, name, sizeof(name));
    EXPECT_STREQ(name, "Left Index Spread");
    FingerMuscleDisplayName(true, 0, name, sizeof(name));
    EXPECT_STREQ(name, "Left Thumb 1 Stretched");
    // Three bones per finger: 14 / 3 = 4 is Little and 14 % 3 = 2 is Distal.
    FingerBoneDisplayName(false, 14, name, sizeof(name));
    EXPECT_STREQ(name, "Right Little Distal");
    FingerBoneDisplayName(false, 5, name, sizeof(name));
    EXPECT_STREQ(name, "Right Index Distal");
    // A hand has 5 * 4 = 20 finger muscles and 5 * 3 = 15 finger bones, so 20 and 15 are just past
    // the end; the side is still written and the rest left out.
    FingerMuscleDisplayName(false, 20, name, sizeof(name));
    EXPECT_STREQ(name, "Right ");
    FingerBoneDisplayName(true, 15, name, sizeof(name));
    EXPECT_STREQ(name, "Left ");
    // Cut to the room given, still terminated.
    char small[8];
    FingerMuscleDisplayName(true, 5, small, sizeof(small));
    EXPECT_STREQ(small, "Left In");
}

TEST(HumanDescription, GoalAxesAndMasks)
{
    const float4 hand = GoalAxisRotation(kGoalLeftHand);
    uint32_t bits;
    // The bits are compared, since EXPECT_FLOAT_EQ would accept neighbours up to 4 ULP away.
    // memcpy reads them without breaking the aliasing rules.
    std::memcpy(&bits, &hand.x, sizeof(bits));
    EXPECT_EQ(bits, 0x3F3504F7u);
    EXPECT_EQ(hand.y, 0);
    EXPECT_EQ(GoalAxisRotation(kGoalRightHand).w, hand.x);
    EXPECT_EQ(GoalAxisRotation(kGoalRightFoot).y, -0.5f);

    const HumanPoseMask full = FullHumanPoseMask();
    EXPECT_EQ(full.words[0], 0xFFFFFFFFu);
    EXPECT_EQ(full.words[1], 0xFFFFFFFFu);
    // 32 + 32 + 2 = 66 flags, numbered 0 to 65.
    EXPECT_EQ(full.words[2], 3u);
    EXPECT_TRUE(IsFullHumanPoseMask(full));
    HumanPoseMask extra = full;
    // Sets bit 66, which stands for no flag; a mask with such a spare bit set does not count as
    // full.
    extra.words[2] |= 4;
    EXPECT_FALSE(IsFullHumanPoseMask(extra));

    // Flags 53 and 54 are bits 5 and 6 of the seventh byte.
    HumanPoseMask left;
    left.Set(kMaskFirstGoal + kGoalLeftFoot, true);
    uint8_t bytes[12];
    // Flag 53 is bit 21 of words[1]; on a little-endian host that is byte 4 + 2 = 6 of the array,
    // bit 21 - 16 = 5.
    std::memcpy(bytes, left.words, sizeof(bytes));
    EXPECT_EQ(bytes[6], 1u << 5);
    EXPECT_TRUE(MaskHasLeftFootGoal(left));
    EXPECT_FALSE(MaskHasRightFootGoal(left));
    HumanPoseMask right;
    right.Set(54, true);
    std::memcpy(bytes, right.words, sizeof(bytes));
    EXPECT_EQ(bytes[6], 1u << 6);
    EXPECT_TRUE(MaskHasRightFootGoal(right));
}

TEST(HumanPose, InitClearsWhateverTheStorageHeld)
{
    // Raw storage instead of a HumanPose, so no constructor can clear fields before InitHumanPose
    // does.
    alignas(16) unsigned char storage[sizeof(HumanPose)];
    // No byte is 0, so a checked field that InitHumanPose passed over would keep a huge value.
    std::memset(storage, 0x7F, sizeof(storage));
    HumanPose* pose = InitHumanPose(reinterpret_cast<HumanPose*>(storage));
    ExpectIdentity(pose->m_RootX);
    for (const HumanGoal& goal : pose->m_GoalArray)
    {
        ExpectIdentity(goal.m_X);
        EXPECT_EQ(goal.m_WeightT, 0);
        EXPECT_EQ(goal.m_WeightR, 0);
        EXPECT_EQ(goal.m_HintWeightT, 0);
        EXPECT_EQ(goal.m_HintT.x, 0);
    }
    EXPECT_EQ(pose->m_LookAtWeight.x, 0);
    EXPECT_EQ(pose->m_LookAtPosition.z, 0);
    for (const HandPose* hand : {&pose->m_LeftHandPose, &pose->m_RightHandPose})
    {
        ExpectIdentity(hand->m_GrabX);
        for (float value : hand->m_DoFArray)
            EXPECT_EQ(value, 0);
        EXPECT_EQ(hand->m_Grab, 0);
        EXPECT_EQ(hand->m_CloseOpen, 0);
    }
    for (float value : pose->m_DoFArray)
        EXPECT_EQ(value, 0);
    for (const float4& offset : pose->m_TDoFArray)
    {
        EXPECT_EQ(offset.x, 0);
        EXPECT_EQ(offset.w, 0);
    }
}

TEST(HumanPose, MirrorExchangesSidesAndFlipsTwists)
{
    HumanPose pose;
    InitHumanPose(&pose);
    // The left leg's muscles 18 to 25 pair with 26 to 33, the left arm's 34 to 42 with 43 to 51.
    // The two legs get different values, so a copy in one direction is told from an exchange.
    pose.m_DoFArray[1] = 0.3f;
    pose.m_DoFArray[18] = 0.2f;
    pose.m_DoFArray[26] = -0.1f;
    pose.m_DoFArray[0] = 0.4f;
    pose.m_DoFArray[34] = 0.6f;
    pose.m_LeftHandPose.m_DoFArray[2] = 0.9f;
    pose.m_TDoFArray[3] = {0.1f, 0.2f, 0.3f, 0};
    pose.m_RootX.t = {1, 2, 3, 0};
    pose.m_RootX.q = QuatNormalize({0.1f, 0.2f, 0.3f, 0.9f});
    MirrorHumanPose(pose);
    // 1 is a left-right bend on the middle line and changes sign; 0, the front-back bend, stays.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[1], -0.3f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[18], -0.1f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[26], 0.2f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], 0.4f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[43], 0.6f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[34], 0);
    EXPECT_FLOAT_EQ(pose.m_RightHandPose.m_DoFArray[2], 0.9f);
    EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[2], 0);
    // Offset 3, the left upper leg, arrives at 4, the right one, with x reflected and y kept.
    EXPECT_FLOAT_EQ(pose.m_TDoFArray[4].x, -0.1f);
    EXPECT_FLOAT_EQ(pose.m_TDoFArray[4].y, 0.2f);
    EXPECT_FLOAT_EQ(pose.m_RootX.t.x, -1);
    const float4 expected = QuatNormalize({0.1f, 0.2f, 0.3f, 0.9f});
    // Reflection in x keeps the x part of a quaternion and negates y and z.
    EXPECT_FLOAT_EQ(pose.m_RootX.q.x, expected.x);
    EXPECT_FLOAT_EQ(pose.m_RootX.q.y, -expected.y);
    EXPECT_FLOAT_EQ(pose.m_RootX.q.z, -expected.z);
    // Twice restores the root exactly.
    MirrorHumanPose(pose);
    EXPECT_FLOAT_EQ(pose.m_RootX.q.y, expected.y);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[18], 0.2f);
}
