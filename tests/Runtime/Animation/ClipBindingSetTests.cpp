/*
 * Checks the two stages that lead from animation clips to curve targets. First the clips' bindings
 * are merged into one set, in which each clip keeps tables of its own curve indices. Then the set
 * is bound to a transform hierarchy or a skeleton, which finds the targets, reads default values
 * and trims constants that repeat them. The helpers build clips with bindings and curve counts but
 * no keys, so nothing is sampled. Float curves, and transform curves in a hierarchy, line up index
 * for index with the merged bindings, and the binding tests lean on that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Kinetra/Blob/BlobTransferViews.h"
#include "Runtime/Animation/ClipBindingSet.h"
#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"

namespace
{
// Degrees per radian, written as an exactly representable float about 3e-6 below 180/pi. At the
// 0.75 radians used below that makes a difference of roughly 2e-6 degrees.
constexpr float kToDegrees = 57.2957763671875f;

// A transform binding names its attribute by number, where a field binding uses a hash. customType
// matters for Euler curves, which carry 10 plus the rotation order.
GenericBinding TransformCurve(const char* path, uint32_t attribute, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = Zlib(path);
    binding.attribute = attribute;
    binding.classID = uint16_t(kClassTransform);
    binding.customType = customType;
    return binding;
}

// The attribute is the hash of the field's serialized name, so the spelling must match the one in
// TestAnimatedComponent::Transfer.
GenericBinding FieldCurve(const char* path, const char* attribute)
{
    GenericBinding binding;
    binding.path = Zlib(path);
    binding.attribute = Zlib(attribute);
    binding.classID = uint16_t(kClassTestAnimatedComponent);
    return binding;
}

// Needs one value for each curve of the binding, such as three for a position. The values of all
// constants are joined end to end, so a wrong count would shift every binding after it.
struct ConstantCurve
{
    GenericBinding binding;
    std::vector<float> values;
};

// A clip whose compiled form streams the animated bindings' curves and
// holds the constant ones' values, bindings in that order.
ClipPtr MakeBoundClip(const std::vector<GenericBinding>& animated, const std::vector<ConstantCurve>& constant = {})
{
    ClipPtr clip = MakeClip();
    clip->SetMuscleClipSize(8192);
    kinetra::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
    // While this scope lives, new blob records come from the clip's own allocator, so the compiled
    // data belongs to the clip.
    BlobAllocatorScope scope(&clip->GetClipAllocator());
    muscle->m_Clip.Set(NewBlobRecord<kinetra::Clip>());
    kinetra::Clip& compiled = *muscle->m_Clip.Get();
    std::vector<float> values;
    for (const GenericBinding& binding : animated)
    {
        // A position or scale adds 3 and a float field adds 1. Streamed curves take the first
        // indices and constants follow, so with one animated scale the first constant value is
        // curve 3. Only the count is filled in, which is enough for merging and binding.
        compiled.m_StreamedClip.curveCount += uint32_t(CurveCountOfBinding(binding));
        clip->GetBindingConstant().genericBindings.push_back(binding);
    }
    for (const ConstantCurve& curve : constant)
    {
        values.insert(values.end(), curve.values.begin(), curve.values.end());
        // The bindings carry no curve index themselves; it follows from their order, which is why
        // the animated ones are all added first.
        clip->GetBindingConstant().genericBindings.push_back(curve.binding);
    }
    // The blob's array is resized through a view and only then filled. Without constants it ends
    // up with length 0.
    BlobVectorView<float> data{compiled.m_ConstantClip.data};
    SerializeContainer<BlobVectorView<float>>::Resize(data, values.size(), MemLabel::Animation);
    for (size_t i = 0; i < values.size(); ++i)
        compiled.m_ConstantClip.data[i] = values[i];
    return clip;
}

struct SetDeleter
{
    void operator()(ClipBindingSet* set) const { DestroyClipBindingSet(set); }
};
// The tests declare the clips first, then the set, then the bound set. Locals are destroyed in
// reverse, so each is released before what it was built from.
typedef std::unique_ptr<ClipBindingSet, SetDeleter> SetPtr;

struct BoundDeleter
{
    void operator()(AnimatorBoundSet* set) const { DestroyAnimatorBoundSet(set); }
};
typedef std::unique_ptr<AnimatorBoundSet, BoundDeleter> BoundPtr;

// Keeps the order of the list, and null entries as well, so set->clips[i] belongs to the i-th clip
// passed in.
SetPtr BuildSet(std::initializer_list<AnimationClip*> clips)
{
    dynamic_array<AnimationClip*> list;
    for (AnimationClip* clip : clips)
        list.push_back(clip);
    return SetPtr(BuildClipBindingSetForClips(list));
}

// The merged order depends on path hashes, so tests look a binding up instead of assuming its
// place. The result is -1 when absent; callers cast it to size_t and so must ask for a binding
// that is in the set.
int IndexOfTransformBinding(const ClipBindingSet& set, const char* path, uint32_t attribute)
{
    for (size_t i = 0; i < set.transformBindings.size(); ++i)
        if (set.transformBindings[i].path == Zlib(path) && set.transformBindings[i].attribute == attribute)
            return int(i);
    return -1;
}

// A chain of Root, A and B, each with the test component. Only A is moved, to (1, 2, 3), which is
// the position the trimming and default-value tests compare against.
class BoundHierarchy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry has to exist before a set is bound.
        CreateCurveBindingRegistry();
        root = MakeTransform("Root", nullptr, true);
        a = MakeTransform("A", root, true);
        b = MakeTransform("B", a, true);
        a->SetLocalPosition(Vector3f(1, 2, 3));
    }
    // Runs after the test body's locals are gone, so bound sets are released while their targets
    // still exist.
    void TearDown() override { DestroyHierarchy(root); }

    Transform* root = nullptr;
    Transform* a = nullptr;
    Transform* b = nullptr;
};

// A skeleton of the root, A and A/B, with A as the one human bone when
// there is a human: the human skeleton's one node (the hips) is A.
struct TestAvatar
{
    explicit TestAvatar(bool withHuman)
    {
        const char* paths[3] = {"", "A", "A/B"};
        for (int i = 0; i < 3; ++i)
        {
            // Nodes are identified by the hash of the full path, "A/B" and not "B", which is the
            // form the clips' bindings use.
            ids[i] = Zlib(paths[i]);
            names[i] = ids[i];
            // Makes a single chain: the root gets parent -1, A gets 0 and A/B gets 1.
            nodes[i].m_ParentIndex = i - 1;
        }
        skeleton.m_NodeCount = 3;
        skeleton.m_Nodes.Set(nodes);
        skeleton.m_NodeIDs.Set(ids);
        pose.m_Count = 3;
        pose.m_Transforms.Set(transforms);
        humanId = ids[1];
        humanSkeleton.m_NodeCount = 1;
        humanSkeleton.m_Nodes.Set(&humanNode);
        humanSkeleton.m_NodeIDs.Set(&humanId);
        human.m_HumanSkeleton.Set(&humanSkeleton);
        // This index counts within the human skeleton, not the full one. Node 0 there carries the
        // ID of "A", which leads back to node 1 of the full skeleton.
        human.m_BoneNodeIndex[kinetra::kBoneHips] = 0;
        constant = kinetra::CreateAvatarConstant(&skeleton, &pose, nullptr, withHuman ? &human : nullptr, nullptr, -1,
                                                 kinetra::xform(), allocator);
        // The name table is attached after creation. Its count decides how many paths are known,
        // and one test below lowers it to hide B.
        constant->m_NodeNameIDs.count = 3;
        constant->m_NodeNameIDs.data.Set(names);
    }
    ~TestAvatar() { kinetra::DestroyAvatarConstant(constant, allocator); }
    // The skeletons and the pose point into this object's own arrays, so a copy would still point
    // into the original.
    TestAvatar(const TestAvatar&) = delete;
    TestAvatar& operator=(const TestAvatar&) = delete;

    kinetra::memory::KinetraAllocator allocator;
    kinetra::SkeletonNode nodes[3];
    uint32_t ids[3] = {};
    uint32_t names[3] = {};
    kinetra::Skeleton skeleton;
    kinetra::xform transforms[3];
    kinetra::SkeletonPose pose;
    kinetra::SkeletonNode humanNode;
    uint32_t humanId = 0;
    kinetra::Skeleton humanSkeleton;
    kinetra::Human human;
    kinetra::AvatarConstant* constant = nullptr;
};
}

// Both clips hold the same two bindings in opposite order, so the merged set has two entries while
// the curve indices differ from clip to clip.
TEST(ClipBindingMerge, TheSameBindingInTwoClipsIsOneValueWithEachClipsOwnCurve)
{
    const GenericBinding position = TransformCurve("A", kBindTransformPosition);
    const GenericBinding intensity = FieldCurve("A", "m_Intensity");
    ClipPtr first = MakeBoundClip({position, intensity});
    ClipPtr second = MakeBoundClip({intensity, position});
    SetPtr set = BuildSet({first.get(), second.get()});
    ASSERT_EQ(set->floatBindings.size(), 1u);
    ASSERT_EQ(set->transformBindings.size(), 1u);
    EXPECT_EQ(set->animatedTransformCount, 1u);
    ASSERT_EQ(set->clips.size(), 2u);
    EXPECT_EQ(set->clips[0].positions[0], 0);
    // The position takes curves 0 to 2 in the first clip, which puts the intensity at 3. In the
    // second clip the intensity comes first at 0 and the position starts at 1.
    EXPECT_EQ(set->clips[0].floats[0], 3);
    EXPECT_EQ(set->clips[1].floats[0], 0);
    EXPECT_EQ(set->clips[1].positions[0], 1);
    // Three position curves plus one float.
    EXPECT_EQ(set->clips[0].sampleCount, 4u);
    // Floats first, then the transforms, in the value description.
    ASSERT_EQ(set->values.entries.size(), 2u);
    EXPECT_EQ(set->values.entries[0].m_Type, uint32_t(kinetra::kFloatValue));
    EXPECT_EQ(set->values.entries[1].m_Type, uint32_t(kinetra::kPositionValue));
}

TEST(ClipBindingMerge, ConstantTransformsStayConstantOnlyWithTheSameValuesEverywhere)
{
    const GenericBinding position = TransformCurve("A", kBindTransformPosition);
    struct Case
    {
        const char* name;
        std::vector<float> first;  // empty: animated
        std::vector<float> second; // empty: animated
        bool animated;
    };
    const Case cases[] = {
        {"same values", {1, 2, 3}, {1, 2, 3}, false},
        {"one value apart", {1, 2, 3}, {1, 2, 3.5f}, true},
        {"constant then animated", {1, 2, 3}, {}, true},
        {"animated then constant", {}, {1, 2, 3}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto clipOf = [&](const std::vector<float>& values) {
            // An empty list picks the streamed form and a filled one the constant form, of the
            // same binding.
            return values.empty() ? MakeBoundClip({position}) : MakeBoundClip({}, {{position, values}});
        };
        ClipPtr first = clipOf(c.first);
        ClipPtr second = clipOf(c.second);
        SetPtr set = BuildSet({first.get(), second.get()});
        ASSERT_EQ(set->transformBindings.size(), 1u);
        // Bindings below animatedTransformCount are animated and the rest are constant. The single
        // binding here is constant only if both clips hold it at equal values: 3 against 3.5
        // already makes it animated.
        EXPECT_EQ(set->animatedTransformCount, c.animated ? 1u : 0u);
        if (c.animated)
        {
            // Once the binding counts as animated, the set keeps no shared values for it.
            EXPECT_TRUE(set->constantValues.empty());
        }
        else
        {
            // The values are stored once for the set, not once per clip, so three numbers remain.
            EXPECT_EQ(std::vector<float>(set->constantValues.begin(), set->constantValues.end()), c.first);
        }
    }
}

TEST(ClipBindingMerge, AnimatedBindingsComeBeforeConstantOnes)
{
    // The constant position sorts first by key but goes after the animated
    // scale, so that the constant ones can be cut off the end.
    ClipPtr clip = MakeBoundClip({TransformCurve("A", kBindTransformScale)},
                                 {{TransformCurve("A", kBindTransformPosition), {4, 5, 6}}});
    SetPtr set = BuildSet({clip.get()});
    ASSERT_EQ(set->transformBindings.size(), 2u);
    EXPECT_EQ(set->transformBindings[0].attribute, uint32_t(kBindTransformScale));
    EXPECT_EQ(set->transformBindings[1].attribute, uint32_t(kBindTransformPosition));
    EXPECT_EQ(set->animatedTransformCount, 1u);
    // Sorting the merged bindings does not renumber the clip's curves. The scale is streamed as
    // curves 0 to 2, and the constant position follows at 3.
    EXPECT_EQ(set->clips[0].scales[0], 0);
    EXPECT_EQ(set->clips[0].positions[0], 3);
}

TEST(ClipBindingMerge, QuaternionAndEulerCurvesOnOnePathShareOneRotation)
{
    ClipPtr quaternion = MakeBoundClip({TransformCurve("A", kBindTransformRotation)});
    // The custom type packs the rotation order above 10; the merge takes the 10 off again, as the
    // last check shows.
    ClipPtr euler = MakeBoundClip({TransformCurve("A", kBindTransformEuler, 10 + kRotationOrderYXZ)});
    SetPtr set = BuildSet({quaternion.get(), euler.get()});
    ASSERT_EQ(set->transformBindings.size(), 1u);
    const ClipCurveTables& first = set->clips[0];
    const ClipCurveTables& second = set->clips[1];
    ASSERT_EQ(first.rotations.size(), 1u);
    EXPECT_EQ(first.rotations[0], 0);
    // A clip fills the table for the form it uses and has -1 in the other. Both tables are indexed
    // by the same merged rotation, so the two forms drive one value.
    EXPECT_EQ(first.eulerRotations[0], -1);
    EXPECT_EQ(second.rotations[0], -1);
    EXPECT_EQ(second.eulerRotations[0], 0);
    EXPECT_EQ(second.eulerOrders[0], kRotationOrderYXZ);
}

TEST(ClipBindingMerge, ClipsWithoutACompiledFormContributeNothing)
{
    ClipPtr bare = MakeClip();
    ClipPtr animated = MakeBoundClip({FieldCurve("A", "m_Intensity")});
    SetPtr set = BuildSet({nullptr, bare.get(), animated.get()});
    // A null clip and one without a compiled form still take a slot each. Dropping them would
    // shift the index of the clip that follows.
    ASSERT_EQ(set->clips.size(), 3u);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(set->clips[size_t(i)].counted);
        EXPECT_TRUE(set->clips[size_t(i)].floats.empty());
    }
    EXPECT_TRUE(set->clips[2].counted);
    EXPECT_EQ(set->floatBindings.size(), 1u);

    // An empty list still gives a usable set, with empty tables and -1 for the index that has
    // nothing to refer to.
    SetPtr empty = BuildSet({});
    EXPECT_TRUE(empty->clips.empty());
    EXPECT_TRUE(empty->floatBindings.empty());
    EXPECT_TRUE(empty->pptrBindings.empty());
    EXPECT_TRUE(empty->transformBindings.empty());
    EXPECT_TRUE(empty->values.entries.empty());
    EXPECT_EQ(empty->gravityWeightIndex, -1);
    EXPECT_FALSE(empty->hasRootMotion);
}

TEST_F(BoundHierarchy, ConstantsThatRepeatTheSceneAreTrimmedFromTheEnd)
{
    const GenericBinding position = TransformCurve("A", kBindTransformPosition);
    const GenericBinding scale = TransformCurve("A", kBindTransformScale);
    struct Case
    {
        const char* name;
        std::vector<ConstantCurve> constants;
        bool allowTrimming;
        size_t kept;
    };
    // Trimming walks back from the end and stops at the first constant that differs. In the third
    // case the scale differs from the scene's (1, 1, 1), so the matching position before it stays
    // and both are kept. In the fourth the scale matches and goes, then z of 4 against 3 stops the
    // walk with one left.
    const Case cases[] = {
        {"within 1e-5", {{position, {1, 2, 3.000005f}}}, true, 0},
        {"2e-5 apart", {{position, {1, 2, 3.00002f}}}, true, 1},
        {"a match before one that differs", {{position, {1, 2, 3}}, {scale, {2, 1, 1}}}, true, 2},
        {"a match after one that differs", {{position, {1, 2, 4}}, {scale, {1, 1, 1}}}, true, 1},
        {"trimming not allowed", {{position, {1, 2, 3}}, {scale, {1, 1, 1}}}, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipPtr clip = MakeBoundClip({}, c.constants);
        SetPtr set = BuildSet({clip.get()});
        // Merging keeps all constants; they are only dropped when the set is bound, because that
        // is when the scene's values are known.
        ASSERT_EQ(set->transformBindings.size(), c.constants.size());
        BoundPtr bound(BindClipSetToHierarchy(*set, root, nullptr, nullptr, c.allowTrimming));
        EXPECT_EQ(bound->transformCurves.size(), c.kept);
        // The flag reports actual dropping, so it stays false when trimming is not allowed, even
        // though both constants match the scene there.
        EXPECT_EQ(bound->allConstantsDropped, c.allowTrimming && c.kept == 0);
        // The defaults describe only what is kept.
        EXPECT_EQ(bound->defaults->description.entries.size(), c.kept);
    }
}

TEST_F(BoundHierarchy, EulerConstantsAreComparedInDegrees)
{
    const Quaternionf turned = EulerToQuaternion(Vector3f(0.25f, 0.5f, 0.75f), kRotationOrderZXY);
    // The angles are taken back out of the quaternion instead of reusing the inputs, so the
    // expected values include the rounding of the conversion.
    const Vector3f radians = QuaternionToEuler(turned, kRotationOrderZXY);
    const std::vector<float> degrees = {radians.x * kToDegrees, radians.y * kToDegrees, radians.z * kToDegrees};
    // The same numbers without the factor. An angle of 0.25 radians is about 14.3 degrees, so
    // these differ clearly and must be kept.
    const std::vector<float> asRadians = {radians.x, radians.y, radians.z};
    const GenericBinding euler = TransformCurve("A", kBindTransformEuler, 10 + kRotationOrderZXY);
    a->SetLocalRotation(turned);

    TestAvatar testAvatar(false);
    // Node 1 of the pose is A. It gets the same rotation as the scene's transform, so the
    // hierarchy and skeleton cases can share their constants.
    testAvatar.transforms[1].q = {turned.x, turned.y, turned.z, turned.w};
    const kinetra::AvatarConstant& avatar = *testAvatar.constant;
    SkeletonTransformBinding* exposed = BindSkeletonToExposedTransforms(root, avatar);
    ASSERT_NE(exposed, nullptr);
    struct Case
    {
        const char* name;
        bool stripped;
        std::vector<float> constant;
        size_t kept;
    };
    const Case cases[] = {
        {"hierarchy, degrees", false, degrees, 0},
        {"hierarchy, radians", false, asRadians, 1},
        {"skeleton, degrees", true, degrees, 0},
        {"skeleton, radians", true, asRadians, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipPtr clip = MakeBoundClip({}, {{euler, c.constant}});
        SetPtr set = BuildSet({clip.get()});
        BoundPtr bound(c.stripped ? BindClipSetToSkeleton(*set, root, avatar, nullptr, *exposed, true)
                                  : BindClipSetToHierarchy(*set, root, nullptr, nullptr, true));
        // The skeleton has no transform curves; what is kept shows in the
        // defaults.
        EXPECT_EQ(bound->defaults->description.entries.size(), c.kept);
        EXPECT_EQ(bound->allConstantsDropped, c.kept == 0);
    }
    // Made once and used by both skeleton cases, so it is released only after the loop.
    DestroySkeletonTransformBinding(exposed);
}

// The root's index counts within one kind of curve, not over the whole list of five, and is -1 for
// a kind that has no root curve.
TEST_F(BoundHierarchy, RootCurvesRecordTheIndexOfTheirKind)
{
    ClipPtr clip =
        MakeBoundClip({TransformCurve("A", kBindTransformPosition), TransformCurve("", kBindTransformPosition),
                       TransformCurve("A", kBindTransformRotation), TransformCurve("", kBindTransformScale),
                       TransformCurve("A", kBindTransformScale)});
    SetPtr set = BuildSet({clip.get()});
    BoundPtr bound(BindClipSetToHierarchy(*set, root, nullptr, nullptr, true));
    ASSERT_EQ(bound->transformCurves.size(), 5u);
    // Positions by path: the root's (the empty path hashes to 0) is first.
    EXPECT_EQ(bound->rootPositionIndex, 0);
    EXPECT_EQ(bound->rootRotationIndex, -1);
    const int scale = IndexOfTransformBinding(*set, "", kBindTransformScale);
    const int otherScale = IndexOfTransformBinding(*set, "A", kBindTransformScale);
    // Only the two scales compete for this index, so the root's is 0 if it comes before A's in the
    // merged order and 1 otherwise.
    EXPECT_EQ(bound->rootScaleIndex, scale < otherScale ? 0 : 1);
    const int position = IndexOfTransformBinding(*set, "A", kBindTransformPosition);
    // The merged index can be used on transformCurves directly because binding keeps the order of
    // the set.
    EXPECT_EQ(bound->transformCurves[size_t(position)].targetObject, a);
    EXPECT_EQ(bound->transformCurves[size_t(position)].kind, kBindPosition);
    // The scene's values are the defaults.
    EXPECT_EQ(bound->defaults->values.positions[1], Vector3f(1, 2, 3));
}

TEST_F(BoundHierarchy, HumanBonesGetNoCurveOfTheirOwn)
{
    TestAvatar testAvatar(true);
    const kinetra::AvatarConstant& avatar = *testAvatar.constant;
    ClipPtr clip =
        MakeBoundClip({TransformCurve("A", kBindTransformPosition), TransformCurve("A/B", kBindTransformPosition)});
    SetPtr set = BuildSet({clip.get()});
    BoundPtr bound(BindClipSetToHierarchy(*set, root, &avatar, nullptr, true));
    const int bone = IndexOfTransformBinding(*set, "A", kBindTransformPosition);
    const int other = IndexOfTransformBinding(*set, "A/B", kBindTransformPosition);
    // The curve for A stays in the list with no target, which keeps the other indices in line with
    // the set. A/B lies below the human bone but is not one itself, so it is bound as usual.
    EXPECT_EQ(bound->transformCurves[size_t(bone)].targetObject, nullptr);
    EXPECT_EQ(bound->transformCurves[size_t(other)].targetObject, b);
    // Each node's value slot is recorded all the same.
    EXPECT_EQ(bound->defaults->nodeValueMap[1 * 3 + 0], bone);
    // The map has three slots per node, with the position first, so A/B as node 2 is read at slot
    // 6. Only positions are bound here, so the value is the same counted within positions or over
    // all transform bindings.
    EXPECT_EQ(bound->defaults->nodeValueMap[2 * 3 + 0], other);
}

TEST_F(BoundHierarchy, FieldDefaultsAreTheScenesValues)
{
    // Set before binding, because the defaults are read from the components at that moment.
    ComponentOf(a)->m_Intensity = 0.5f;
    ComponentOf(a)->m_Visible = true;
    ComponentOf(b)->m_Visible = false;
    ClipPtr clip = MakeBoundClip({FieldCurve("A", "m_Intensity"), FieldCurve("A", "m_Visible"),
                                  FieldCurve("A/B", "m_Visible"), FieldCurve("Gone", "m_Intensity")});
    SetPtr set = BuildSet({clip.get()});
    BoundPtr bound(BindClipSetToHierarchy(*set, root, nullptr, nullptr, true));
    // The path "Gone" matches no object, yet its curve keeps a slot so that the indices still fit
    // the set.
    ASSERT_EQ(bound->floatCurves.size(), 4u);
    for (size_t i = 0; i < set->floatBindings.size(); ++i)
    {
        const GenericBinding& binding = set->floatBindings[i];
        // A missing target and a false bool both give 0, so the kind is checked as well to tell
        // them apart. A true bool reads as 1.
        float expected = 0.0f;
        if (binding.path == Zlib("A") && binding.attribute == Zlib("m_Intensity"))
            expected = 0.5f;
        else if (binding.path == Zlib("A") && binding.attribute == Zlib("m_Visible"))
            expected = 1.0f;
        SCOPED_TRACE(i);
        EXPECT_EQ(bound->defaults->values.floats[i], expected);
        EXPECT_EQ(bound->floatCurves[i].kind == kUnbound, binding.path == Zlib("Gone"));
    }
}

TEST_F(BoundHierarchy, ADestroyedTargetLeavesAnEmptyCurveThatWritesSkip)
{
    ClipPtr clip = MakeBoundClip({FieldCurve("A", "m_Intensity"), FieldCurve("A/B", "m_Intensity")});
    SetPtr set = BuildSet({clip.get()});
    BoundPtr bound(BindClipSetToHierarchy(*set, root, nullptr, nullptr, true));
    // The two entries are ordered by hash, so the one for A is found by its path.
    const size_t gone = set->floatBindings[0].path == Zlib("A") ? 0 : 1;
    // Removes only the component. A's object and its child B stay, and the bound set has to let go
    // of the target without being bound again.
    DestroyObjectImmediateChecked(ComponentOf(a), false);
    const CurveBindingTarget& emptied = bound->floatCurves[gone];
    EXPECT_EQ(emptied.kind, kUnbound);
    EXPECT_EQ(emptied.target, nullptr);
    EXPECT_EQ(emptied.targetObject, nullptr);
    kinetra::BoundValueArray values;
    // One value per float binding. Both are 7, so the check on B holds whichever slot is its own,
    // and the emptied slot has a value that must go nowhere.
    values.floats = {7, 7};
    WriteFloatCurveValues(*bound, values);
    EXPECT_EQ(ComponentOf(b)->m_Intensity, 7.0f);
}

TEST_F(BoundHierarchy, SkeletonCurvesOffTheSkeletonStayUnbound)
{
    TestAvatar testAvatar(false);
    // B is not an exposed name: its path entry has no node.
    testAvatar.constant->m_NodeNameIDs.count = 2;
    const kinetra::AvatarConstant& avatar = *testAvatar.constant;
    SkeletonTransformBinding* exposed = BindSkeletonToExposedTransforms(root, avatar);
    ASSERT_NE(exposed, nullptr);
    ClipPtr clip = MakeBoundClip({FieldCurve("A", "m_Intensity"), FieldCurve("Gone", "m_Intensity")});
    SetPtr set = BuildSet({clip.get()});
    BoundPtr bound(BindClipSetToSkeleton(*set, root, avatar, nullptr, *exposed, true));
    for (size_t i = 0; i < set->floatBindings.size(); ++i)
    {
        SCOPED_TRACE(i);
        const bool onSkeleton = set->floatBindings[i].path == Zlib("A");
        // The casts give both branches the type Object*, which is what the curve stores.
        EXPECT_EQ(bound->floatCurves[i].targetObject,
                  onSkeleton ? static_cast<Object*>(ComponentOf(a)) : static_cast<Object*>(nullptr));
        EXPECT_EQ(bound->floatCurves[i].kind, onSkeleton ? kBindFloat : kUnbound);
    }
    DestroySkeletonTransformBinding(exposed);
}

// A scale curve on the root marks the root, and the mark passes from parent to child. A human bone
// does not take it, and since A/B could only get it through A, the humanoid case ends with {1, 0,
// 0}.
TEST_F(BoundHierarchy, SkeletonScaleMarksPassToNonHumanChildren)
{
    struct Case
    {
        const char* name;
        bool humanoid;
        std::vector<uint8_t> flags; // per node: root, A, A/B
    };
    const Case cases[] = {
        {"generic", false, {1, 1, 1}},
        {"A a human bone", true, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestAvatar testAvatar(c.humanoid);
        const kinetra::AvatarConstant& avatar = *testAvatar.constant;
        SkeletonTransformBinding* exposed = BindSkeletonToExposedTransforms(root, avatar);
        ASSERT_NE(exposed, nullptr);
        // Only the root is scaled by the clip, so a mark on A or A/B must have been passed down.
        ClipPtr clip = MakeBoundClip({TransformCurve("", kBindTransformScale)});
        SetPtr set = BuildSet({clip.get()});
        BoundPtr bound(BindClipSetToSkeleton(*set, root, avatar, nullptr, *exposed, true));
        ASSERT_EQ(bound->scaleFlags.size(), exposed->exposed.size());
        for (size_t e = 0; e < exposed->exposed.size(); ++e)
        {
            // The flags follow the order of the exposed transforms, while the expected values are
            // listed by skeleton node, so each entry is translated through its node index. The
            // check for a negative index guards that lookup.
            const int node = exposed->exposed[e].skeletonIndex;
            SCOPED_TRACE(node);
            ASSERT_GE(node, 0);
            EXPECT_EQ(bound->scaleFlags[e], c.flags[size_t(node)]);
        }
        DestroySkeletonTransformBinding(exposed);
    }
}
