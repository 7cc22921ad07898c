#include "MathTestSupport.h"

#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/QuaternionConversions.h"

#include <gtest/gtest.h>

namespace
{
// The axes of each order, first applied first.
const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// The rotation of Euler angles in an order: the last-applied axis leftmost.
Matrix3x3f EulerMatrix(const Vector3f& angles, int order)
{
    Matrix3x3f m = AxisRotation(kAxes[order][0], angles[kAxes[order][0]]);
    m = Multiply(AxisRotation(kAxes[order][1], angles[kAxes[order][1]]), m);
    return Multiply(AxisRotation(kAxes[order][2], angles[kAxes[order][2]]), m);
}

Matrix3x3f MatrixOf(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m;
}

bool SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    return std::fabs(std::fabs(Dot(a, b)) - 1.0f) < epsilon;
}
} // namespace

TEST(EulerAngles, AllOrdersAgreeWithProductsOfAxisRotations)
{
    std::mt19937 random(3);
    for (int order = 0; order < 6; ++order)
    {
        for (int i = 0; i < 200; ++i)
        {
            const Vector3f angles(RandomFloat(random, -7, 7), RandomFloat(random, -7, 7), RandomFloat(random, -7, 7));
            const Matrix3x3f expected = EulerMatrix(angles, order);
            const Quaternionf q = EulerToQuaternion(angles, RotationOrder(order));
            ASSERT_LT(MaxDifference(MatrixOf(q), expected), 2e-5f) << "order " << order;

            // Back to angles: the same rotation, angles wrapped into [0, 2 pi).
            const Vector3f back = QuaternionToEuler(q, RotationOrder(order));
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_GE(back[axis], -0.0001f);
                EXPECT_LE(back[axis], 6.2830853f);
            }
            ASSERT_LT(MaxDifference(EulerMatrix(back, order), expected), 2e-4f) << "order " << order;

            // And the matrix back to the quaternion.
            EXPECT_TRUE(SameRotation(MatrixToQuaternion(expected), q, 1e-5f));
        }
    }
}

TEST(EulerAngles, GimbalLockPutsTheRotationOnTheLastAxis)
{
    std::mt19937 random(4);
    for (int order = 0; order < 6; ++order)
    {
        const int first = kAxes[order][0], middle = kAxes[order][1];
        for (float middleAngle : {kPI / 2, -kPI / 2})
        {
            Vector3f angles(RandomFloat(random, 0, 6), RandomFloat(random, 0, 6), RandomFloat(random, 0, 6));
            angles[middle] = middleAngle;
            const Quaternionf q = EulerToQuaternion(angles, RotationOrder(order));
            const Vector3f back = QuaternionToEuler(q, RotationOrder(order));
            EXPECT_EQ(back[first], 0.0f) << "order " << order;
            EXPECT_LT(MaxDifference(EulerMatrix(back, order), EulerMatrix(angles, order)), 2e-3f) << "order " << order;
        }
    }
}

TEST(EulerAngles, NegativeAnglesAreReportedPositive)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0, -kPI / 2, 0), kRotationOrderXYZ);
    const Vector3f e = QuaternionToEuler(q, kRotationOrderXYZ);
    // 3 pi / 2, as near as asin gets at the float's rounding of the entry.
    EXPECT_NEAR(e.y, 4.712389f, 1e-3f);
    EXPECT_NEAR(e.x, 0.0f, 1e-6f);
    EXPECT_NEAR(e.z, 0.0f, 1e-6f);
}

TEST(QuaternionConversions, MatrixToQuaternionInEveryBranch)
{
    // Half turns about each axis take the non-trace branches; the identity the
    // trace branch.
    const Quaternionf cases[] = {Quaternionf(0, 0, 0, 1),
                                 Quaternionf(1, 0, 0, 0),
                                 Quaternionf(0, 1, 0, 0),
                                 Quaternionf(0, 0, 1, 0),
                                 Normalize(Quaternionf(0.7f, 0.7f, 0.1f, 0.05f)),
                                 Normalize(Quaternionf(-0.2f, 0.1f, 0.9f, 0.1f))};
    for (const Quaternionf& q : cases)
    {
        const Quaternionf back = MatrixToQuaternion(MatrixOf(q));
        EXPECT_TRUE(SameRotation(back, q, 1e-6f));
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
        Matrix4x4f m4;
        QuaternionToMatrix(q, m4);
        EXPECT_TRUE(SameRotation(MatrixToQuaternion(m4), q, 1e-6f));
        EXPECT_EQ(m4.GetPosition(), Vector3f(0, 0, 0));
        EXPECT_EQ(m4.Get(3, 3), 1.0f);
    }
}

