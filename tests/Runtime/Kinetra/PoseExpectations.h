// Expectations on the core's vectors shared by the pose, skeleton, muscle
// and IK tests.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/Kinetra/Values/QuaternionMath.h"

namespace kinetra_test
{
// Compares component by component, so q and -q count as different here. A failed check does not
// stop the test, and the label tells which call it came from.
inline void ExpectNear4(const kinetra::float4& actual, const kinetra::float4& expected, float tolerance,
                        const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}

// Leaves w out, for muscles and directions, where only three components carry meaning.
inline void ExpectNear3(const kinetra::float4& actual, const kinetra::float4& expected, float tolerance,
                        const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The same rotation, either sign of the quaternion.
inline void ExpectRotation(const kinetra::float4& actual, const kinetra::float4& expected, float tolerance,
                           const char* what)
{
    // q and -q are the same rotation, so a negative dot product flips actual first. Scaling by 1
    // or -1 is exact, which lets callers pass tolerance 0.
    const float sign = kinetra::Dot4(actual, expected) < 0 ? -1.0f : 1.0f;
    ExpectNear4(kinetra::Scale4(actual, sign), expected, tolerance, what);
}
}
