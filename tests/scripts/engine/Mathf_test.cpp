// Mathf as scripts see it: Epsilon from its static constructor, rounding
// half to even, the relative-and-absolute Approximately, the clamps with
// their argument order, SmoothDamp and its NaN case, the array forms and
// the integer conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Layout.h"
#include "scripts/engine/Math/Mathf.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/scripts/engine/ValueTypesSupport.h"

namespace KovexEngine
{
namespace
{
// An empty subclass of the shared fixture, there to group the Mathf tests under one suite name.
class MathfTest : public EngineScriptsTest
{
};

// Builds a managed System.Single array. An empty list gives an array of length 0, not null, and
// the minimum and maximum treat those two differently.
ZarvikArray* Floats(std::initializer_list<float> values)
{
    ZarvikArray* array =
        zarvik_array_new(zarvik_class_from_name(zarvik_get_corlib(), "System", "Single"), values.size());
    int64_t index = 0;
    for (float value : values)
        zarvik::ArrayAt<float>(array, index++) = value;
    return array;
}

TEST_F(MathfTest, EpsilonIsTheSmallestNormalFloat)
{
    // Exponent field 1 with an empty mantissa is 2^-126, about 1.175e-38. The denormal checked
    // below has only the lowest mantissa bit set: 2^-149, about 1.4e-45.
    EXPECT_EQ(Bits(Mathf_get_Epsilon()), 0x00800000u);
    EXPECT_EQ(Mathf_get_Epsilon(), std::numeric_limits<float>::min());
    EXPECT_EQ(Bits(kFloatMinDenormal), 0x00000001u);
    EXPECT_EQ(kFloatMinDenormal, std::numeric_limits<float>::denorm_min());
    // The static field the runtime reads is the same value.
    ZarvikField* field = zarvik_class_get_field_from_name(Mathf::zarvik_class, "Epsilon");
    ASSERT_NE(field, nullptr);
    // Zero is not the expected value, so a read that filled in nothing would fail.
    float read = 0;
    zarvik_field_static_get_value(field, &read);
    EXPECT_EQ(Bits(read), 0x00800000u);
}

TEST_F(MathfTest, RoundGoesHalfToEven)
{
    struct Case
    {
        float in;
        float out;
    };
    // The pairs just beside a half show that only exact ties go to the even neighbour. 8388609 is
    // 2^23 + 1, where floats are one apart: adding 0.5 and flooring would give 8388610, so
    // rounding must leave such values alone.
    const Case cases[] = {
        {2.5f, 2},    {3.5f, 4},    {-2.5f, -2},    {-3.5f, -4},    {0.5f, 0}, {1.5f, 2},    {-0.5f, -0.0f},
        {2.4999f, 2}, {2.5001f, 3}, {-2.4999f, -2}, {-2.5001f, -3}, {0, 0},    {1e9f, 1e9f}, {8388609.0f, 8388609.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf_Round(nullptr, c.in, nullptr), c.out) << c.in;
        // Every expected value lies inside the int32 range, so this cast is well defined and
        // exact.
        EXPECT_EQ(Mathf_RoundToInt(nullptr, c.in, nullptr), static_cast<int32_t>(c.out)) << c.in;
    }
    EXPECT_TRUE(std::isnan(Mathf_Round(nullptr, kNaN, nullptr)));
    // Integer conversions saturate, NaN gives 0 (as the device converts).
    struct IntCase
    {
        float in;
        int32_t ceil, floor, round;
    };
    // 3e9 is above 2147483647 and -3e9 below -2147483648, where a plain C++ cast is undefined. The
    // ±1.2 rows tell the three functions apart: ceiling goes up, floor goes down and rounding goes
    // to the nearest.
    const IntCase ints[] = {
        {1.2f, 2, 1, 1},
        {-1.2f, -1, -2, -1},
        {3e9f, INT32_MAX, INT32_MAX, INT32_MAX},
        {-3e9f, INT32_MIN, INT32_MIN, INT32_MIN},
        {kNaN, 0, 0, 0},
        {kInfinity, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const IntCase& c : ints)
    {
        EXPECT_EQ(Mathf_CeilToInt(nullptr, c.in, nullptr), c.ceil) << c.in;
        EXPECT_EQ(Mathf_FloorToInt(nullptr, c.in, nullptr), c.floor) << c.in;
        EXPECT_EQ(Mathf_RoundToInt(nullptr, c.in, nullptr), c.round) << c.in;
    }
}

TEST_F(MathfTest, ApproximatelyIsRelativeWithAnAbsoluteFloor)
{
    struct Case
    {
        float a, b;
        bool near;
    };
    // The rows bracket a relative tolerance of about 1e-6: near 1 a gap of 9e-7 passes and 1.2e-6
    // does not, near 1e6 a gap of 0.5 passes and 2 does not. Near zero the absolute floor takes
    // over. Infinity minus infinity is NaN, and a comparison with NaN is false, so equal
    // infinities are not near.
    const Case cases[] = {
        {1, 1.0000009f, true},
        {1, 1.0000012f, false},
        {0, 1e-38f, true},
        {0, 1e-37f, false},
        {0, 0, true},
        {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2, false},
        {kNaN, kNaN, false},
        {-1, -1.0000009f, true},
        {kInfinity, kInfinity, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf_Approximately(nullptr, c.a, c.b, nullptr), c.near) << c.a << " " << c.b;
        // Swapping the arguments must not change the answer, since the tolerance doesn't depend on
        // which value comes first.
        EXPECT_EQ(Mathf_Approximately(nullptr, c.b, c.a, nullptr), c.near) << c.b << " " << c.a;
    }
    // The absolute floor is Epsilon x 8.
    EXPECT_TRUE(Mathf_Approximately(nullptr, 0, 9.4e-38f, nullptr));
    // 8 x 1.17549e-38 is 9.404e-38, which lies between the two values tried.
    EXPECT_FALSE(Mathf_Approximately(nullptr, 0, 9.41e-38f, nullptr));
}

TEST_F(MathfTest, ClampsSignsAndInterpolation)
{
    struct Case
    {
        const char* what;
        // NaN never equals anything, so the row for Max(1, NaN) stores 1 for "is NaN" in place of
        // the result itself.
        float got, expected;
    };
    // With the limits reversed, 5 < 10 returns 10 before the maximum is looked at, while 20 passes
    // the first test and is then cut to 0. Sign tests for >= 0, which NaN fails, hence -1.
    // InverseLerp takes from, to, value: (3 - 2) / (6 - 2) = 0.25, and equal ends give 0 instead
    // of dividing by zero. Repeat(-1, 3) is -1 - floor(-1 / 3) * 3 = 2. Lerp limits t to 1, so 1.5
    // gives the end value.
    const Case cases[] = {
        {"Clamp(5, 10, 0): min tested first", Mathf_Clamp(nullptr, 5, 10, 0, nullptr), 10},
        {"Clamp(-5, 10, 0)", Mathf_Clamp(nullptr, -5, 10, 0, nullptr), 10},
        {"Clamp(20, 10, 0)", Mathf_Clamp(nullptr, 20, 10, 0, nullptr), 0},
        {"Clamp inside", Mathf_Clamp(nullptr, 3, 0, 10, nullptr), 3},
        {"Clamp01(-1)", Mathf_Clamp01(nullptr, -1, nullptr), 0},
        {"Clamp01(2)", Mathf_Clamp01(nullptr, 2, nullptr), 1},
        {"Clamp01(NaN): Min(NaN, 1) is 1", Mathf_Clamp01(nullptr, kNaN, nullptr), 1},
        {"Sign(0)", Mathf_Sign(nullptr, 0, nullptr), 1},
        {"Sign(-0)", Mathf_Sign(nullptr, -0.0f, nullptr), 1},
        {"Sign(-3)", Mathf_Sign(nullptr, -3, nullptr), -1},
        {"Sign(NaN)", Mathf_Sign(nullptr, kNaN, nullptr), -1},
        {"InverseLerp(3, 3, 7)", Mathf_InverseLerp(nullptr, 3, 3, 7, nullptr), 0},
        {"InverseLerp(2, 6, 3)", Mathf_InverseLerp(nullptr, 2, 6, 3, nullptr), 0.25f},
        {"InverseLerp(2, 6, 9)", Mathf_InverseLerp(nullptr, 2, 6, 9, nullptr), 1},
        {"Repeat(-1, 3)", Mathf_Repeat(nullptr, -1, 3, nullptr), 2},
        {"Repeat(7.5, 3)", Mathf_Repeat(nullptr, 7.5f, 3, nullptr), 1.5f},
        {"Lerp(2, 4, 1.5)", Mathf_Lerp(nullptr, 2, 4, 1.5f, nullptr), 4},
        {"Lerp(2, 4, 0.5)", Mathf_Lerp(nullptr, 2, 4, 0.5f, nullptr), 3},
        {"Min(NaN, 1) takes the second", Mathf_Min(nullptr, kNaN, 1, nullptr), 1},
        {"Max(1, NaN) takes the second: NaN", std::isnan(Mathf_Max(nullptr, 1, kNaN, nullptr)) ? 1.0f : 0.0f, 1},
        {"Log(8, 2)", Mathf_LogBase(nullptr, 8, 2, nullptr), 3},
        {"Log(1)", Mathf_Log(nullptr, 1, nullptr), 0},
        {"Log(0)", Mathf_Log(nullptr, 0, nullptr), -kInfinity},
        {"Pow(2, 10)", Mathf_Pow(nullptr, 2, 10, nullptr), 1024},
        {"Ceil(-1.5)", Mathf_Ceil(nullptr, -1.5f, nullptr), -1},
        {"Floor(-1.5)", Mathf_Floor(nullptr, -1.5f, nullptr), -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    // log(1) / log(0.5) is -0 in double precision: returned as +0.
    EXPECT_FALSE(std::signbit(Mathf_LogBase(nullptr, 1, 0.5f, nullptr)));
    // The integer form tests the limits in the same order as the float one: 5 is below 10, so the
    // maximum of 0 is never reached.
    EXPECT_EQ(Mathf_ClampInt(nullptr, 5, 10, 0, nullptr), 10);
    EXPECT_EQ(Mathf_MinInt(nullptr, -3, 2, nullptr), -3);
    EXPECT_EQ(Mathf_MaxInt(nullptr, -3, 2, nullptr), 2);
}

TEST_F(MathfTest, ArrayMinAndMax)
{
    // An empty array has no smallest or largest element; the answer is 0 and no exception.
    EXPECT_EQ(Mathf_MinArray(nullptr, Floats({}), nullptr), 0.0f);
    EXPECT_EQ(Mathf_MaxArray(nullptr, Floats({}), nullptr), 0.0f);
    EXPECT_EQ(Mathf_MinArray(nullptr, Floats({3, -1, 7, -1.5f}), nullptr), -1.5f);
    EXPECT_EQ(Mathf_MaxArray(nullptr, Floats({3, -1, 7, -1.5f}), nullptr), 7.0f);
    // Only strictly smaller replaces: a NaN first stays, a NaN later is skipped.
    EXPECT_TRUE(std::isnan(Mathf_MinArray(nullptr, Floats({kNaN, 1, 2}), nullptr)));
    // NaN < 1 is false, so 1 stays the best so far, and then 0.5 < 1 replaces it.
    EXPECT_EQ(Mathf_MinArray(nullptr, Floats({1, kNaN, 0.5f}), nullptr), 0.5f);
    // A null array has no length to read, so unlike an empty one it raises.
    EXPECT_EQ(RaisedBy([] { Mathf_MinArray(nullptr, nullptr, nullptr); }), "NullReferenceException: ");
    EXPECT_EQ(RaisedBy([] { Mathf_MaxArray(nullptr, nullptr, nullptr); }), "NullReferenceException: ");
}

// The steps written out here in the same order and precision.
float SmoothDampByHand(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt)
{
    // Keeps the division below finite: a smoothTime of 0 becomes 0.0001 and omega 20000.
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float factor = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the distance the spring sees. An infinite maxSpeed makes both bounds infinite and
    // leaves change as it is.
    change = std::fmin(std::fmax(change, -maxChange), maxChange);
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * factor;
    float output = (current - change) + (change + temp) * factor;
    // True when the output has passed the target from below, or has reached or passed it from
    // above. With current equal to target both sides are false for an output at the target, so
    // that case lands here too.
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        velocity = 0;
    }
    return output;
}

TEST_F(MathfTest, SmoothDampMovesTowardsTheTargetAndStopsOnOvershoot)
{
    float velocity = 3.0f;
    EXPECT_EQ(Mathf_SmoothDamp(nullptr, 5, 5, &velocity, 1, kInfinity, 0, nullptr), 5.0f);
    EXPECT_TRUE(std::isnan(velocity)) << "at the target with deltaTime 0: (5 - 5) / 0";

    // With dt = 0 the factor is 1 and temp is 0, so output is (0 + 10) - 10 = 0 and the velocity
    // keeps its 2. The target isn't reached, so the division by deltaTime is not taken.
    velocity = 2.0f;
    EXPECT_EQ(Mathf_SmoothDamp(nullptr, 0, 10, &velocity, 1, kInfinity, 0, nullptr), 0.0f);
    EXPECT_EQ(velocity, 2.0f) << "deltaTime 0 elsewhere leaves the velocity";

    struct Case
    {
        float current, target, velocity, smoothTime, maxSpeed, dt;
    };
    // The rows cover a plain approach, a downward one, a speed limit of 5, a smoothTime of 0, an
    // overshoot and a limited downward move. In the fifth, x = 10 and the raw output is 1 + 14 /
    // 294 = 1.048, past the target of 1, so it is pulled back to it.
    const Case cases[] = {
        {0, 10, 0, 0.3f, kInfinity, 0.02f}, {10, 0, -1, 0.5f, kInfinity, 0.1f}, {0, 100, 0, 1, 5, 0.1f},
        {0, 1, 0, 0, kInfinity, 0.02f},     {0, 1, 50, 0.1f, kInfinity, 0.5f},  {3, -3, 0, 0.2f, 1, 0.016f},
    };
    for (const Case& c : cases)
    {
        // Both functions update the velocity in place, so each needs its own copy of the starting
        // value.
        float ours = c.velocity;
        float reference = c.velocity;
        const float output =
            Mathf_SmoothDamp(nullptr, c.current, c.target, &ours, c.smoothTime, c.maxSpeed, c.dt, nullptr);
        const float expected = SmoothDampByHand(c.current, c.target, reference, c.smoothTime, c.maxSpeed, c.dt);
        EXPECT_NEAR(output, expected, 1e-4f) << c.current << " -> " << c.target;
        EXPECT_NEAR(ours, reference, 1e-3f) << c.current << " -> " << c.target;
        // Some rows move downwards, so the allowed range is taken from the smaller and larger end.
        const float low = std::fmin(c.current, c.target);
        const float high = std::fmax(c.current, c.target);
        EXPECT_GE(output, low);
        EXPECT_LE(output, high) << "never past the target";
    }
    // Limited to maxSpeed x smoothTime of change: from 0 towards 100 at
    // speed 5, smoothTime 1, the spring sees a target 5 away.
    float v = 0;
    // The change of -100 is cut to -5, after which the steps equal those of the second call; both
    // give about 0.086.
    const float limited = Mathf_SmoothDamp(nullptr, 0, 100, &v, 1, 5, 0.1f, nullptr);
    float unlimitedVelocity = 0;
    const float towardFive = Mathf_SmoothDamp(nullptr, 0, 5, &unlimitedVelocity, 1, kInfinity, 0.1f, nullptr);
    EXPECT_FLOAT_EQ(limited, towardFive);
    EXPECT_EQ(RaisedBy([] { Mathf_SmoothDamp(nullptr, 0, 1, nullptr, 1, 1, 1, nullptr); }), "NullReferenceException: ");
}
}
}