TEST(QuaternionSlerp, ShortWayLinearNearPathAndAngles)
{
    const Quaternionf q = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f));
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        EXPECT_TRUE(CompareApproximately(QuaternionSlerp(q, -q, t), q, 1e-6f)) << t;

    // A quarter turn about y, halfway: the eighth turn.
    const Quaternionf a = EulerToQuaternion(Vector3f(0, 0, 0), kRotationOrderXYZ);
    const Quaternionf b = EulerToQuaternion(Vector3f(0, kPI / 2, 0), kRotationOrderXYZ);
    const Quaternionf expected = EulerToQuaternion(Vector3f(0, kPI / 4, 0), kRotationOrderXYZ);
    EXPECT_TRUE(CompareApproximately(QuaternionSlerp(a, b, 0.5f), expected, 1e-6f));

    // At a dot of exactly 0.95 the result is the normalised linear blend.
    const Quaternionf c(0, 0, 0, 1);
    const Quaternionf d(0, std::sqrt(1.0f - 0.95f * 0.95f), 0, 0.95f);
    ASSERT_EQ(Dot(c, d), 0.95f);
    const Quaternionf linear = Normalize(c + (d - c) * 0.25f);
    EXPECT_EQ(QuaternionSlerp(c, d, 0.25f), linear);
}

TEST(LookRotation, FramesAndRefusals)
{
    Matrix3x3f m;
    m.SetZero();
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &m));
    EXPECT_EQ(MaxDifference(m, Matrix3x3f::identity), 0.0f);
    m.SetZero();
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 3, 0), Vector3f(0, 1, 0), &m));
    EXPECT_EQ(MaxDifference(m, Matrix3x3f::identity), 0.0f);

    std::mt19937 random(8);
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f view(RandomFloat(random, -2, 2), RandomFloat(random, -2, 2), RandomFloat(random, -2, 2));
        if (Magnitude(view) < 0.1f)
            continue;
        Quaternionf q;
        ASSERT_TRUE(LookRotationToQuaternion(view, Vector3f(0, 1, 0), &q));
        // The frame's z axis is the view direction and its y axis leans up.
        EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, Vector3f(0, 0, 1)), Normalize(view), 1e-5f));
        EXPECT_GE(RotateVectorByQuat(q, Vector3f(0, 1, 0)).y, -1e-6f);
    }
}

TEST(FromToRotation, CarriesFromOntoTo)
{
    std::mt19937 random(9);
    auto randomUnit = [&random]
    {
        Vector3f v;
        do
            v = Vector3f(RandomFloat(random, -1, 1), RandomFloat(random, -1, 1), RandomFloat(random, -1, 1));
        while (Magnitude(v) < 0.2f);
        return Normalize(v);
    };
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f from = randomUnit();
        const Vector3f to = i % 4 == 0 ? -from : i % 4 == 1 ? from : randomUnit();
        Matrix3x3f r;
        FromToRotation(from, to, r);
        EXPECT_TRUE(CompareApproximately(r.MultiplyVector3(from), to, 1e-5f)) << i;
        // A proper rotation: orthonormal with determinant +1.
        Matrix3x3f rt = r;
        rt.Transpose();
        EXPECT_LT(MaxDifference(Multiply(rt, r), Matrix3x3f::identity), 1e-5f);
        EXPECT_NEAR(Matrix4x4f(r).GetDeterminant(), 1.0f, 1e-5f);
    }
    // Opposite directions along x, where from x (1, 0, 0) vanishes.
    Matrix3x3f r;
    FromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), r);
    EXPECT_TRUE(CompareApproximately(r.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0), 1e-6f));
    EXPECT_NEAR(Matrix4x4f(r).GetDeterminant(), 1.0f, 1e-6f);
}

