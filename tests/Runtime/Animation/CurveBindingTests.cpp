/*
 * Follows animation curves from their hashed names to the memory they drive. A binding carries a
 * path hash, a class ID and an attribute hash; the registry resolves it against a transform into a
 * target, and reads and writes then go through that target alone. The later tests put targets into
 * a bound set and write whole value arrays, checking which objects change, which are notified and
 * which changes stay pending. The fixture builds a fresh hierarchy for each test, while the
 * registry and the notification log are reached through global accessors, so tests clear the log
 * and take back custom bindings that live on their stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Animation/HumanoidCurveNames.h"
#include "Runtime/Animation/PropertyBindingTable.h"
#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"

namespace
{
// Names are stored only as hashes, so a misspelt attribute shows up as a failed bind and not here.
// Tests set the custom type and the object-reference flag afterwards where they need them.
GenericBinding FloatBinding(const char* path, int classID, const char* attribute)
{
    GenericBinding binding;
    binding.path = Zlib(path);
    binding.classID = uint16_t(classID);
    binding.attribute = Zlib(attribute);
    return binding;
}

// A module binding that answers for one attribute and records writes.
class RecordingBinding final : public IAnimationBinding
{
public:
    explicit RecordingBinding(int32_t answer) : m_Answer(answer) {}
    float GetFloatValue(const CurveBindingTarget&) const override { return value; }
    void SetFloatValue(const CurveBindingTarget&, float v) const override { value = v; }
    void SetObjectReferenceValue(const CurveBindingTarget&, int32_t id) const override { reference = id; }
    int32_t GetObjectReferenceValue(const CurveBindingTarget&) const override { return reference; }
    bool BindAttributeName(const std::string&, uint32_t, GenericBinding&) const override { return false; }
    // The target pointer carries the attribute hash as a plain number, not an address, so nothing
    // may dereference it. The returned answer becomes the result of the registry's bind call.
    int32_t BindCurve(Object*, const GenericBinding& binding, CurveBindingTarget& target) const override
    {
        target.target = reinterpret_cast<void*>(uintptr_t(binding.attribute));
        return m_Answer;
    }
    // Mutable because the interface declares its setters const.
    mutable float value = 0;
    mutable int32_t reference = 0;

private:
    int32_t m_Answer;
};

// The hierarchy is Root with children A, A/B and a second A. The twin has the same path as the
// first A, which makes a lookup by path ambiguous on purpose.
class BindingHierarchy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateCurveBindingRegistry();
        AnimatedNotifications().clear();
        root = MakeTransform("Root", nullptr, true);
        a = MakeTransform("A", root, true);
        b = MakeTransform("B", a, true);
        twin = MakeTransform("A", root, true);
    }
    void TearDown() override { DestroyHierarchy(root); }

    Transform* root = nullptr;
    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* twin = nullptr;
};
}

TEST_F(BindingHierarchy, PathHashesMatchZlibAndTheFirstOfEqualPathsWins)
{
    TransformPathTable table;
    BuildTransformPathTable(root, CRC32Begin(), table, nullptr, false);
    // The table runs depth first: Root, A, A/B, then the twin. The root's own name is no part of
    // any path, so its hash is that of the empty string, 0. Both entries for "A" stay in the
    // table, and the lookup returns the earlier one.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].pathHash, 0u);
    EXPECT_EQ(table[0].transform, root);
    EXPECT_EQ(table[1].pathHash, Zlib("A"));
    // The literal pins the hash itself; comparing with the helper alone would miss an error both
    // sides share.
    EXPECT_EQ(table[1].pathHash, 0xD3D99E8Bu);
    EXPECT_EQ(table[2].pathHash, Zlib("A/B"));
    EXPECT_EQ(table[2].transform, b);
    EXPECT_EQ(table[3].pathHash, Zlib("A"));
    EXPECT_EQ(FindTransformPath(table, Zlib("A"))->transform, a);
    EXPECT_EQ(table[1].skeletonIndex, -1);
}

TEST_F(BindingHierarchy, BooleansGameObjectsAndFloatsTakeTheirThresholds)
{
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    CurveBindingTarget visible;
    EXPECT_EQ(registry.BindFloatCurve(FloatBinding("A", kClassTestAnimatedComponent, "m_Visible"), a, visible),
              kBoolValueClassID);
    CurveBindingTarget active;
    EXPECT_EQ(registry.BindFloatCurve(FloatBinding("A/B", kClassGameObject, "m_IsActive"), b, active),
              kBoolValueClassID);
    EXPECT_EQ(HashName("m_IsActive"), Zlib("m_IsActive"));
    struct Case
    {
        float value;
        bool truth;
    };
    // A value counts as true when its magnitude is above 0.001, with the limit itself still false.
    // Reading back gives the stored boolean and not the written number, so 0.0011 reads as 1.
    const Case cases[] = {{0.001f, false},  {-0.001f, false}, {0.0011f, true},
                          {-0.0011f, true}, {0.0f, false},    {1.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        SetCurveFloatValue(visible, c.value);
        EXPECT_EQ(ComponentOf(a)->m_Visible, c.truth);
        EXPECT_EQ(GetCurveFloatValue(visible), c.truth ? 1.0f : 0.0f);
        // Writing the active state returns false even when the state flips, as it does between
        // -0.001 and 0.0011. A true result cannot be relied on to detect this change.
        EXPECT_FALSE(SetCurveFloatValue(active, c.value));
        EXPECT_EQ(b->GetGameObject().IsSelfActive(), c.truth);
    }
    // The animated root never deactivates itself.
    CurveBindingTarget rootActive;
    // The empty path hashes to the root's entry value, so this binding names the animated root
    // itself.
    GenericBinding onRoot = FloatBinding("", kClassGameObject, "m_IsActive");
    EXPECT_EQ(registry.BindFloatCurve(onRoot, root, rootActive), kNotBound);
    EXPECT_EQ(rootActive.kind, kUnbound);
}

TEST_F(BindingHierarchy, ComponentTablesHoldOnlyAnimatableFieldsWithFixedOffsets)
{
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    struct Case
    {
        const char* attribute;
        int32_t expected;
        int32_t kind;
    };
    const Case cases[] = {
        {"m_Intensity", kFloatValueClassID, kBindFloat},
        {"m_Visible", kBoolValueClassID, kBindBool},
        {"m_Flag", kBoolValueClassID, kBindBool},      // a byte shown as a boolean
        {"m_Count", kNotBound, kUnbound},              // a plain byte
        {"m_Number", kNotBound, kUnbound},             // an int
        {"m_Color.g", kFloatValueClassID, kBindFloat}, // a member, joined with "."
        {"m_Color", kNotBound, kUnbound},
        {"m_Hidden", kNotBound, kUnbound},
        {"m_Hidden.b", kNotBound, kUnbound},           // members inherit the field's flag
        {"m_Weights.Array.data", kNotBound, kUnbound}, // no fixed offset
        {"m_Missing", kNotBound, kUnbound},
    };
    TestAnimatedComponent& component = *ComponentOf(a);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        // A new target for each case, so that an unbound kind shows the failed bind left it alone.
        CurveBindingTarget target;
        EXPECT_EQ(registry.BindFloatCurve(FloatBinding("A", kClassTestAnimatedComponent, c.attribute), a, target),
                  c.expected);
        EXPECT_EQ(target.kind, c.kind);
        if (c.kind != kUnbound)
        {
            EXPECT_EQ(target.targetObject, &component);
        }
    }
    CurveBindingTarget green;
    registry.BindFloatCurve(FloatBinding("A", kClassTestAnimatedComponent, "m_Color.g"), a, green);
    // The result reports a change: the first write alters the field, and the second finds the same
    // value there.
    EXPECT_TRUE(SetCurveFloatValue(green, 0.25f));
    EXPECT_FALSE(SetCurveFloatValue(green, 0.25f));
    EXPECT_EQ(component.m_Color.g, 0.25f);
    // One table per class, reused for the next component.
    const PropertyBindingTable* table = registry.GetClassTable(kClassTestAnimatedComponent);
    ASSERT_NE(table, nullptr);
    CurveBindingTarget other;
    registry.BindFloatCurve(FloatBinding("A/B", kClassTestAnimatedComponent, "m_Intensity"), b, other);
    EXPECT_EQ(registry.GetClassTable(kClassTestAnimatedComponent), table);
    // The shared table holds offsets, not addresses; each bind adds them to its own component,
    // here the one on B.
    EXPECT_EQ(other.target, &ComponentOf(b)->m_Intensity);
    // An object-reference curve on a class without a custom binding.
    GenericBinding reference = FloatBinding("A", kClassTestAnimatedComponent, "m_Intensity");
    // The field exists and binds as a float, but the flag asks for an object reference, which this
    // class cannot answer.
    reference.isPPtrCurve = 1;
    CurveBindingTarget none;
    EXPECT_EQ(registry.BindObjectReferenceCurve(reference, a, none), kNotBound);
}

// A curve may name a base class (a Behaviour's field): the component found
// can be of any class below it, and each class has its own layout, so a
// field found in one class's table is never written into another class.
TEST_F(BindingHierarchy, ABaseClassCurveUsesTheLayoutOfTheComponentFound)
{
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    // Makes a component by class ID and attaches it directly. The check is an EXPECT because a
    // fatal gtest assertion needs a function returning void, and this one returns the component.
    auto add = [](Transform* transform, int classID)
    {
        auto* component =
            dynamic_cast<Kovex::Component*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        EXPECT_NE(component, nullptr) << classID;
        component->Reset();
        transform->GetGameObject().AddComponentInternal(component);
        return component;
    };
    Kovex::Component* animation = add(a, kClassAnimation);
    Kovex::Component* animator = add(b, kClassAnimator);

    CurveBindingTarget onAnimation;
    EXPECT_EQ(registry.BindFloatCurve(FloatBinding("A", kClassBehaviour, "m_AnimatePhysics"), a, onAnimation),
              kBoolValueClassID);
    EXPECT_EQ(onAnimation.targetObject, animation);
    CurveBindingTarget onAnimator;
    EXPECT_EQ(registry.BindFloatCurve(FloatBinding("A/B", kClassBehaviour, "m_AnimatePhysics"), b, onAnimator),
              kNotBound)
        << "the Animator has no such field";
    EXPECT_EQ(onAnimator.kind, kUnbound);
    // A field both classes have is found in each one's own place.
    CurveBindingTarget enabled;
    EXPECT_EQ(registry.BindFloatCurve(FloatBinding("A/B", kClassBehaviour, "m_Enabled"), b, enabled),
              kBoolValueClassID);
    EXPECT_EQ(enabled.targetObject, animator);
    // The field belongs to the Behaviour part, so its address must fall within that many bytes
    // from the start of this animator.
    EXPECT_GE(static_cast<char*>(enabled.target), reinterpret_cast<char*>(animator));
    EXPECT_LT(static_cast<char*>(enabled.target), reinterpret_cast<char*>(animator) + sizeof(Behaviour));
}

TEST_F(BindingHierarchy, CustomBindingsTakeTheirTypesAndALaterOneReplaces)
{
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    RecordingBinding first(kFloatValueClassID), second(213);
    registry.Register(kClassTestAnimatedComponent, 21, &first);
    registry.Register(kClassTestAnimatedComponent, 21, &second);
    GenericBinding binding = FloatBinding("A", kClassTestAnimatedComponent, "m_Sprite");
    binding.customType = 21;
    binding.isPPtrCurve = 1;
    CurveBindingTarget target;
    // Both registrations used the same class and custom type, so only the second still answers,
    // with its own 213. The target's kind is the custom type, and its binding pointer sends later
    // reads and writes to that object.
    EXPECT_EQ(registry.BindObjectReferenceCurve(binding, a, target), 213);
    EXPECT_EQ(target.kind, 21);
    EXPECT_EQ(target.binding, &second);
    EXPECT_EQ(target.targetObject, ComponentOf(a));
    EXPECT_FALSE(SetCurveObjectReferenceValue(target, 77));
    EXPECT_EQ(second.reference, 77);
    EXPECT_EQ(GetCurveObjectReferenceValue(target), 77);
    // No component of the class: unbound, out untouched.
    CurveBindingTarget untouched;
    binding.classID = 108;
    EXPECT_EQ(registry.BindObjectReferenceCurve(binding, a, untouched), kNotBound);
    EXPECT_EQ(untouched.kind, kUnbound);
    // The registry keeps the bare pointer, and both bindings are locals of this test, so the entry
    // is cleared before they go out of scope.
    registry.Register(kClassTestAnimatedComponent, 21, nullptr);
}

TEST_F(BindingHierarchy, ChangedObjectsHearItOncePerRunInOrder)
{
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    AnimatorBoundSet set;
    const char* const fields[][2] = {
        {"A", "m_Intensity"}, {"A", "m_Color.r"}, {"A/B", "m_Intensity"}, {"A", "m_Color.g"}};
    Transform* const owners[] = {a, a, b, a};
    for (int i = 0; i < 4; ++i)
    {
        CurveBindingTarget target;
        registry.BindFloatCurve(FloatBinding(fields[i][0], kClassTestAnimatedComponent, fields[i][1]), owners[i],
                                target);
        set.floatCurves.push_back(target);
    }
    set.floatCurves.push_back(CurveBindingTarget()); // unbound, skipped
    kinetra::BoundValueArray values;
    // Values pair with curves by position, and the unbound fifth curve has its value too. Color.g
    // is the fourth curve and so ends as 4.
    values.floats = {1, 2, 3, 4, 5};
    AnimatedNotifications().clear();
    WriteFloatCurveValues(set, values);
    // Owners in curve order are A, A, B, A. Neighbouring writes to one object share a
    // notification, but B breaks the run, so A hears twice. Sorting or merging the curves would
    // change this sequence.
    EXPECT_EQ(AnimatedNotifications(), (std::vector<std::string>{"A:16", "B:16", "A:16"}));
    // The same values again change nothing and notify nobody.
    AnimatedNotifications().clear();
    WriteFloatCurveValues(set, values);
    EXPECT_TRUE(AnimatedNotifications().empty());
    EXPECT_EQ(ComponentOf(a)->m_Color.g, 4.0f);
}

TEST_F(BindingHierarchy, RectTransformFieldsMarkTheirPositionChanged)
{
    Transform* panel = MakeTransform("Panel", root, false, true);
    // Creating the panel may leave changes pending, so they are flushed to make the later flag the
    // write's own.
    panel->FlushPendingChanges();
    ASSERT_EQ(panel->GetPendingChanges(), 0u);
    CurveBindingTarget target;
    ASSERT_EQ(GetCurveBindingRegistry()->BindFloatCurve(FloatBinding("Panel", kClassRectTransform, "m_LocalScale.x"),
                                                        panel, target),
              kFloatValueClassID);
    AnimatorBoundSet set;
    set.floatCurves.push_back(target);
    kinetra::BoundValueArray values;
    values.floats = {3.0f};
    WriteFloatCurveValues(set, values);
    // The mask checks this flag alone; other pending flags are allowed.
    EXPECT_EQ(panel->GetPendingChanges() & kPositionChanged, uint32_t(kPositionChanged));
}

TEST_F(BindingHierarchy, TransformWritesCountPerKindAndGuardTheirRotations)
{
    AnimatorBoundSet set;
    // Targets are built by hand, with just the kind and the transform filled in.
    auto curve = [](int kind, Transform* transform)
    {
        CurveBindingTarget target;
        target.kind = kind;
        target.targetObject = transform;
        return target;
    };
    // Each kind counts through its own value array. The null target still uses up positions[1],
    // the 9s, so B receives positions[2]. The Euler curve draws from the rotations as well, taking
    // rotations[1] after A's rotations[0]. The scale curve targets the root, which the write below
    // is told to leave out.
    set.transformCurves = {curve(kBindPosition, a), curve(kBindRotation, a),      curve(kBindPosition, nullptr),
                           curve(kBindPosition, b), curve(kBindEulerRotation, b), curve(kBindScale, root)};
    kinetra::BoundValueArray values;
    values.positions = {Vector3f(1, 0, 0), Vector3f(9, 9, 9), Vector3f(0, 2, 0)};
    values.rotations = {Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 2)};
    values.scales = {Vector3f(2, 2, 2)};
    for (Transform* t : {root, a, b})
        t->FlushPendingChanges();
    WriteTransformValues(set, values, root);
    EXPECT_EQ(a->GetLocalPosition().x, 1.0f);
    EXPECT_EQ(b->GetLocalPosition().y, 2.0f);
    // A rotation of no length leaves a valid rotation, not NaNs.
    const Quaternionf q = a->GetLocalRotation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(b->GetLocalRotation().w, 1.0f); // normalised
    EXPECT_EQ(root->GetLocalScale().x, 1.0f); // excluded
    // Outside a RectTransform hierarchy every write marks its transform,
    // the unchanged identity rotation too.
    EXPECT_EQ(a->GetPendingChanges(), uint32_t(kPositionChanged | kRotationChanged));
    EXPECT_TRUE(NormalizeForWrite(Quaternionf(0, 0, 0, 0)) == Quaternionf(0, 0, 0, 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN component discards the whole rotation in favour of the identity.
    EXPECT_EQ(NormalizeForWrite(Quaternionf(nan, 0, 0, 1)).w, 1.0f);

    // The same rotation with the other sign: a plain hierarchy stores and
    // marks it; a RectTransform hierarchy's comparing writes change nothing,
    // nor does a move within 1e-5.
    a->FlushPendingChanges();
    set.transformCurves = {curve(kBindRotation, a), curve(kBindPosition, a)};
    values.rotations = {Quaternionf(-a->GetLocalRotation().x, 0, 0, -a->GetLocalRotation().w)};
    values.positions = {a->GetLocalPosition() + Vector3f(5e-6f, 0, 0)};
    WriteTransformValues(set, values, nullptr);
    EXPECT_EQ(a->GetPendingChanges(), uint32_t(kPositionChanged | kRotationChanged));
    a->FlushPendingChanges();
    set.rectTransform = true;
    // The write above stored the opposite sign and the small move, so both inputs are derived
    // again from the current state. Reusing the old arrays would compare equal values and prove
    // nothing about sign or distance.
    values.rotations = {Quaternionf(-a->GetLocalRotation().x, 0, 0, -a->GetLocalRotation().w)};
    values.positions = {a->GetLocalPosition() + Vector3f(5e-6f, 0, 0)};
    WriteTransformValues(set, values, nullptr);
    EXPECT_EQ(a->GetPendingChanges(), 0u);
}

TEST_F(BindingHierarchy, RootWritesLeavePositionAndRotationToRootMotion)
{
    AnimatorBoundSet set;
    kinetra::BoundValueArray values;
    values.positions = {Vector3f(5, 0, 0)};
    values.rotations = {Quaternionf(0, 0.7071068f, 0, 0.7071068f)};
    values.scales = {Vector3f(3, 3, 3)};
    // An index of -1 means the root has no curve of that kind. Scale needs a root write even under
    // root motion, but a position alone does not, since root motion owns it.
    set.rootScaleIndex = 0;
    EXPECT_TRUE(NeedsRootTransformWrite(set, true));
    set.rootScaleIndex = -1;
    set.rootPositionIndex = 0;
    EXPECT_FALSE(NeedsRootTransformWrite(set, true));
    EXPECT_TRUE(NeedsRootTransformWrite(set, false));
    set.rootScaleIndex = 0;
    set.rootRotationIndex = 0;
    // With root motion on, only the scale goes through and the position stays 0. The same call
    // without it then writes position and rotation too.
    WriteRootTransformValues(set, values, root, true);
    EXPECT_EQ(root->GetLocalPosition().x, 0.0f);
    EXPECT_EQ(root->GetLocalScale().x, 3.0f);
    WriteRootTransformValues(set, values, root, false);
    EXPECT_EQ(root->GetLocalPosition().x, 5.0f);
    EXPECT_NEAR(root->GetLocalRotation().y, 0.7071068f, 1e-6f);
    EXPECT_EQ(root->GetPendingChanges(), 0u); // flushed
}
