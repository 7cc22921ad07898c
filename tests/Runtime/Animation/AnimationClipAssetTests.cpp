/*
 * Checks an animation clip's answers about itself in memory: its time range and length, its
 * compiled muscle clip, whether it animates a humanoid, and the messages it sends to its users.
 * The range is computed from curves, object keys and events by AwakeAfterLoad and then cached, so
 * a clip is filled first and awoken afterwards. The compiled clip has its own lifetime, governed
 * by a stored size and by ClearRuntimeData. The table of humanoid curve names and the chained
 * allocator, which those parts rest on, are tested directly as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/HumanoidCurveNames.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"

namespace
{
// The first argument of a Keyframe is its time, so first and last are times and the values run
// from 0 to 1. The curve goes straight into the clip's list, which leaves the cached range as it
// was until the clip is awoken.
void AddFloatCurve(AnimationClip& clip, const char* attribute, int classID, float first, float last)
{
    FloatCurve curve;
    curve.attribute = attribute;
    curve.classID = classID;
    const Keyframe keys[] = {Keyframe(first, 0.0f), Keyframe(last, 1.0f)};
    curve.curve.Assign(keys, keys + 2);
    clip.GetFloatCurves().push_back(curve);
}
}

TEST(AnimationClipTimeRange, RangeAndLengthFollowCurvesObjectKeysAndEvents)
{
    struct Case
    {
        const char* name;
        float floatFirst, floatLast; // NaN: no float curve
        float objectKeyTime;         // NaN: no object-reference curve
        float eventTime;             // NaN: no event
        float sampleRate;
        std::pair<float, float> range;
    };
    // NaN marks an absent part because 0 is a valid time. It is unequal even to itself, hence the
    // std::isnan tests below.
    const float none = std::numeric_limits<float>::quiet_NaN();
    // A clip without keys or events gets the range 0 to 1. An object key lasts for one sample, so
    // a key at 1 with 30 samples a second ends at 1 + 1/30. In the last case the floats give 0.5
    // to 2, the object key ends at 1 + 1/60 and the event at 3 moves the end to 3.
    const Case cases[] = {
        {"empty clip", none, none, none, none, 60, {0.0f, 1.0f}},
        {"float keys 0.5 to 2", 0.5f, 2.0f, none, none, 60, {0.5f, 2.0f}},
        {"object key at 1 at 30 Hz", none, none, 1.0f, none, 30, {1.0f, 1.0f + 1.0f / 30.0f}},
        {"event widens the start", 0.5f, 2.0f, none, 0.25f, 60, {0.25f, 2.0f}},
        {"event beyond the keys", 0.5f, 2.0f, 1.0f, 3.0f, 60, {0.5f, 3.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipPtr clip = MakeClip();
        // The clip must be legacy here, since GetLength otherwise takes the length from the
        // compiled clip.
        clip->SetLegacy(true);
        clip->SetSampleRate(c.sampleRate);
        if (!std::isnan(c.floatFirst))
            AddFloatCurve(*clip, "m_Intensity", 108, c.floatFirst, c.floatLast);
        if (!std::isnan(c.objectKeyTime))
        {
            PPtrCurve curve;
            PPtrKeyframe key;
            key.time = c.objectKeyTime;
            curve.curve.push_back(key);
            clip->GetPPtrCurves().push_back(curve);
        }
        if (!std::isnan(c.eventTime))
        {
            AnimationEvent event;
            event.time = c.eventTime;
            clip->GetEvents().push_back(event);
        }
        // Never awoken: the cached range is the initial (0, 0).
        EXPECT_EQ(clip->GetCachedRange(), std::make_pair(0.0f, 0.0f));
        clip->AwakeAfterLoad(1);
        const auto range = clip->GetTimeRange();
        EXPECT_FLOAT_EQ(range.first, c.range.first);
        EXPECT_FLOAT_EQ(range.second, c.range.second);
        // A legacy clip's length is the stop, not stop minus start.
        EXPECT_FLOAT_EQ(clip->GetLength(), c.range.second);
    }
}

TEST(AnimationClipTimeRange, CompiledClipGivesTheLengthOfNonLegacyClips)
{
    ClipPtr clip = MakeClip();
    FillSampleClip(*clip);
    clip->AwakeAfterLoad(1);
    EXPECT_FLOAT_EQ(clip->GetLength(), 1.5f);
    EXPECT_FLOAT_EQ(clip->GetDuration(), 1.5f);
    // Switching to legacy needs no second AwakeAfterLoad: the range is already cached, and
    // GetLength now returns its end.
    clip->SetLegacy(true);
    EXPECT_FLOAT_EQ(clip->GetLength(), clip->GetTimeRange().second);
    EXPECT_TRUE(clip->IsLooping());
    EXPECT_FLOAT_EQ(clip->GetAverageAngularSpeed(), 0.5f);
    // Speed (1, 2, 2) has length 3; 3 x (1 + 0.25^2).
    EXPECT_FLOAT_EQ(clip->GetTurnAdjustedSpeed(), 3.1875f);
}

TEST(AnimationClipQueries, MissingCompiledClipAndZeroStoredSize)
{
    ClipPtr clip = MakeClip();
    // With no compiled clip the queries answer null, zero or false, so callers may ask without
    // checking first.
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    EXPECT_EQ(clip->GetDuration(), 0.0f);
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_EQ(clip->GetAverageSpeed().x, 0.0f);
    ASSERT_NE(clip->GetOrCreateMuscleClip(), nullptr);
    // It exists, but a stored size of 0 means none.
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    clip->SetMuscleClipSize(64);
    EXPECT_NE(clip->GetMuscleClip(), nullptr);
    // This drops the compiled clip and gives back its memory: the allocator has no block left,
    // though the stored size was set to 64.
    clip->ClearRuntimeData();
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    EXPECT_EQ(clip->GetClipAllocator().GetBlockCount(), 0u);
}

TEST(AnimationClipQueries, HumanoidTestCountsMuscleCurvesNotRootCurves)
{
    // The Animator class's start-up builds the curve-name table.
    kinetra::InitMuscleCurveNames();
    struct Case
    {
        const char* attribute;
        int classID;
        bool humanoid;
    };
    // A curve counts when it is bound to the Animator and its name is in the table after the root
    // and motion curves. "Spine Front-Back" on class 108 fails the first condition, "RootT.x" and
    // "Speed" the second.
    const Case cases[] = {
        {"RootT.x", kClassAnimator, false},
        {"MotionQ.w", kClassAnimator, false},
        {"Spine Front-Back", kClassAnimator, true},
        {"LeftFootT.x", kClassAnimator, true},
        {"RightShoulderTDOF.z", kClassAnimator, true},
        {"Spine Front-Back", 108, false},
        {"Speed", kClassAnimator, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        ClipPtr clip = MakeClip();
        AddFloatCurve(*clip, c.attribute, c.classID, 0, 1);
        EXPECT_EQ(clip->AnimatesHumanoid(), c.humanoid);
    }
    // A binding on the Animator counts only with a compiled clip.
    ClipPtr clip = MakeClip();
    GenericBinding binding;
    binding.classID = kClassAnimator;
    clip->GetBindingConstant().genericBindings.push_back(binding);
    EXPECT_FALSE(clip->AnimatesHumanoid());
    // The stored size is still 0, so GetMuscleClip would return null here. AnimatesHumanoid goes
    // by the existence of the compiled clip, not by its size.
    clip->GetOrCreateMuscleClip();
    EXPECT_TRUE(clip->AnimatesHumanoid());
}

TEST(HumanoidCurveNames, TableHasTheRootCurvesFirstAndMatchesZlib)
{
    kinetra::InitMuscleCurveNames();
    // The motion and root curves, two positions of three values and two rotations of four, take
    // indexes 0 to 13, so the first curve that makes a clip humanoid is at 14. An unknown name
    // gives -1.
    EXPECT_EQ(kinetra::MuscleCurveIndexFromId(HashName("MotionT.x")), 0);
    EXPECT_EQ(kinetra::MuscleCurveIndexFromId(HashName("RootQ.w")), 13);
    EXPECT_EQ(kinetra::MuscleCurveIndexFromId(HashName("LeftFootT.x")), 14);
    EXPECT_EQ(kinetra::MuscleCurveIndexFromId(HashName("RightShoulderTDOF.z")), 154);
    EXPECT_EQ(kinetra::MuscleCurveIndexFromId(HashName("Nothing")), -1);
    EXPECT_STREQ(kinetra::MuscleCurveName(42), "Spine Front-Back");
}

TEST(MotionUsers, ModificationsRenamesAndDestructionReachEveryUser)
{
    MotionMessageLog().clear();
    ClipPtr clip = MakeClip();
    clip->SetName("Run");
    auto* a = dynamic_cast<TestMotionUser*>(
        Object::Produce(kClassTestMotionUser, 0, MemLabel::BaseObject, kCreateObjectDefault));
    auto* b = dynamic_cast<TestMotionUser*>(
        Object::Produce(kClassTestMotionUser, 0, MemLabel::BaseObject, kCreateObjectDefault));
    a->tag = "a";
    b->tag = "b";
    // Messages reach the most recently added user first, which is why "b" comes before "a" in the
    // expected logs.
    clip->AddUser(a->users);
    clip->AddUser(b->users);

    clip->SetName("Run"); // unchanged: no message
    EXPECT_TRUE(MotionMessageLog().empty());
    clip->SetName("Sprint");
    clip->AwakeAfterLoad(1);
    // Two rounds of messages are expected, one from the rename and one from AwakeAfterLoad, each
    // reaching both users.
    EXPECT_EQ(MotionMessageLog(), (std::vector<std::string>{"b:OnDidModifyMotion", "a:OnDidModifyMotion",
                                                            "b:OnDidModifyMotion", "a:OnDidModifyMotion"}));
    // A user that goes unlinks itself; the clip's last message reaches the rest.
    DestroySingleObject(a);
    EXPECT_EQ(clip->GetUserList().GetLinkCount(), 1u);
    MotionMessageLog().clear();
    clip.reset();
    EXPECT_EQ(MotionMessageLog(), (std::vector<std::string>{"b:OnDidDeleteMotion"}));
    // The dying clip has unlinked the user that remains, so b can be destroyed afterwards without
    // touching the clip's list.
    EXPECT_EQ(b->users.GetLinkCount(), 0u);
    DestroySingleObject(b);
}

TEST(ChainedAllocator, BlocksOpenForLargeRequestsAndAfterAReservation)
{
    kinetra::memory::ChainedAllocator allocator(256);
    void* first = allocator.Allocate(16, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    // Larger than a block: a block of its own, sized to it and the alignment.
    void* large = allocator.Allocate(1000, 8);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    // The large block has no room left: the next request opens a normal one.
    EXPECT_NE(allocator.Allocate(200, 4), nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 3u);

    kinetra::memory::ChainedAllocator reserved(256);
    // The 320 bytes asked for exceed the normal block of 256, so one larger block must hold all
    // twenty aligned requests below.
    reserved.Reserve(16 * 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(reserved.Allocate(16, 16), nullptr);
    EXPECT_EQ(reserved.GetBlockCount(), 1u);
    reserved.Reserve(0);
    EXPECT_EQ(reserved.GetBlockCount(), 1u);
    // A size no block can have changes nothing.
    reserved.Reserve(SIZE_MAX - 8);
    EXPECT_EQ(reserved.GetBlockCount(), 1u);
    // Adding the alignment to this size wraps around: SIZE_MAX - 4 + 16 comes to 11. The allocator
    // must return null and not a tiny block that passes for a huge one.
    EXPECT_EQ(reserved.Allocate(SIZE_MAX - 4, 16), nullptr);
}
