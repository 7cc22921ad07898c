/*
 * Checks the conversion of floats to 16-bit halves and the transformation of axis-aligned boxes.
 * The half tests compare bit patterns, first for chosen edge values and then for the whole 16-bit
 * range apart from NaNs. The box test runs two ways of transforming the same box and expects them
 * to agree.
 */
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Core/Math/HalfConverter.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(HalfConverter, KnownValuesAndTruncation)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // Extra mantissa bits are cut off, not rounded: 65520 stays at the largest finite half,
    // 0x7BFF, and 70000 becomes infinity. The smallest subnormal is 2^-24, so 2^-15 is 512 of
    // them, 0x0200, while 1e-10 falls to zero.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7BFF},
        {70000.0f, 0x7C00},
        {1e-10f, 0x0000},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -15), 0x0200},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
        {1.0009765f, 0x3C00}, // just below 1 + 2^-10: truncated down
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalfConverter::FloatToHalf(c.value), c.half) << c.value;
    EXPECT_TRUE(HalfConverter::IsBuilt());
}

TEST(HalfConverter, EveryHalfValueComesBackExactly)
{
    // The compiler's own half type widens each half exactly; the table must
    // turn that float back into the same bits.
    for (uint32_t bits = 0; bits < 0x10000; ++bits)
    {
        const uint16_t half = uint16_t(bits);
        if ((half & 0x7C00) == 0x7C00 && (half & 0x03FF) != 0)
            continue; // NaN payloads are not kept bit for bit
        _Float16 h;
        // Copies the bits; an assignment would convert the integer's value instead.
        std::memcpy(&h, &half, 2);
        ASSERT_EQ(HalfConverter::FloatToHalf(float(h)), half) << std::hex << bits;
    }
}

TEST(AABB, TransformedBoxes)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    Matrix4x4f m;
    // A quarter turn about z takes (x, y) to (-y, x): the centre (1, 0, 0) goes to (0, 1, 0)
    // before the shift by 10, and the x and y extents swap.
    m.SetTR(Vector3f(10, 0, 0), EulerToQuaternion(Vector3f(0, 0, kPI / 2), kRotationOrderXYZ));
    AABB out;
    TransformAABB(box, m, out);
    EXPECT_TRUE(CompareApproximately(out.m_Center, Vector3f(10, 1, 0), 1e-5f));
    EXPECT_TRUE(CompareApproximately(out.m_Extent, Vector3f(2, 1, 3), 1e-5f));
    AABB corners;
    TransformAABBCorners(box, m, corners);
    EXPECT_TRUE(CompareApproximately(corners.m_Center, out.m_Center, 1e-5f));
    EXPECT_TRUE(CompareApproximately(corners.m_Extent, out.m_Extent, 1e-5f));

    // For a rotation both are the tight box of the turned box.
    m.SetTR(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(0, 0, kPI / 4), kRotationOrderXYZ));
    TransformAABB(box, m, out);
    TransformAABBCorners(box, m, corners);
    // At 45 degrees both half sizes add to x: (1 + 2) * sqrt(0.5).
    EXPECT_NEAR(corners.m_Extent.x, 3 * std::sqrt(0.5f), 1e-5f);
    EXPECT_TRUE(CompareApproximately(out.m_Extent, corners.m_Extent, 1e-5f));
    EXPECT_EQ(out.GetMax() - out.GetMin(), out.m_Extent * 2.0f);
}
