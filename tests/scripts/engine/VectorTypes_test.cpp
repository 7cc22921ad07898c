// Vector2, Vector3, Vector4 and Quaternion as scripts see them: the native
// layouts the internal calls rely on, the equality tolerance and its NaN
// rules, normalisation, angles, hashing, the index errors, the products
// (against glm and against values worked by hand) and the registered
// members reached through the runtime.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Vector4.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/scripts/engine/ValueTypesSupport.h"

namespace KovexEngine
{
namespace
{
class VectorTypesTest : public EngineScriptsTest
{
};

// The runtime's field offsets (past the boxed header) against the native
// type's; the class's value size against the native size.
struct LayoutCase
{
    ZarvikClass* klass;
    const char* field;
    size_t nativeOffset;
};

TEST_F(VectorTypesTest, FieldsSitWhereTheNativeTypesKeepThem)
{
    const LayoutCase cases[] = {
        {Vector2::zarvik_class, "x", offsetof(Vector2f, x)},
        {Vector2::zarvik_class, "y", offsetof(Vector2f, y)},
        {Vector3::zarvik_class, "x", offsetof(Vector3f, x)},
        {Vector3::zarvik_class, "y", offsetof(Vector3f, y)},
        {Vector3::zarvik_class, "z", offsetof(Vector3f, z)},
        {Vector4::zarvik_class, "x", offsetof(Vector4f, x)},
        {Vector4::zarvik_class, "w", offsetof(Vector4f, w)},
        {Quaternion::zarvik_class, "x", offsetof(Quaternionf, x)},
        {Quaternion::zarvik_class, "z", offsetof(Quaternionf, z)},
        {Quaternion::zarvik_class, "w", offsetof(Quaternionf, w)},
    };
    for (const LayoutCase& c : cases)
    {
        ZarvikField* field = zarvik_class_get_field_from_name(c.klass, c.field);
        ASSERT_NE(field, nullptr) << c.klass->name << "." << c.field;
        // The runtime counts the offset from the start of the boxed object, header included. For a
        // field four bytes into the value, header + 4 - header leaves the 4 that offsetof gives.
        EXPECT_EQ(static_cast<size_t>(zarvik_field_get_offset(field)) - sizeof(ZarvikObject), c.nativeOffset)
            << c.klass->name << "." << c.field;
    }
    // The sizes matter as much as the offsets: a native type with extra padding at its end would
    // pass the field checks and still break copies and arrays of the type.
    EXPECT_EQ(Vector2::zarvik_class->native_size, static_cast<int32_t>(sizeof(Vector2f)));
    EXPECT_EQ(Vector3::zarvik_class->native_size, static_cast<int32_t>(sizeof(Vector3f)));
    EXPECT_EQ(Vector4::zarvik_class->native_size, static_cast<int32_t>(sizeof(Vector4f)));
    EXPECT_EQ(Quaternion::zarvik_class->native_size, static_cast<int32_t>(sizeof(Quaternionf)));
    EXPECT_TRUE(zarvik_class_is_valuetype(Vector3::zarvik_class));
}

TEST_F(VectorTypesTest, EqualityUsesTheSquaredDistanceToleranceAndNaNFailsBothWays)
{
    // 1e-5 squared in single precision is one step below 1e-10f.
    EXPECT_EQ(Bits(1e-5f * 1e-5f), 0x2EDBE6FEu);
    struct Case
    {
        const char* what;
        Vector3 a, b;
        bool equal, unequal;
    };
    // In the spread row each axis adds 3.6e-11, which makes 1.08e-10 and passes the limit, though
    // one axis alone would not. The 1e-5 row sits on the limit itself: with a limit of 1e-10f, one
    // step higher, it would count as equal.
    const Case cases[] = {
        {"identical", {1, 2, 3}, {1, 2, 3}, true, false},
        {"3e-6 apart: squared 9.6e-12", {1, 2, 3}, {1.0f + 3e-6f, 2, 3}, true, false},
        {"1e-5 apart: squared equals the tolerance, strict test", {0, 0, 0}, {1e-5f, 0, 0}, false, true},
        {"spread over three axes", {0, 0, 0}, {6e-6f, 6e-6f, 6e-6f}, false, true},
        {"far apart", {0, 0, 0}, {1, 0, 0}, false, true},
        {"NaN against itself", {kNaN, 0, 0}, {kNaN, 0, 0}, false, false},
        {"NaN against a number", {kNaN, 0, 0}, {0, 0, 0}, false, false},
        {"infinity against itself: inf - inf is NaN", {kInfinity, 0, 0}, {kInfinity, 0, 0}, false, false},
        {"+0 and -0", {0, 0, 0}, {-0.0f, 0, 0}, true, false},
    };
    for (const Case& c : cases)
    {
        // Both operators are called because neither is the negation of the other. In the NaN and
        // infinity rows the squared distance is NaN, comparisons with it are false, and so both
        // answers are false.
        EXPECT_EQ(Vector3_op_Equality(nullptr, c.a, c.b, nullptr), c.equal) << c.what;
        EXPECT_EQ(Vector3_op_Inequality(nullptr, c.a, c.b, nullptr), c.unequal) << c.what;
        const Vector2 a2 = {c.a.x, c.a.y};
        const Vector2 b2 = {c.b.x, c.b.y};
        // Vector2 is checked just where y and z agree. In the spread row two axes would sum to
        // 7.2e-11, which is under the limit, so the row's expected result would not fit Vector2.
        if (c.a.z == c.b.z && c.a.y == c.b.y)
        {
            EXPECT_EQ(Vector2_op_Equality(nullptr, a2, b2, nullptr), c.equal) << "Vector2: " << c.what;
            EXPECT_EQ(Vector2_op_Inequality(nullptr, a2, b2, nullptr), c.unequal) << "Vector2: " << c.what;
        }
        // The w of 7 on both sides adds a difference of 0, so the three-axis result carries over.
        EXPECT_EQ(Vector4_op_Inequality(nullptr, {c.a.x, c.a.y, c.a.z, 7}, {c.b.x, c.b.y, c.b.z, 7}, nullptr),
                  c.unequal)
            << "Vector4: " << c.what;
    }
}

// The boxed comparison differs from the operator in both directions: NaN matches NaN here, while a
// tiny difference that the operator would accept is refused.
TEST_F(VectorTypesTest, EqualsTakesOnlyTheSameBoxedTypeAndTreatsNaNAsEqual)
{
    Vector3 nan = {kNaN, 0, 0};
    EXPECT_TRUE(Vector3_Equals(&nan, Box(nan), nullptr)) << "NaN equals NaN under Equals";
    Vector3 zero = {0, 0, 0};
    EXPECT_TRUE(Vector3_Equals(&zero, Box(Vector3{-0.0f, -0.0f, 0}), nullptr)) << "+0 equals -0";
    EXPECT_FALSE(Vector3_Equals(&zero, Box(Vector3{1e-7f, 0, 0}), nullptr)) << "no tolerance";
    EXPECT_FALSE(Vector3_Equals(&zero, Box(Vector4{0, 0, 0, 0}), nullptr)) << "another value type";
    EXPECT_FALSE(Vector3_Equals(&zero, nullptr, nullptr));
    Vector2 two = {1, 2};
    EXPECT_TRUE(Vector2_Equals(&two, Box(Vector2{1, 2}), nullptr));
    EXPECT_FALSE(Vector2_Equals(&two, Box(Vector3{1, 2, 0}), nullptr));
    Vector4 four = {1, 2, kNaN, 4};
    EXPECT_TRUE(Vector4_Equals(&four, Box(four), nullptr));
    EXPECT_FALSE(Vector4_Equals(&four, Box(Quaternion{1, 2, kNaN, 4}), nullptr)) << "same fields, other type";
    Quaternion q = {1, 2, 3, 4};
    EXPECT_TRUE(Quaternion_Equals(&q, Box(q), nullptr));
    EXPECT_FALSE(Quaternion_Equals(&q, Box(Vector4{1, 2, 3, 4}), nullptr));
}

// The expected hashes are worked out from the bits: x as it is, y shifted left by 2, z shifted
// right by 2 and w shifted right by 1, combined with exclusive or.
TEST_F(VectorTypesTest, HashCodesCombineTheBitPatternsWithShifts)
{
    // Bit patterns: 1.0 0x3F800000, 2.0 0x40000000, 3.0 0x40400000,
    // -2.0 0xC0000000, 4.0 0x40800000.
    Vector2 v2 = {1, 2};
    // 0x3F800000 ^ (0x40000000 << 2 = 0)
    EXPECT_EQ(Vector2_GetHashCode(&v2, nullptr), 0x3F800000);
    // The left shift pushes out the single set bit of 2.0, so y adds nothing here and x and z
    // decide the result.
    Vector3 v3 = {1, 2, 3};
    // 0x3F800000 ^ 0 ^ (0x40400000 >> 2 = 0x10100000)
    EXPECT_EQ(Vector3_GetHashCode(&v3, nullptr), 0x2F900000);
    Vector3 negative = {0, 0, -2};
    // The right shift is arithmetic: 0xC0000000 >> 2 = 0xF0000000.
    EXPECT_EQ(static_cast<uint32_t>(Vector3_GetHashCode(&negative, nullptr)), 0xF0000000u);
    // The first three components repeat the Vector3 case, so w's shifted bits are combined with
    // that result, giving 0x0FD00000. Quaternion must give the same hash for the same four
    // numbers.
    Vector4 v4 = {1, 2, 3, 4};
    // ... ^ (0x40800000 >> 1 = 0x20400000)
    EXPECT_EQ(Vector4_GetHashCode(&v4, nullptr), 0x2F900000 ^ 0x20400000);
    Quaternion q = {1, 2, 3, 4};
    EXPECT_EQ(Quaternion_GetHashCode(&q, nullptr), 0x2F900000 ^ 0x20400000);
    // y = 1.5 (0x3FC00000) << 2 = 0xFF000000: the shift keeps the low bits.
    Vector2 shifted = {0, 1.5f};
    EXPECT_EQ(static_cast<uint32_t>(Vector2_GetHashCode(&shifted, nullptr)), 0xFF000000u);

    // The bits of +0 are 0x00000000 and those of -0 are 0x80000000, so x alone makes the hashes
    // differ, while the squared distance is 0.
    Vector2 zero = {0, 0};
    Vector2 negativeZero = {-0.0f, 0};
    EXPECT_TRUE(Vector2_op_Equality(nullptr, zero, negativeZero, nullptr));
    EXPECT_NE(Vector2_GetHashCode(&zero, nullptr), Vector2_GetHashCode(&negativeZero, nullptr))
        << "+0 and -0 compare equal but hash differently";
}

TEST_F(VectorTypesTest, NormalizeGivesZeroAtOrBelowTheThreshold)
{
    struct Case
    {
        const char* what;
        Vector3 in, out;
    };
    // The limit lies between 1e-6 and 2e-5. For (3, 4, 0) the length is 5, giving 3 / 5 and 4 / 5.
    // The NaN row must yield zero, which fits a test of the form length > limit: with NaN it is
    // false, and the division is skipped.
    const Case cases[] = {
        {"1e-6 long", {1e-6f, 0, 0}, {0, 0, 0}}, {"2e-5 long", {2e-5f, 0, 0}, {1, 0, 0}},
        {"3-4-0", {3, 4, 0}, {0.6f, 0.8f, 0}},   {"zero", {0, 0, 0}, {0, 0, 0}},
        {"NaN length", {kNaN, 1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const Vector3 normalized = Vector3_Normalize(nullptr, c.in, nullptr);
        EXPECT_FLOAT_EQ(normalized.x, c.out.x) << c.what;
        EXPECT_FLOAT_EQ(normalized.y, c.out.y) << c.what;
        EXPECT_FLOAT_EQ(normalized.z, c.out.z) << c.what;
        // A copy, as the property takes its receiver by pointer and a write through it must show
        // up in the last check of the loop.
        Vector3 receiver = c.in;
        const Vector3 property = Vector3_get_normalized(&receiver, nullptr);
        EXPECT_EQ(Bits(property.x), Bits(normalized.x)) << c.what;
        EXPECT_EQ(Bits(receiver.x), Bits(c.in.x)) << "normalized leaves the receiver: " << c.what;
    }
}

TEST_F(VectorTypesTest, AngleIsInDegreesWithTheDotProductClamped)
{
    struct Case
    {
        const char* what;
        Vector3 from, to;
        float degrees;
    };
    // acos gives radians, and the factor turns them into degrees: pi * 57.29578 is about 180.
    const float halfTurn = static_cast<float>(std::acos(-1.0)) * 57.29578f;
    // A zero vector has no direction; it normalises to zero, the dot product is 0 and the angle
    // comes out as 90 degrees, not NaN. In the row with lengths 2 and 5 the normalising cancels
    // them.
    const Case cases[] = {
        {"a zero vector: dot 0", {0, 0, 0}, {1, 0, 0}, static_cast<float>(std::acos(0.0)) * 57.29578f},
        {"opposite", {1, 0, 0}, {-1, 0, 0}, halfTurn},
        {"same direction, other lengths", {2, 0, 0}, {5, 0, 0}, 0.0f},
        {"right angle", {0, 3, 0}, {0, 0, -2}, static_cast<float>(std::acos(0.0)) * 57.29578f},
    };
    for (const Case& c : cases)
    {
        const float angle = Vector3_Angle(nullptr, c.from, c.to, nullptr);
        EXPECT_FALSE(std::isnan(angle)) << c.what;
        EXPECT_NEAR(angle, c.degrees, 2e-5f) << c.what;
    }
    // A vector whose normalised dot product with itself rounds past 1,
    // found with the same single-precision steps: clamped, the angle is 0,
    // not NaN; against its negation past -1, 180.
    bool found = false;
    for (int k = 1; k < 2000 && !found; ++k)
    {
        const Vector3 v = {1.0f, k * 0.1f, k * 0.37f};
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const Vector3 n = {v.x / length, v.y / length, v.z / length};
        // Vectors that don't round past 1 are skipped, since the clamp wouldn't act on them. acos
        // is defined from -1 to 1, and just above 1 it returns NaN.
        if (n.x * n.x + n.y * n.y + n.z * n.z <= 1.0f)
            continue;
        found = true;
        EXPECT_EQ(Vector3_Angle(nullptr, v, v, nullptr), 0.0f) << k;
        EXPECT_EQ(Vector3_Angle(nullptr, v, Vector3_op_UnaryNegation(nullptr, v, nullptr), nullptr),
                  static_cast<float>(std::acos(-1.0)) * 57.29578f)
            << k;
    }
    // Keeps the test from passing without having tried the clamp.
    EXPECT_TRUE(found) << "no vector rounds past 1";
    EXPECT_FLOAT_EQ(Vector3_Angle(nullptr, {0, 0, 0}, {1, 0, 0}, nullptr), 90.0f);
    EXPECT_FLOAT_EQ(Vector3_Angle(nullptr, {1, 0, 0}, {-1, 0, 0}, nullptr), 180.0f);
}

TEST_F(VectorTypesTest, LerpClampsTAndMinMaxTakeTheSecondOnTiesAndNaN)
{
    const Vector3 a = {1, 2, 3};
    const Vector3 b = {5, -2, 11};
    struct Case
    {
        float t;
        Vector3 expected;
    };
    // t is held between 0 and 1, so -0.5 gives a and 2 gives b, with no extrapolation. At 0.25 the
    // result is (2, 1, 5).
    const Case cases[] = {
        {-0.5f, a}, {0.0f, a}, {2.0f, b}, {1.0f, b}, {0.25f, {1 + 4 * 0.25f, 2 - 4 * 0.25f, 3 + 8 * 0.25f}}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Vector3_Lerp(nullptr, a, b, c.t, nullptr) == c.expected) << c.t;
        const Vector2 lerped = Vector2_Lerp(nullptr, {a.x, a.y}, {b.x, b.y}, c.t, nullptr);
        EXPECT_EQ(lerped.x, c.expected.x) << c.t;
        EXPECT_EQ(lerped.y, c.expected.y) << c.t;
    }
    // The results fit a < b ? a : b for each component: NaN < 5 is false and takes 5, 0 < -0 is
    // false and takes -0, 1 < 2 is true and takes 1.
    const Vector3 min = Vector3_Min(nullptr, {kNaN, 0.0f, 1}, {5, -0.0f, 2}, nullptr);
    EXPECT_EQ(min.x, 5.0f) << "a NaN takes the second";
    // The sign bit is read because -0 == 0 is true and would hide which operand was returned.
    EXPECT_TRUE(std::signbit(min.y)) << "a tie takes the second: -0";
    EXPECT_EQ(min.z, 1.0f);
    const Vector3 max = Vector3_Max(nullptr, {1, kNaN, 3}, {2, 7, 3}, nullptr);
    EXPECT_EQ(max.x, 2.0f);
    EXPECT_EQ(max.y, 7.0f);
}

TEST_F(VectorTypesTest, IndexesOutsideTheComponentsRaiseWithTheTypesMessage)
{
    Vector2 v2 = {1, 2};
    Vector3 v3 = {1, 2, 3};
    Vector4 v4 = {1, 2, 3, 4};
    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::string raised;
    };
    const std::string v2Error = "IndexOutOfRangeException: Invalid Vector2 index!";
    const std::string v3Error = "IndexOutOfRangeException: Invalid Vector3 index!";
    const std::string v4Error = "IndexOutOfRangeException: Invalid Vector4 index!";
    // The lambdas work on the vectors above by reference, so a write that got through can show in
    // the checks after the loop. The rows expecting "" are the valid calls, at the last index of
    // their type.
    const Case cases[] = {
        {"Vector2[2]", [&] { Vector2_get_Item(&v2, 2, nullptr); }, v2Error},
        {"Vector2[-1] = ", [&] { Vector2_set_Item(&v2, -1, 9, nullptr); }, v2Error},
        {"Vector3[3]", [&] { Vector3_get_Item(&v3, 3, nullptr); }, v3Error},
        {"Vector3[-1]", [&] { Vector3_get_Item(&v3, -1, nullptr); }, v3Error},
        {"Vector3[3] = ", [&] { Vector3_set_Item(&v3, 3, 9, nullptr); }, v3Error},
        {"Vector4[4]", [&] { Vector4_get_Item(&v4, 4, nullptr); }, v4Error},
        {"Vector4[int min]", [&] { Vector4_set_Item(&v4, INT32_MIN, 9, nullptr); }, v4Error},
        {"Vector4[3]", [&] { EXPECT_EQ(Vector4_get_Item(&v4, 3, nullptr), 4.0f); }, ""},
        {"Vector3[2] = 9", [&] { Vector3_set_Item(&v3, 2, 9, nullptr); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedBy(c.call), c.raised) << c.what;
    EXPECT_TRUE(v3 == (Vector3{1, 2, 9})) << "only the valid write landed";
    EXPECT_EQ(v2.x, 1.0f);
    EXPECT_EQ(v2.y, 2.0f);
    EXPECT_EQ(v4.x, 1.0f);
}

TEST_F(VectorTypesTest, ArithmeticAndConversions)
{
    const Vector3 a = {1, -2, 4};
    const Vector3 b = {0.5f, 3, -1};
    // Works out to (2 - 12, 2 + 1, 3 + 1) = (-10, 3, 4). Swapping the operands would flip the
    // signs.
    EXPECT_TRUE(Vector3_Cross(nullptr, a, b, nullptr) ==
                (Vector3{-2.0f * -1.0f - 4.0f * 3.0f, 4.0f * 0.5f - 1.0f * -1.0f, 1.0f * 3.0f - -2.0f * 0.5f}));
    EXPECT_EQ(Vector3_Dot(nullptr, a, b, nullptr), 0.5f - 6.0f - 4.0f);
    EXPECT_EQ(Vector3_Distance(nullptr, {1, 2, 3}, {4, 6, 3}, nullptr), 5.0f);
    EXPECT_EQ(Vector3_get_magnitude(const_cast<Vector3*>(&a), nullptr), std::sqrt(21.0f));
    EXPECT_TRUE(Vector3_Scale(nullptr, a, b, nullptr) == (Vector3{0.5f, -6, -4}));
    // Scale returns a new vector while ScaleBy writes into its receiver, so it is given a copy and
    // a keeps its value for the checks below.
    Vector3 scaled = a;
    Vector3_ScaleBy(&scaled, b, nullptr);
    EXPECT_TRUE(scaled == (Vector3{0.5f, -6, -4}));
    const Vector3 divided = Vector3_op_Division(nullptr, a, 0.0f, nullptr);
    EXPECT_TRUE(std::isinf(divided.x) && std::isinf(divided.y) && std::isinf(divided.z)) << "no check for 0";
    EXPECT_TRUE(Vector3_op_UnaryNegation(nullptr, a, nullptr) == (Vector3{-1, 2, -4}));
    const Vector3 directions[] = {
        Vector3_get_forward(nullptr, nullptr), Vector3_get_back(nullptr, nullptr), Vector3_get_up(nullptr, nullptr),
        Vector3_get_down(nullptr, nullptr),    Vector3_get_left(nullptr, nullptr), Vector3_get_right(nullptr, nullptr),
    };
    const Vector3 expected[] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(directions[i] == expected[i]) << i;

    const Vector2 dropped = Vector2_op_ImplicitFromVector3(nullptr, {7, 8, 9}, nullptr);
    EXPECT_EQ(dropped.x, 7.0f);
    EXPECT_EQ(dropped.y, 8.0f);
    EXPECT_TRUE(Vector2_op_ImplicitToVector3(nullptr, {7, 8}, nullptr) == (Vector3{7, 8, 0}));
    const Vector2 twice = Vector2_op_MultiplyScalarFirst(nullptr, 2, {3, -4}, nullptr);
    EXPECT_EQ(twice.x, 6.0f);
    EXPECT_EQ(twice.y, -8.0f);
    // Conversions to more components fill the added ones with 0, so a position turned into a
    // Vector4 this way gets w = 0, not 1.
    const Vector4 fromThree = Vector4_op_ImplicitFromVector3(nullptr, {1, 2, 3}, nullptr);
    EXPECT_EQ(fromThree.w, 0.0f);
    const Vector4 fromTwo = Vector4_op_ImplicitFromVector2(nullptr, {1, 2}, nullptr);
    EXPECT_EQ(fromTwo.z, 0.0f);
    EXPECT_EQ(fromTwo.w, 0.0f);
    EXPECT_EQ(Vector4_Distance(nullptr, {1, 1, 1, 1}, {2, 2, 2, 2}, nullptr), 2.0f);
    EXPECT_EQ(Vector4_Dot(nullptr, {1, 2, 3, 4}, {4, 3, 2, 1}, nullptr), 20.0f);
}

TEST_F(VectorTypesTest, QuaternionInequalityComparesTheDotProduct)
{
    const float s = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        Quaternion a, b;
        bool unequal;
    };
    // The dot product is used with its sign: identity against its negation gives -1 and counts as
    // unequal. A value on the limit is still unequal, one just above it is not. The quarter turn's
    // dot product is s, about 0.707. With NaN the comparison is false, so the operator says not
    // unequal.
    const Case cases[] = {
        {"identity and its negation: the same rotation", {0, 0, 0, 1}, {0, 0, 0, -1}, true},
        {"identity and itself", {0, 0, 0, 1}, {0, 0, 0, 1}, false},
        {"dot 0.9999995", {0, 0, 0, 1}, {0, 0, 0, 0.9999995f}, false},
        {"dot exactly the limit", {0, 0, 0, 1}, {0, 0, 0, 0.999999f}, true},
        {"a quarter turn", {0, 0, 0, 1}, {0, 0, s, s}, true},
        {"NaN", {kNaN, 0, 0, 1}, {0, 0, 0, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quaternion_op_Inequality(nullptr, c.a, c.b, nullptr), c.unequal) << c.what;
}

TEST_F(VectorTypesTest, QuaternionProductsMatchHandValuesAndGlm)
{
    const float s = std::sqrt(0.5f);
    // A quarter turn about z after a quarter turn about x: every term is
    // s * s, so every component is s * s.
    const Quaternion product = Quaternion_op_MultiplyRotations(nullptr, {0, 0, s, s}, {s, 0, 0, s}, nullptr);
    // Exact comparison holds because in each component one product is non-zero and the rest are
    // zeros, so both sides round once and in the same way.
    EXPECT_EQ(product.x, s * s);
    EXPECT_EQ(product.y, s * s);
    EXPECT_EQ(product.z, s * s);
    EXPECT_EQ(product.w, s * s);

    // Any quaternion, unnormalised: (0, 0, 1, 1) gives the rows
    // (-1, -2, 0), (2, -1, 0), (0, 0, 1); (0, 0, 0, 2) the identity.
    struct Case
    {
        Quaternion q;
        Vector3 v, expected;
    };
    // For the first row, -1 * 1 - 2 * 2 = -5, 2 * 1 - 1 * 2 = 0, and z stays 3. (1, 0, 0, 0) is a
    // half turn about x, which negates y and z. With the zero quaternion the product terms vanish
    // and the 1s on the diagonal leave the vector alone.
    const Case cases[] = {
        {{0, 0, 1, 1}, {1, 2, 3}, {-5, 0, 3}},
        {{0, 0, 0, 2}, {1, 2, 3}, {1, 2, 3}},
        {{1, 0, 0, 0}, {1, 2, 3}, {1, -2, -3}},
        {{0, 0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Quaternion_op_Multiply(nullptr, c.q, c.v, nullptr) == c.expected)
            << c.q.x << " " << c.q.y << " " << c.q.z << " " << c.q.w;

    std::mt19937 random(97);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Bit for bit the formula scripts rely on, for any quaternion: each
    // product of two components once, with the doubled factor.
    for (int i = 0; i < 1000; ++i)
    {
        // The components reach 3 in size, so the length is generally not 1 and a product that
        // normalised its quaternion first would not match.
        const Quaternion q = {unit(random) * 3, unit(random) * 3, unit(random) * 3, unit(random) * 3};
        const Vector3 v = {unit(random) * 100, unit(random) * 100, unit(random) * 100};
        const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2, xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        // The grouping matters: float addition isn't associative, so regrouping the terms here or
        // in the product could change the last bit.
        const float ex = (1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z;
        const float ey = (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z;
        const float ez = (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z;
        const Vector3 got = Quaternion_op_Multiply(nullptr, q, v, nullptr);
        ASSERT_EQ(Bits(got.x), Bits(ex)) << i;
        ASSERT_EQ(Bits(got.y), Bits(ey)) << i;
        ASSERT_EQ(Bits(got.z), Bits(ez)) << i;
    }
    for (int i = 0; i < 200; ++i)
    {
        glm::quat a(unit(random), unit(random), unit(random), unit(random));
        glm::quat b(unit(random), unit(random), unit(random), unit(random));
        a = glm::normalize(a);
        b = glm::normalize(b);
        const glm::vec3 v(unit(random) * 10, unit(random) * 10, unit(random) * 10);
        const glm::quat ab = a * b;
        // The components are passed by name because glm's constructor takes w first, while
        // Quaternion has it last.
        const Quaternion ours =
            Quaternion_op_MultiplyRotations(nullptr, {a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, nullptr);
        EXPECT_NEAR(ours.x, ab.x, 1e-6f);
        EXPECT_NEAR(ours.y, ab.y, 1e-6f);
        EXPECT_NEAR(ours.z, ab.z, 1e-6f);
        EXPECT_NEAR(ours.w, ab.w, 1e-6f);
        const glm::vec3 rotated = a * v;
        const Vector3 mine = Quaternion_op_Multiply(nullptr, {a.x, a.y, a.z, a.w}, {v.x, v.y, v.z}, nullptr);
        // The components of v reach 10, so rounding errors are larger than in the products above,
        // and so is the tolerance.
        EXPECT_NEAR(mine.x, rotated.x, 1e-5f);
        EXPECT_NEAR(mine.y, rotated.y, 1e-5f);
        EXPECT_NEAR(mine.z, rotated.z, 1e-5f);
    }
}

// The registered members reached by name through the runtime, as a
// script's reflection or the engine would: boxed receivers and arguments.
TEST_F(VectorTypesTest, MembersAreReachableThroughTheRuntime)
{
    const ZarvikMethod* equality = zarvik_class_get_method_from_name(Vector3::zarvik_class, "op_Equality", 2);
    ASSERT_NE(equality, nullptr);
    Vector3 a = {1, 2, 3};
    Vector3 b = {1, 2, 3.5f};
    // Value-type arguments are passed as pointers to the values. op_Equality is static, so the
    // invoke below gets no receiver.
    void* arguments[] = {&a, &b};
    ZarvikException* thrown = nullptr;
    ZarvikObject* result = zarvik_runtime_invoke(equality, nullptr, arguments, &thrown);
    ASSERT_EQ(thrown, nullptr);
    EXPECT_FALSE(*static_cast<bool*>(zarvik_object_unbox(result)));

    const ZarvikMethod* toString = zarvik_class_get_method_from_name(Vector3::zarvik_class, "ToString", 0);
    ASSERT_NE(toString, nullptr);
    // An instance method gets its receiver boxed. At one decimal -2.25 is a tie and goes away from
    // zero, to -2.3.
    result = zarvik_runtime_invoke(toString, Box(Vector3{1, -2.25f, 3}), nullptr, &thrown);
    ASSERT_EQ(thrown, nullptr);
    EXPECT_EQ(Utf8(reinterpret_cast<ZarvikString*>(result)), "(1.0, -2.3, 3.0)");

    const ZarvikMethod* getItem = zarvik_class_get_method_from_name(Vector4::zarvik_class, "get_Item", 1);
    ASSERT_NE(getItem, nullptr);
    int32_t index = 7;
    void* indexArgument[] = {&index};
    // Index 7 is out of range on purpose: the exception must arrive through thrown, not as a C++
    // exception out of the call.
    zarvik_runtime_invoke(getItem, Box(Vector4{1, 2, 3, 4}), indexArgument, &thrown);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->header.klass, zarvik_class_from_name(zarvik_get_corlib(), "System", "IndexOutOfRangeException"));

    // Name and parameter count can't tell the overloads apart, as a product of two rotations also
    // takes two arguments. The return type does, so the walk keeps the op_Multiply that returns a
    // Vector3.
    const ZarvikMethod* rotate = nullptr;
    void* iter = nullptr;
    while (const ZarvikMethod* method = zarvik_class_get_methods(Quaternion::zarvik_class, &iter))
        if (std::string(zarvik_method_get_name(method)) == "op_Multiply" &&
            zarvik_method_get_return_type(method)->klass == Vector3::zarvik_class)
            rotate = method;
    ASSERT_NE(rotate, nullptr) << "op_Multiply(Quaternion, Vector3)";
    Quaternion q = {0, 0, 1, 1};
    Vector3 v = {1, 2, 3};
    void* rotateArguments[] = {&q, &v};
    result = zarvik_runtime_invoke(rotate, nullptr, rotateArguments, &thrown);
    // thrown still held the index exception before this call, so the check relies on the invoke
    // resetting it to null.
    ASSERT_EQ(thrown, nullptr);
    EXPECT_TRUE(*static_cast<Vector3*>(zarvik_object_unbox(result)) == (Vector3{-5, 0, 3}));
}

TEST_F(VectorTypesTest, ToStringFormatsOneDecimalPerComponent)
{
    struct Case
    {
        std::string text, expected;
    };
    Vector2 v2 = {0.05f, -0.04f};
    // 2.25 and -3.75 are exact in binary, so both are true ties at one decimal and round away from
    // zero; rounding to even would give 2.2.
    Vector3 v3 = {1, 2.25f, -3.75f};
    Vector4 v4 = {kNaN, kInfinity, -kInfinity, 1e9f};
    Quaternion q = {0, 0, 0, 1};
    const Case cases[] = {
        // 0.05f is 0.0500000007: up; -0.04 shows no minus sign as 0.0.
        {Utf8(Vector2_ToString(&v2, nullptr)), "(0.1, 0.0)"},
        {Utf8(Vector3_ToString(&v3, nullptr)), "(1.0, 2.3, -3.8)"},
        {Utf8(Vector4_ToString(&v4, nullptr)), "(NaN, Infinity, -Infinity, 1000000000.0)"},
        {Utf8(Quaternion_ToString(&q, nullptr)), "(0.0, 0.0, 0.0, 1.0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}
}
}
