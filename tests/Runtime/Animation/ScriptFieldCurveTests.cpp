// Curves on script fields: a behaviour's float and bool fields (nested ones
// by their dotted path) and its top-level fields holding engine objects
// bind; other fields do not. A bound curve writes into the instance the
// behaviour holds at the time, also after the instance was replaced.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/AnimatorBoundSet.h"
#include "Runtime/Animation/CurveBinding.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Checks that animation curves reach the fields of a script instance. A binding names its field by
// the CRC32 of the path; the registry turns it into a CurveBindingTarget, and values then pass
// through that target while the tests look at the same instance as a plain C++ struct. The script
// class is registered and scripting started once per process, but the script object, the hierarchy
// and the registry's script tables are set up anew for each test. Binding needs the behaviour to
// have its script already, which the fixture takes care of.
constexpr uint16_t kSerializableClass = 0x2000;

// Field type whose class pointer is set to the engine's transform class in FieldsClass, so that a
// field of this type counts as a Transform reference.
struct AnimatedTransformRef : TestEngineObject
{
    static inline ZarvikClass* zarvik_class;
};
// The same for the engine's MonoBehaviour class: the kind of reference that must not bind.
struct AnimatedBehaviourRef : TestEngineObject
{
    static inline ZarvikClass* zarvik_class;
};
// Lies inside AnimatedFields by value, not behind a pointer, so its float is reached by the dotted
// path "point.y".
struct AnimatedPoint
{
    float y;
    static inline ZarvikClass* zarvik_class;
};
// C++ view of the script instance. Fields() casts the instance to this struct, so a member added
// here has to be registered in FieldsClass too before a curve can find it.
struct AnimatedFields : TestEngineObject
{
    float speed;
    bool on;
    int32_t count;
    AnimatedPoint point;
    AnimatedTransformRef* target;
    AnimatedBehaviourRef* helper;
    static inline ZarvikClass* zarvik_class;
};

void Construct(TestEngineObject*, const ZarvikMethod*) {}
// How often the script heard that animation rewrote its fields.
int g_AppliedAnimationProperties = 0;
// Registered under its own name as a script method; the tests reset the counter and compare it
// after a write.
void OnDidApplyAnimationProperties(TestEngineObject*, const ZarvikMethod*)
{
    ++g_AppliedAnimationProperties;
}

// Defines the script class on the first call and returns the same class afterwards. The static
// initialiser keeps the image from being registered, and scripting from being started, a second
// time.
ZarvikClass* FieldsClass()
{
    static ZarvikClass* fields = []
    {
        // The class pointers of the field types are set before AnimatedFields is defined, because
        // its definition takes fields of these types.
        AnimatedTransformRef::zarvik_class = GetTestEngineClasses().transform;
        AnimatedBehaviourRef::zarvik_class = GetTestEngineClasses().monoBehaviour;
        ZarvikImage* image = zarvik::register_image("AnimatedFields.dll");
        AnimatedPoint::zarvik_class = zarvik::ClassDef<AnimatedPoint>(image, "Game", "AnimatedPoint")
                                          .field("y", &AnimatedPoint::y)
                                          .flags(kSerializableClass)
                                          .done();
        ZarvikClass* klass =
            zarvik::ClassDef<AnimatedFields>(image, "Game", "AnimatedFields", GetTestEngineClasses().monoBehaviour)
                .field("speed", &AnimatedFields::speed)
                .field("on", &AnimatedFields::on)
                .field("count", &AnimatedFields::count)
                .field("point", &AnimatedFields::point)
                .field("target", &AnimatedFields::target)
                .field("helper", &AnimatedFields::helper)
                .method<&Construct>(".ctor")
                .method<&OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties")
                .done();
        // Comes last, when the image it names already holds both classes.
        StartTestScripting({"AnimatedFields.dll"});
        return klass;
    }();
    return fields;
}

// Hashes the bytes of the path without the closing zero. A nested path is hashed as one string:
// "point.y" gives seven bytes, dot included.
uint32_t Hash(const char* path)
{
    return CRC32End(CRC32Update(CRC32Begin(), path, std::strlen(path)));
}