namespace
{
// The same rotation with w not negative.
Quaternionf WithPositiveW(const Quaternionf& q)
{
    return q.w < 0 ? Quaternionf(-q.x, -q.y, -q.z, -q.w) : q;
}

void ExpectNear(const Quaternionf& a, const Quaternionf& b, float epsilon, int order)
{
    EXPECT_NEAR(a.x, b.x, epsilon) << "order " << order;
    EXPECT_NEAR(a.y, b.y, epsilon) << "order " << order;
    EXPECT_NEAR(a.z, b.z, epsilon) << "order " << order;
    EXPECT_NEAR(a.w, b.w, epsilon) << "order " << order;
}
} // namespace

// Each order's entries of both tables on worked values: the quaternions of
// the rotation matrices Rlast x Rmiddle x Rfirst, worked in double
// precision apart from the code under test.
TEST(EulerAngles, WorkedValuesOfEveryOrder)
{
    const Vector3f angles(0.3f, -0.5f, 1.1f);
    const Quaternionf rotations[6] = {
        {0.2513019f, -0.1328684f, 0.5322706f, 0.7974217f},  {-0.0044237f, -0.1328684f, 0.5322706f, 0.8360708f},
        {0.2513019f, -0.2842307f, 0.4692322f, 0.7974217f},  {0.2513019f, -0.1328684f, 0.4692322f, 0.8360708f},
        {-0.0044237f, -0.2842307f, 0.5322706f, 0.7974217f}, {-0.0044237f, -0.2842307f, 0.4692322f, 0.8360708f},
    };
    for (int order = 0; order < 6; ++order)
    {
        ExpectNear(WithPositiveW(EulerToQuaternion(angles, RotationOrder(order))), rotations[order], 1e-6f, order);
        // Back to the same angles, -0.5 reported as 2 pi - 0.5.
        const Vector3f back = QuaternionToEuler(rotations[order], RotationOrder(order));
        EXPECT_NEAR(back.x, 0.3f, 2e-6f) << "order " << order;
        EXPECT_NEAR(back.y, 5.7831853f, 2e-6f) << "order " << order;
        EXPECT_NEAR(back.z, 1.1f, 2e-6f) << "order " << order;
    }

    // Gimbal lock: first-applied axis 0.4, middle a quarter turn, last 0.9.
    // The first reads back as 0 and the last takes the rest: 0.9 - 0.4 or
    // 0.9 + 0.4 as the two axes turn against or with each other.
    const struct
    {
        Quaternionf rotation;
        float last;
    } locked[6] = {
        {{-0.1749410f, 0.6851245f, 0.1749410f, 0.6851245f}, 0.5f},
        {{0.4279314f, 0.4279314f, 0.5629163f, 0.5629163f}, 1.3f},
        {{0.1749410f, -0.1749410f, 0.6851245f, 0.6851245f}, 0.5f},
        {{0.5629163f, 0.4279314f, 0.4279314f, 0.5629163f}, 1.3f},
        {{0.6851245f, 0.1749410f, -0.1749410f, 0.6851245f}, 0.5f},
        {{0.4279314f, 0.5629163f, 0.4279314f, 0.5629163f}, 1.3f},
    };
    for (int order = 0; order < 6; ++order)
    {
        Vector3f lockedAngles;
        lockedAngles[kAxes[order][0]] = 0.4f;
        lockedAngles[kAxes[order][1]] = kPI / 2;
        lockedAngles[kAxes[order][2]] = 0.9f;
        ExpectNear(WithPositiveW(EulerToQuaternion(lockedAngles, RotationOrder(order))), locked[order].rotation, 1e-6f,
                   order);
        const Vector3f back = QuaternionToEuler(locked[order].rotation, RotationOrder(order));
        EXPECT_EQ(back[kAxes[order][0]], 0.0f) << "order " << order;
        // asin near 1 loses half the float's digits.
        EXPECT_NEAR(back[kAxes[order][1]], kPI / 2, 1e-3f) << "order " << order;
        EXPECT_NEAR(back[kAxes[order][2]], locked[order].last, 1e-5f) << "order " << order;
    }

    // MultiplyQuaternions3 multiplies left to right: ((1/2)(1, 1, 1, 1) x the
    // half turn about z) x the half turn about x.
    ExpectNear(
        MultiplyQuaternions3(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Quaternionf(0, 0, 1, 0), Quaternionf(1, 0, 0, 0)),
        Quaternionf(-0.5f, 0.5f, 0.5f, -0.5f), 1e-7f, -1);
}
