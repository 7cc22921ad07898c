// The native bodies behind the quaternion, matrix, curve and gradient
// internal calls, reached the way scripts reach them: through the managed
// methods and their internal-call cells. Expected values are worked from
// the rotation formulas here, not taken from the engine's math.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Layout.h"
#include "scripts/engine/Math/Curves.h"
#include "scripts/engine/Math/Quaternion.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/scripts/engine/ValueTypesSupport.h"

namespace KovexEngine
{
namespace
{
// Adds nothing to EngineScriptsTest; the separate type only gives these tests their own suite name
// in the results.
class MathBindingsTest : public EngineScriptsTest
{
};

// Compares component by component within 1e-6, so q and -q, which are the same rotation, count as
// different: an expected value must have the sign the engine produces. A NaN component fails too.
// The expectations don't stop the test, so what has to name the case.
void ExpectQuaternionNear(const Quaternion& got, const Quaternion& expected, const char* what)
{
    EXPECT_NEAR(got.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(got.z, expected.z, 1e-6f) << what;
    EXPECT_NEAR(got.w, expected.w, 1e-6f) << what;
}

TEST_F(MathBindingsTest, AngleAxisHalvesTheAngleAndNormalisesTheAxis)
{
    // The half angle in radians: 90 / 360 * 2 pi * 0.5 = pi / 4, whose sine and cosine are both
    // about 0.7071.
    const double half = 90.0 / 360.0 * 2.0 * M_PI * 0.5;
    struct Case
    {
        const char* what;
        float angle;
        Vector3 axis;
        Quaternion expected;
    };
    // The first row's axis has length 2 and still gives a unit quaternion, so the length drops
    // out. In the 1e-7 row, w = 1 and not cos(22.5 degrees) = 0.924, which shows that an axis too
    // short to normalise discards the angle as well. The cosine of pi / 2 is not exactly 0 in
    // floating point, which the tolerance absorbs.
    const Case cases[] = {
        {"a quarter turn about a long z axis", 90, {0, 0, 2}, {0, 0, float(std::sin(half)), float(std::cos(half))}},
        {"a zero axis: identity whatever the angle", 90, {0, 0, 0}, {0, 0, 0, 1}},
        {"an axis of 1e-7: identity", 45, {1e-7f, 0, 0}, {0, 0, 0, 1}},
        {"a half turn about x", 180, {3, 0, 0}, {1, 0, 0, float(std::cos(M_PI / 2))}},
        {"no angle", 0, {1, 1, 1}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
        ExpectQuaternionNear(Quaternion_AngleAxis(nullptr, c.angle, c.axis, nullptr), c.expected, c.what);
}

TEST_F(MathBindingsTest, AxisAngleEulerAndInverse)
{
    // Starts at a value the call never returns here, so an output left unwritten would be noticed.
    float angle = -1;
    Vector3 axis = {};
    Quaternion identity = kQuaternionIdentity;
    Quaternion_ToAngleAxis(&identity, &angle, &axis, nullptr);
    EXPECT_EQ(angle, 0.0f);
    // The identity has no axis of its own, since its vector part is zero; callers get a unit
    // vector instead of a division by zero.
    EXPECT_TRUE(axis == (Vector3{1, 0, 0})) << "identity: axis (1, 0, 0)";

    // Unnormalised input: (0, 0, 2, 2) is a quarter turn about z.
    Quaternion quarter = {0, 0, 2, 2};
    // The length is the square root of 8, so w becomes 2 / 2.828 = 0.7071; its arc cosine is 45
    // degrees and the angle is twice that.
    Quaternion_ToAngleAxis(&quarter, &angle, &axis, nullptr);
    EXPECT_NEAR(angle, 90.0f, 1e-4f);
    EXPECT_NEAR(axis.z, 1.0f, 1e-6f);
    // A quaternion whose normalised w rounds to a hair above 1 must still
    // give a finite angle and axis.
    Quaternion tiny = {1e-4f, 0, 0, 1};
    // The arc cosine of a number above 1 is NaN, and so is the square root of a negative 1 - w *
    // w, so either step can spoil the result for a rotation this close to the identity.
    Quaternion_ToAngleAxis(&tiny, &angle, &axis, nullptr);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_FALSE(std::isnan(axis.x));
    Quaternion zero = {0, 0, 0, 0};
    Quaternion_ToAngleAxis(&zero, &angle, &axis, nullptr);
    EXPECT_EQ(angle, 0.0f) << "a zero quaternion reads as the identity";

    // Euler angles in degrees, order z then x then y: 90 about y alone is
    // (0, sin 45, 0, cos 45).
    const float s = std::sqrt(0.5f);
    ExpectQuaternionNear(Quaternion_Euler(nullptr, 0, 90, 0, nullptr), {0, s, 0, s}, "Euler(0, 90, 0)");
    ExpectQuaternionNear(Quaternion_EulerVector(nullptr, {90, 0, 0}, nullptr), {s, 0, 0, s}, "Euler(90, 0, 0)");
    // z first, then x: q = qx * qz.
    const Quaternion zx = Quaternion_op_MultiplyRotations(nullptr, {s, 0, 0, s}, {0, 0, s, s}, nullptr);
    // With s * s = 0.5 the product qx * qz is (0.5, -0.5, 0.5, 0.5). The opposite order would give
    // y = +0.5, so the sign of y is what tells the two rotation orders apart.
    ExpectQuaternionNear(Quaternion_Euler(nullptr, 90, 0, 90, nullptr), zx, "Euler(90, 0, 90)");
    // A round trip through the quaternion. Three different angles make a swapped axis visible, and
    // x stays far from 90 degrees, where y and z could no longer be told apart.
    Quaternion turned = Quaternion_Euler(nullptr, 10, 20, 30, nullptr);
    const Vector3 euler = Quaternion_get_eulerAngles(&turned, nullptr);
    EXPECT_NEAR(euler.x, 10, 1e-3f);
    EXPECT_NEAR(euler.y, 20, 1e-3f);
    EXPECT_NEAR(euler.z, 30, 1e-3f);
    Quaternion scaled = {0, 0, 0, 5};
    const Vector3 none = Quaternion_get_eulerAngles(&scaled, nullptr);
    EXPECT_TRUE(none == (Vector3{0, 0, 0})) << "normalised first";

    // The squared length is 0 + 1 + 4 + 9 = 14, so a full inverse would have w = 3 / 14. The x
    // component is compared as bits because 0 and -0 are equal as floats.
    const Quaternion inverse = Quaternion_Inverse(nullptr, {0, 1, -2, 3}, nullptr);
    EXPECT_EQ(Bits(inverse.x), 0x80000000u) << "the sign bit of 0 flips too";
    EXPECT_EQ(inverse.y, -1.0f);
    EXPECT_EQ(inverse.z, 2.0f);
    EXPECT_EQ(inverse.w, 3.0f) << "the conjugate, not divided by the squared length";
}

TEST_F(MathBindingsTest, SlerpClampsTAndLookRotationFallsBack)
{
    // The sine and cosine of 45 degrees, so {0, 0, s, s} is a quarter turn about z.
    const float s = std::sqrt(0.5f);
    const Quaternion a = kQuaternionIdentity;
    const Quaternion b = {0, 0, s, s};
    ExpectQuaternionNear(Quaternion_Slerp(nullptr, a, b, 2, nullptr), b, "t = 2 gives b");
    ExpectQuaternionNear(Quaternion_Slerp(nullptr, a, b, -1, nullptr), a, "t = -1 gives a");
    const float eighth = static_cast<float>(M_PI / 8);
    // The way from no turn to 90 degrees is half done at 45, and the quaternion stores half of
    // that again: pi / 8, giving about (0, 0, 0.3827, 0.9239).
    ExpectQuaternionNear(Quaternion_Slerp(nullptr, a, b, 0.5f, nullptr), {0, 0, std::sin(eighth), std::cos(eighth)},
                         "halfway: an eighth turn");

    ExpectQuaternionNear(Quaternion_LookRotationForward(nullptr, {0, 0, 1}, nullptr), a, "looking ahead");
    ExpectQuaternionNear(Quaternion_LookRotationForward(nullptr, {1, 0, 0}, nullptr), {0, s, 0, s},
                         "looking along x: a quarter turn about y");
    // Forward along up: the frame cannot be built, so the rotation carries
    // z onto the forward direction: a quarter turn about -x.
    const Quaternion up = Quaternion_LookRotationForward(nullptr, {0, 3, 0}, nullptr);
    // Tests the rotation by its effect, because many rotations carry z onto y and differ only in
    // roll. The result has unit length, so a y this close to 1 leaves almost nothing for x and z.
    const Vector3 forward = Quaternion_op_Multiply(nullptr, up, {0, 0, 1}, nullptr);
    EXPECT_NEAR(forward.y, 1.0f, 1e-5f);

    // Earlier calls may have logged already, so the test counts from here and expects exactly one
    // new entry.
    const size_t before = Entries().size();
    ExpectQuaternionNear(Quaternion_LookRotationForward(nullptr, {0, 0, 0}, nullptr), a, "zero: identity");
    const std::vector<ApiLogEntry> entries = Entries();
    // Must be an ASSERT: back() on an empty vector is undefined, and with a wrong count the last
    // entry might not belong to this call.
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back().message, "Look rotation viewing vector is zero");
    EXPECT_EQ(entries.back().mode, kLogMessage) << "a plain log entry";
}

// Builds a managed array with the keys in the order given. Nothing is sorted or filtered here, so
// out-of-order, NaN and infinite keys reach the code under test.
ZarvikArray* Keys(std::initializer_list<Keyframe> keys)
{
    ZarvikArray* array = zarvik_array_new(Keyframe::zarvik_class, keys.size());
    int64_t index = 0;
    for (const Keyframe& key : keys)
        zarvik::ArrayAt<Keyframe>(array, index++) = key;
    return array;
}

// Allocation alone does not run a constructor, so it is called explicitly, as a script's new
// expression would. A null array is passed on unchanged, which one test uses.
AnimationCurve* NewCurve(ZarvikArray* keys)
{
    auto* curve = reinterpret_cast<AnimationCurve*>(zarvik_object_new(AnimationCurve::zarvik_class));
    AnimationCurve_ctorKeys(curve, keys, nullptr);
    return curve;
}

TEST_F(MathBindingsTest, CurvesDropInvalidKeysSortByTimeAndEvaluate)
{
    // Keys at 2, NaN and 1, flat slopes: a curve through (1, 10) and (2, 20).
    AnimationCurve* curve = NewCurve(Keys({{2, 20, 0, 0}, {kNaN, 5, 0, 0}, {1, 10, 0, 0}}));
    ASSERT_NE(curve->m_NativeCurve, nullptr);
    // The leading :: picks the native curve class from the global namespace; the unqualified name
    // is the managed object that holds it.
    const auto& native = *static_cast<::AnimationCurve*>(curve->m_NativeCurve);
    // A NaN time compares false with every number and so has no place in an order by time; only
    // the two finite keys are left.
    ASSERT_EQ(native.GetKeyCount(), 2);
    EXPECT_EQ(native.GetKey(0).time, 1.0f);
    EXPECT_EQ(native.GetKey(1).time, 2.0f);
    EXPECT_EQ(native.GetPreInfinity(), kInternalClamp);
    EXPECT_EQ(native.GetRotationOrder(), 4);
    // At a key's own time the key's value comes back exactly, so these two use exact equality,
    // while the point between keys allows for rounding.
    EXPECT_EQ(AnimationCurve_Evaluate(curve, 1, nullptr), 10.0f);
    EXPECT_EQ(AnimationCurve_Evaluate(curve, 2, nullptr), 20.0f);
    // Flat tangents: the Hermite midpoint is the mean.
    EXPECT_FLOAT_EQ(AnimationCurve_Evaluate(curve, 1.5f, nullptr), 15.0f);
    EXPECT_EQ(AnimationCurve_Evaluate(curve, -3, nullptr), 10.0f) << "clamped before the first key";
    EXPECT_EQ(AnimationCurve_Evaluate(curve, 9, nullptr), 20.0f) << "clamped after the last key";

    // Two keys share time 1, one with an infinite value. Its time is finite, so this row shows
    // that the value is tested as well; had it been kept there would be four keys.
    AnimationCurve* ordered = NewCurve(Keys({{2, 2, 0, 0}, {0, 0, 0, 0}, {1, kInfinity, 0, 0}, {1, 1, 0, 0}}));
    const auto& three = *static_cast<::AnimationCurve*>(ordered->m_NativeCurve);
    ASSERT_EQ(three.GetKeyCount(), 3) << "the key with an infinite value is dropped";
    EXPECT_EQ(three.GetKey(0).time, 0.0f);
    EXPECT_EQ(three.GetKey(1).time, 1.0f);
    EXPECT_EQ(three.GetKey(2).time, 2.0f);

    // A curve without keys still owns a native object. The default constructor and a null key
    // array both end in that state, and the null array raises nothing.
    auto* empty = reinterpret_cast<AnimationCurve*>(zarvik_object_new(AnimationCurve::zarvik_class));
    AnimationCurve_ctor(empty, nullptr);
    ASSERT_NE(empty->m_NativeCurve, nullptr);
    EXPECT_EQ(static_cast<::AnimationCurve*>(empty->m_NativeCurve)->GetKeyCount(), 0);
    AnimationCurve* nullKeys = NewCurve(nullptr);
    EXPECT_EQ(static_cast<::AnimationCurve*>(nullKeys->m_NativeCurve)->GetKeyCount(), 0);

    // The collector runs the finaliser of either class; its clean-up frees
    // the native curve and clears the field, so the collector's own run of
    // it later frees nothing.
    ASSERT_NE(AnimationCurve::zarvik_class->finalizer, nullptr);
    ASSERT_NE(Gradient::zarvik_class->finalizer, nullptr);
    EXPECT_EQ(AnimationCurve::zarvik_class->finalizer->code, reinterpret_cast<void*>(&AnimationCurve_Finalize));
    AnimationCurve_Finalize(curve, nullptr);
    EXPECT_EQ(curve->m_NativeCurve, nullptr);
    // The remaining curves are released by hand so that their native blocks don't outlive the
    // test. The first one is left out because the finaliser has just freed it.
    for (AnimationCurve* c : {ordered, empty, nullKeys})
        AnimationCurve_Cleanup(c, nullptr);

    // No constructor has run, so the native pointer is still null. Evaluating must then raise a
    // managed exception instead of reading through the null pointer.
    auto* bare = reinterpret_cast<AnimationCurve*>(zarvik_object_new(AnimationCurve::zarvik_class));
    EXPECT_EQ(RaisedBy([&] { AnimationCurve_Evaluate(bare, 0, nullptr); }), "NullReferenceException: GetRef");
    AnimationCurve_Cleanup(bare, nullptr); // nothing to free
}

TEST_F(MathBindingsTest, GradientsStartWhiteAndOpaque)
{
    auto* gradient = reinterpret_cast<Gradient*>(zarvik_object_new(Gradient::zarvik_class));
    Gradient_ctor(gradient, nullptr);
    ASSERT_NE(gradient->m_NativeGradient, nullptr);
    const auto& native = *static_cast<::Gradient*>(gradient->m_NativeGradient);
    EXPECT_EQ(native.m_NumColorKeys, 2);
    EXPECT_EQ(native.m_NumAlphaKeys, 2);
    // All four bytes are 255, alpha included, so the first key is white and opaque whichever order
    // the channels are packed in.
    EXPECT_EQ(native.m_Keys[0].GetUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(native.m_ColorTime[1], 65535);
    Gradient_Finalize(gradient, nullptr);
    auto* bare = reinterpret_cast<Gradient*>(zarvik_object_new(Gradient::zarvik_class));
    // Clean-up on a gradient that never got a native object has to accept the null pointer and
    // leave it null.
    Gradient_Cleanup(bare, nullptr);
    EXPECT_EQ(bare->m_NativeGradient, nullptr);
}

// An object of a test class whose first field holds a native block, as the
// managed RectOffset keeps its record.
struct NativeBlockHolder : ZarvikObject
{
    // Must stay the first field: the native bodies receive only the object and find their block at
    // this position. That is what lets one holder class serve the curve, gradient and offset calls
    // alike.
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

NativeBlockHolder* NewHolder()
{
    // The function-local static registers the image and class once, on the first call, which comes
    // from inside a test when the runtime is up. Later holders share the class. The tests count on
    // a new holder's m_Ptr being null.
    static ZarvikClass* klass = []
    {
        ZarvikImage* image = zarvik::register_image("ValueBindingsTest.dll");
        return zarvik::ClassDef<NativeBlockHolder>(image, "", "NativeBlockHolder")
            .field("m_Ptr", &NativeBlockHolder::m_Ptr)
            .done();
    }();
    return reinterpret_cast<NativeBlockHolder*>(zarvik_object_new(klass));
}

// Looks up an internal call by name and casts it to Fn. The cast is unchecked, so Fn must match
// the body's real signature. An unknown name records a failure but still returns null, and calling
// that result would crash.
template <class Fn>
Fn Body(const char* name)
{
    void* body = zarvik_resolve_icall(name);
    EXPECT_NE(body, nullptr) << name;
    return reinterpret_cast<Fn>(body);
}

TEST_F(MathBindingsTest, RectOffsetsKeepFourIntsAndSumThem)
{
    using Get = int32_t (*)(ZarvikObject*);
    using Set = void (*)(ZarvikObject*, int32_t);
    using Life = void (*)(ZarvikObject*);
    NativeBlockHolder* holder = NewHolder();
    // Internal-call bodies take just their own arguments, without the trailing method pointer that
    // the managed methods above receive as nullptr.
    Body<Life>("KovexEngine.RectOffset::Init")(holder);
    ASSERT_NE(holder->m_Ptr, nullptr);
    struct Side
    {
        const char* get;
        const char* set;
        int32_t value;
    };
    // The four values are chosen so that each pair has a different sum (8, 10, 14, 12, 16, 18); a
    // total built from the wrong two sides can't pass by chance.
    const Side sides[] = {
        {"KovexEngine.RectOffset::get_left", "KovexEngine.RectOffset::set_left", 3},
        {"KovexEngine.RectOffset::get_right", "KovexEngine.RectOffset::set_right", 5},
        {"KovexEngine.RectOffset::get_top", "KovexEngine.RectOffset::set_top", 7},
        {"KovexEngine.RectOffset::get_bottom", "KovexEngine.RectOffset::set_bottom", 11},
    };
    for (const Side& side : sides)
        EXPECT_EQ(Body<Get>(side.get)(holder), 0) << "a new offset is all zeros: " << side.get;
    // All four setters run before the next loop reads anything back, so a setter that wrote into a
    // neighbour's slot would show up there.
    for (const Side& side : sides)
        Body<Set>(side.set)(holder, side.value);
    for (const Side& side : sides)
        EXPECT_EQ(Body<Get>(side.get)(holder), side.value) << side.get;
    EXPECT_EQ(Body<Get>("KovexEngine.RectOffset::get_horizontal")(holder), 3 + 5);
    EXPECT_EQ(Body<Get>("KovexEngine.RectOffset::get_vertical")(holder), 7 + 11) << "top + bottom, not left + right";
    // The right side is still 5, so the sum is 2147483647 + 5 = 2147483652, which less 2^32 is
    // -2147483644, or INT32_MIN + 4.
    Body<Set>("KovexEngine.RectOffset::set_left")(holder, INT32_MAX);
    EXPECT_EQ(Body<Get>("KovexEngine.RectOffset::get_horizontal")(holder), INT32_MIN + 4) << "wraps";
    Body<Life>("KovexEngine.RectOffset::Cleanup")(holder);
    EXPECT_EQ(holder->m_Ptr, nullptr);

    // Init was never called on this holder: reading and writing raise an exception, while Cleanup
    // accepts the null block.
    NativeBlockHolder* empty = NewHolder();
    EXPECT_EQ(RaisedBy([&] { Body<Get>("KovexEngine.RectOffset::get_top")(empty); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { Body<Set>("KovexEngine.RectOffset::set_top")(empty, 1); }),
              "NullReferenceException: GetRef");
    Body<Life>("KovexEngine.RectOffset::Cleanup")(empty);
}

// A block freed by an explicit Cleanup is not freed again by a second one,
// as the finaliser is after it (on the collector's thread, as late as the
// program's exit); the sanitizer reports a second free.
TEST_F(MathBindingsTest, CleanupTwiceFreesTheNativeBlockOnce)
{
    using Life = void (*)(ZarvikObject*);
    for (const char* type : {"AnimationCurve", "Gradient", "RectOffset"})
    {
        const std::string prefix = std::string("KovexEngine.") + type;
        NativeBlockHolder* holder = NewHolder();
        // The curve's Init takes a key array, so its registered name carries a parameter list and
        // its body has another signature; the other two need only the object.
        if (prefix == "KovexEngine.AnimationCurve")
            Body<void (*)(ZarvikObject*, ZarvikArray*)>("KovexEngine.AnimationCurve::Init(KovexEngine.Keyframe[])")(
                holder, Keys({{0, 0, 0, 0}, {1, 1, 0, 0}}));
        else
            Body<Life>((prefix + "::Init").c_str())(holder);
        ASSERT_NE(holder->m_Ptr, nullptr) << type;
        const Life cleanup = Body<Life>((prefix + "::Cleanup").c_str());
        // The first call frees the block and clears the field; the second finds null and has
        // nothing to free. Without the clearing, it would free the same address again.
        cleanup(holder);
        EXPECT_EQ(holder->m_Ptr, nullptr) << type;
        cleanup(holder);
        EXPECT_EQ(holder->m_Ptr, nullptr) << type;
    }
}

TEST_F(MathBindingsTest, EveryValueTypeCallHasItsBody)
{
    size_t count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    size_t checked = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = table[i].name;
        bool mine = false;
        // rfind with position 0 can only match at the start, so this is a prefix test. The closing
        // :: keeps out classes whose names merely begin the same way.
        for (const char* prefix :
             {"KovexEngine.Quaternion::", "KovexEngine.Matrix4x4::", "KovexEngine.AnimationCurve::",
              "KovexEngine.Gradient::", "KovexEngine.RectOffset::"})
            mine = mine || name.rfind(prefix, 0) == 0;
        if (!mine)
            continue;
        ++checked;
        EXPECT_NE(table[i].function, nullptr) << name;
        // The table and the resolver must agree; a second registration under the same name would
        // make them differ.
        EXPECT_EQ(zarvik_resolve_icall(name.c_str()), table[i].function) << name;
    }
    // The terms follow the prefix list: 7 quaternion, 2 matrix, 3 curve, 2 gradient and 12 offset
    // entries, 26 in all. The total also catches a loop that matched nothing and so tested
    // nothing; adding or removing a binding means changing it.
    EXPECT_EQ(checked, 7u + 2u + 3u + 2u + 12u);
    // The managed wrappers' full keys reach the same bodies.
    EXPECT_NE(zarvik_resolve_icall("KovexEngine.Quaternion::INTERNAL_CALL_Slerp(KovexEngine.Quaternion&,KovexEngine."
                                   "Quaternion&,System.Single,KovexEngine.Quaternion&)"),
              nullptr);
}
}
}