class ScriptFieldCurves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        script = MonoScript::CreateForClass(FieldsClass());
        root = MakeTransform("Root", nullptr);
        behaviour = dynamic_cast<MonoBehaviour*>(
            Object::Produce(kClassMonoBehaviour, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // The behaviour joins the game object first and gets its script afterwards; the tests
        // expect an instance to exist from then on.
        root->GetGameObject().AddComponentInternal(behaviour);
        behaviour->SetScript(script);
        // Every test makes a new MonoScript, so the tables of an earlier script must not be used
        // for it.
        GetCurveBindingRegistry()->ResetScriptTables();
    }
    // The behaviour goes with the hierarchy, being a component of the root's game object. The
    // script belongs to no hierarchy and is destroyed on its own, after its user.
    void TearDown() override
    {
        DestroyHierarchy(root);
        DestroySingleObject(script);
    }
    // Asks for the instance on every call, so it follows a replacement. The behaviour must hold an
    // instance, and the reference must not be kept across SetScript.
    AnimatedFields& Fields() const { return *reinterpret_cast<AnimatedFields*>(behaviour->GetInstance()); }
    // Describes a field by class id, path hash and script. The path text itself is not passed on,
    // and objectReference tells a reference curve from a float curve.
    GenericBinding Binding(const char* path, bool objectReference) const
    {
        GenericBinding binding;
        binding.classID = kClassMonoBehaviour;
        binding.attribute = Hash(path);
        binding.script = PPtr<Object>(script);
        binding.isPPtrCurve = objectReference ? 1 : 0;
        return binding;
    }
    // Returns the kind of value bound, or kNotBound when the path names no float or bool field.
    int32_t BindFloat(const char* path, CurveBindingTarget& out) const
    {
        return GetCurveBindingRegistry()->BindFloatCurve(Binding(path, false), root, out);
    }

    MonoScript* script = nullptr;
    Transform* root = nullptr;
    MonoBehaviour* behaviour = nullptr;
};
} // namespace

TEST_F(ScriptFieldCurves, FloatAndBoolFieldsBindByTheirPathAndOtherKindsDoNot)
{
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    struct Case
    {
        const char* path;
        int32_t classID;
    };
    const Case cases[] = {
        {"speed", kFloatValueClassID}, {"on", kBoolValueClassID}, {"point.y", kFloatValueClassID},
        {"count", kNotBound},          {"target", kNotBound},     {"missing", kNotBound},
    };
    // "target" is refused here because it is asked for as a float curve; as a reference curve it
    // binds, as the next test shows.
    for (const Case& c : cases)
    {
        CurveBindingTarget target;
        EXPECT_EQ(BindFloat(c.path, target), c.classID) << c.path;
    }
    CurveBindingTarget speed, on, y;
    BindFloat("speed", speed);
    BindFloat("on", on);
    BindFloat("point.y", y);
    // Values travel as floats for both kinds: on the bool field 1 arrives as true and, further
    // down, 0 as false.
    SetCurveFloatValue(speed, 2.5f);
    SetCurveFloatValue(on, 1.0f);
    SetCurveFloatValue(y, -4.0f);
    EXPECT_EQ(Fields().speed, 2.5f);
    EXPECT_TRUE(Fields().on);
    EXPECT_EQ(Fields().point.y, -4.0f);
    // Written past the curve, straight into the instance: the getter must read the field and not
    // repeat the 2.5 set last.
    Fields().speed = 7;
    EXPECT_EQ(GetCurveFloatValue(speed), 7.0f);
    SetCurveFloatValue(on, 0.0f);
    EXPECT_FALSE(Fields().on);
}

TEST_F(ScriptFieldCurves, ObjectFieldsBindUnlessTheyHoldBehavioursAndTakeOnlyObjectsOfTheirClass)
{
    CurveBindingTarget target, helper, speed;
    // For a reference field the result is the class id of the objects it takes, here that of
    // Transform.
    EXPECT_EQ(GetCurveBindingRegistry()->BindObjectReferenceCurve(Binding("target", true), root, target),
              int32_t(kClassTransform));
    EXPECT_EQ(GetCurveBindingRegistry()->BindObjectReferenceCurve(Binding("helper", true), root, helper), kNotBound);
    EXPECT_EQ(GetCurveBindingRegistry()->BindObjectReferenceCurve(Binding("speed", true), root, speed), kNotBound);
    // References are passed as instance ids; the field then holds the script-side object, and
    // reading gives the id back.
    SetCurveObjectReferenceValue(target, root->GetInstanceID());
    ASSERT_NE(Fields().target, nullptr);
    EXPECT_EQ(GetCurveObjectReferenceValue(target), root->GetInstanceID());
    // A behaviour is no transform: the field is left empty.
    SetCurveObjectReferenceValue(target, behaviour->GetInstanceID());
    EXPECT_EQ(Fields().target, nullptr);
    // An empty field reads as instance id 0.
    EXPECT_EQ(GetCurveObjectReferenceValue(target), 0);
}

TEST_F(ScriptFieldCurves, ABoundCurveWritesTheInstanceTheBehaviourHoldsNow)
{
    CurveBindingTarget speed;
    ASSERT_EQ(BindFloat("speed", speed), kFloatValueClassID);
    // Kept for the comparison of addresses below and not dereferenced after the script is taken
    // away.
    ScriptingObjectPtr first = behaviour->GetInstance();
    // Without a script the behaviour has no instance. The target stays bound: reading gives 0 and
    // writing does nothing.
    behaviour->SetScript(nullptr);
    EXPECT_EQ(GetCurveFloatValue(speed), 0.0f);
    SetCurveFloatValue(speed, 1.0f); // no instance: nothing to write
    behaviour->SetScript(script);
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    EXPECT_NE(behaviour->GetInstance(), first);
    // The target was not bound again, so the 3 can reach the new instance only if the target looks
    // the instance up at each write.
    SetCurveFloatValue(speed, 3.0f);
    EXPECT_EQ(Fields().speed, 3.0f);
}

// A frame's write tells the behaviour once that animation changed its
// fields; writing the same values again changes nothing and tells nobody.
TEST_F(ScriptFieldCurves, ChangedFieldsTellTheScriptOncePerWrite)
{
    AnimatorBoundSet set;
    set.floatCurves.resize_initialized(2, CurveBindingTarget());
    set.pptrCurves.resize_initialized(1, CurveBindingTarget());
    ASSERT_EQ(BindFloat("speed", set.floatCurves[0]), kFloatValueClassID);
    ASSERT_EQ(BindFloat("on", set.floatCurves[1]), kBoolValueClassID);
    ASSERT_EQ(GetCurveBindingRegistry()->BindObjectReferenceCurve(Binding("target", true), root, set.pptrCurves[0]),
              int32_t(kClassTransform));
    kinetra::BoundValueArray values;
    // Values match the curves by index: 2.5 goes to "speed", 1 to "on".
    values.floats = {2.5f, 1.0f};
    values.ints = {root->GetInstanceID()};
    struct Step
    {
        const char* what;
        bool objects;
        int heard;
    };
    // The steps build on each other: the second and fourth repeat values already in the fields and
    // so expect 0 calls. The first changes two fields and still expects one call.
    for (const Step& step : {Step{"floats changed", false, 1}, Step{"floats again", false, 0},
                             Step{"reference changed", true, 1}, Step{"reference again", true, 0}})
    {
        g_AppliedAnimationProperties = 0;
        if (step.objects)
            WriteObjectReferenceCurveValues(set, values);
        else
            WriteFloatCurveValues(set, values);
        EXPECT_EQ(g_AppliedAnimationProperties, step.heard) << step.what;
    }
    EXPECT_EQ(Fields().speed, 2.5f);
    EXPECT_TRUE(Fields().on);
    EXPECT_NE(Fields().target, nullptr);
    // One write reports its own change.
    EXPECT_TRUE(SetCurveFloatValue(set.floatCurves[0], 3.0f));
    EXPECT_FALSE(SetCurveFloatValue(set.floatCurves[0], 3.0f));
    // "on" is already true and 0.5 also counts as true, so the field does not change.
    EXPECT_FALSE(SetCurveFloatValue(set.floatCurves[1], 0.5f));
    // The field still holds the transform from the steps above, so clearing it is a change;
    // clearing it again is not.
    EXPECT_TRUE(SetCurveObjectReferenceValue(set.pptrCurves[0], 0));
    EXPECT_FALSE(SetCurveObjectReferenceValue(set.pptrCurves[0], 0));
}
