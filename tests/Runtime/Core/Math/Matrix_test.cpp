/*
 * Tests the 4x4 and 3x3 matrices: storage layout, products, inverses, transform builders,
 * projections and point transforms. Two methods are used. Random matrices from fixed seeds are
 * checked against the plain reference products in MathTestSupport.h or against identities such as
 * inverse times matrix; fixed inputs are checked against values worked by hand. The hand-worked
 * cases are written row by row and converted, as the matrices themselves store columns.
 */
#include "MathTestSupport.h"

#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/QuaternionConversions.h"

#include <gtest/gtest.h>

namespace
{
// The last row is random as well, so the result is in general not affine and suits only the full
// product and inverse.
Matrix4x4f RandomMatrix(std::mt19937& random)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = RandomFloat(random, -2, 2);
    return m;
}

// Angles are in radians and cover almost a full turn about each axis.
Quaternionf RandomRotation(std::mt19937& random)
{
    return EulerToQuaternion(Vector3f(RandomFloat(random, 0, 6), RandomFloat(random, 0, 6), RandomFloat(random, 0, 6)),
                             kRotationOrderZXY);
}

Matrix4x4f ScaleMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}
} // namespace

TEST(Matrix4x4, ColumnMajorLayoutAndProduct)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    EXPECT_EQ(m.Get(1, 2), 9.0f); // row 1, column 2 at index 2 * 4 + 1
    // The translation is column 3, elements 12 to 14.
    EXPECT_EQ(m.GetPosition(), Vector3f(12, 13, 14));

    std::mt19937 random(1);
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f a = RandomMatrix(random), b = RandomMatrix(random);
        Matrix4x4f product = a;
        // The operator multiplies on the right: product becomes product x b.
        product *= b;
        EXPECT_LT(MaxDifference(product, Multiply(a, b)), 1e-5f);
        product = a;
        // Here the operand is overwritten while it is being used, so the operator must not read an
        // element it has already replaced.
        product *= product; // this x this
        EXPECT_LT(MaxDifference(product, Multiply(a, a)), 1e-5f);
    }
    Matrix4x4f t = m;
    t.Transpose();
    EXPECT_EQ(t.Get(2, 1), m.Get(1, 2));
}

TEST(Matrix4x4, InverseTimesMatrixIsIdentity)
{
    std::mt19937 random(2);
    int inverted = 0;
    for (int i = 0; i < 500; ++i)
    {
        const Matrix4x4f m = RandomMatrix(random);
        if (std::fabs(m.GetDeterminant()) < 0.05f)
            continue; // too close to singular for a float tolerance
        Matrix4x4f inverse;
        ASSERT_TRUE(Matrix4x4f::InvertFull(m, inverse));
        EXPECT_LT(MaxDifference(Multiply(inverse, m), Matrix4x4f::identity), 1e-3f);
        EXPECT_LT(MaxDifference(Multiply(m, inverse), Matrix4x4f::identity), 1e-3f);
        EXPECT_NEAR(double(m.GetDeterminant()) * double(inverse.GetDeterminant()), 1.0, 1e-3);
        ++inverted;
    }
    // Keeps the skip above honest: if too many matrices were left out as near singular, the loop
    // would prove little.
    EXPECT_GT(inverted, 400);

    // In place.
    const Matrix4x4f m = RandomMatrix(random);
    // The same matrix is passed as input and output. The success flag is compared, not required,
    // since this random matrix was not checked for its determinant.
    Matrix4x4f separate, inPlace = m;
    const bool ok = Matrix4x4f::InvertFull(m, separate);
    EXPECT_EQ(Matrix4x4f::InvertFull(inPlace, inPlace), ok);
    // Both calls do the same arithmetic on the same numbers, so the results must match exactly.
    EXPECT_EQ(MaxDifference(separate, inPlace), 0.0f);

    // Pivots of equal magnitude (1 and -1 in column 0) and a zero leading pivot.
    const float ties[16] = {0, 1, -1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, -1};
    // The array is read by columns, so column 0 is (0, 1, -1, 0) and elimination cannot begin
    // without exchanging rows.
    Matrix4x4f tieInverse;
    ASSERT_TRUE(Matrix4x4f::InvertFull(Matrix4x4f(ties), tieInverse));
    EXPECT_LT(MaxDifference(Multiply(tieInverse, Matrix4x4f(ties)), Matrix4x4f::identity), 1e-6f);
}

TEST(Matrix4x4, SingularMatricesFailWithZeros)
{
    Matrix4x4f zeroColumn;
    // A column of zeros makes the determinant zero whatever the other elements are.
    zeroColumn.Get(0, 1) = zeroColumn.Get(1, 1) = zeroColumn.Get(2, 1) = zeroColumn.Get(3, 1) = 0.0f;
    Matrix4x4f out;
    EXPECT_FALSE(Matrix4x4f::InvertFull(zeroColumn, out));
    // A failed inversion still writes its output, clearing all of it.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], 0.0f);

    Matrix3x3f flat;
    flat.SetScale(Vector3f(1, 0, 1));
    EXPECT_FALSE(flat.Invert());
    // The in-place form clears the matrix too: this element was 1 before the call.
    EXPECT_EQ(flat[0], 0.0f);
}

TEST(Matrix4x4, InvertAffineThresholdAndResult)
{
    Matrix4x4f out;
    // The limit applies to the squared determinant and lies between this case and the next one:
    // 1e-13 squared is refused, (1e-4)^3 = 1e-12 squared is accepted.
    EXPECT_FALSE(Matrix4x4f::InvertAffine(ScaleMatrix(1, 1e-13f, 1), out)); // det^2 = 1e-26
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], 0.0f);
    EXPECT_TRUE(Matrix4x4f::InvertAffine(ScaleMatrix(1e-4f, 1e-4f, 1e-4f), out)); // det^2 = 1e-24
    EXPECT_NEAR(out.Get(0, 0), 1e4f, 1.0f);

    std::mt19937 random(5);
    for (int i = 0; i < 100; ++i)
    {
        Matrix4x4f trs;
        // Scales of at least 0.2 keep the determinant at 0.008 or more, far above the limit.
        trs.SetTRS(Vector3f(RandomFloat(random, -9, 9), RandomFloat(random, -9, 9), RandomFloat(random, -9, 9)),
                   RandomRotation(random),
                   Vector3f(RandomFloat(random, 0.2f, 3), RandomFloat(random, 0.2f, 3), RandomFloat(random, 0.2f, 3)));
        ASSERT_TRUE(Matrix4x4f::InvertAffine(trs, out));
        EXPECT_LT(MaxDifference(Multiply(out, trs), Matrix4x4f::identity), 1e-4f);
        // The last row is compared exactly, because an affine inverse has (0, 0, 0, 1) there with
        // no rounding.
        EXPECT_EQ(out.Get(3, 0), 0.0f);
        EXPECT_EQ(out.Get(3, 3), 1.0f);
    }
}

TEST(Matrix4x4, TRSBuildersAgreeWithTheirParts)
{
    std::mt19937 random(6);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3f t(RandomFloat(random, -5, 5), RandomFloat(random, -5, 5), RandomFloat(random, -5, 5));
        const Vector3f s(RandomFloat(random, 0.5f, 2), RandomFloat(random, 0.5f, 2), RandomFloat(random, 0.5f, 2));
        const Quaternionf q = RandomRotation(random);
        const Vector3f p(RandomFloat(random, -1, 1), RandomFloat(random, -1, 1), RandomFloat(random, -1, 1));

        Matrix4x4f trs;
        trs.SetTRS(t, q, s);
        // Fixes the order of the parts: the point is scaled first, then rotated, then moved.
        EXPECT_TRUE(CompareApproximately(trs.MultiplyPoint3(p), RotateVectorByQuat(q, Scale(s, p)) + t, 1e-5f));
        // A rotation has determinant 1, so just the scales remain.
        EXPECT_NEAR(trs.GetDeterminant(), s.x * s.y * s.z, 1e-4f);

        Matrix4x4f tr, trInverse;
        tr.SetTR(t, q);
        trInverse.SetTRInverse(t, q);
        EXPECT_LT(MaxDifference(Multiply(trInverse, tr), Matrix4x4f::identity), 1e-5f);

        // Translate and Scale post-multiply: M x T(t) and M x S(s).
        Matrix4x4f translated = tr, scaled = tr, tMatrix, sMatrix;
        translated.Translate(t);
        tMatrix.SetTranslate(t);
        EXPECT_LT(MaxDifference(translated, Multiply(tr, tMatrix)), 1e-5f);
        scaled.Scale(s);
        sMatrix.SetScale(s);
        EXPECT_LT(MaxDifference(scaled, Multiply(tr, sMatrix)), 1e-5f);

        // The affine product equals the full one on affine matrices.
        Matrix4x4f affine;
        // This product may take the last row as (0, 0, 0, 1), so it is tried only on matrices
        // built from translation, rotation and scale.
        MultiplyMatrices3x4(trs, tr, affine);
        EXPECT_LT(MaxDifference(affine, Multiply(trs, tr)), 1e-5f);
    }
}

TEST(Matrix4x4, BasisSetters)
{
    const Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9), p(10, 11, 12);
    Matrix4x4f m;
    m.SetPositionAndBasis(p, x, y, z);
    EXPECT_EQ(m.GetAxisY(), y);
    EXPECT_EQ(m.GetPosition(), p);
    // SetBasis also resets the rest of the matrix: the position p set above must be gone.
    m.SetBasis(x, y, z);
    EXPECT_EQ(m.GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(m.Get(3, 3), 1.0f);
    Matrix4x4f rows;
    // Here the axes become rows, so transposing must give exactly what SetBasis built.
    rows.SetBasisTransposed(x, y, z);
    rows.Transpose();
    EXPECT_EQ(MaxDifference(rows, m), 0.0f);
}

TEST(Matrix4x4, ProjectionsMapTheViewVolumeToTheUnitCube)
{
    // MultiplyPoint3 does not divide by w, so the helper computes w from the last row and divides
    // itself.
    auto project = [](const Matrix4x4f& m, const Vector3f& p)
    {
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        return m.MultiplyPoint3(p) / w;
    };
    Matrix4x4f frustum;
    frustum.SetFrustum(-1, 3, -2, 2, 0.5f, 100);
    EXPECT_TRUE(CompareApproximately(project(frustum, Vector3f(-1, -2, -0.5f)), Vector3f(-1, -1, -1), 1e-5f));
    // The far plane is 200 times as distant as the near one (100 / 0.5), so the near corner (3, 2)
    // widens to (600, 400).
    EXPECT_TRUE(CompareApproximately(project(frustum, Vector3f(600, 400, -100)), Vector3f(1, 1, 1), 1e-4f));

    Matrix4x4f perspective;
    perspective.SetPerspective(60, 2, 0.3f, 1000);
    // The 60 degrees are the full vertical angle, so the scale is the cotangent of half of it. The
    // aspect 2 then halves the x scale.
    const float cot = 1.0f / std::tan(30 * kDeg2Rad);
    EXPECT_NEAR(perspective.Get(1, 1), cot, 1e-5f);
    EXPECT_NEAR(perspective.Get(0, 0), cot / 2, 1e-5f);
    EXPECT_NEAR(project(perspective, Vector3f(0, 0, -0.3f)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(project(perspective, Vector3f(0, 0, -1000)).z, 1.0f, 1e-4f);
    // This element makes w equal to -z, which gives the perspective divide.
    EXPECT_EQ(perspective.Get(3, 2), -1.0f);
    EXPECT_EQ(perspective.Get(3, 3), 0.0f);

    Matrix4x4f ortho;
    ortho.SetOrtho(-4, 4, -3, 3, 1, 11);
    // No divide is needed, as w stays 1. The view looks along -z: z = -1 is the near plane and
    // maps to -1, z = -11 is the far plane and maps to 1.
    EXPECT_TRUE(CompareApproximately(ortho.MultiplyPoint3(Vector3f(4, -3, -1)), Vector3f(1, -1, -1), 1e-6f));
    EXPECT_TRUE(CompareApproximately(ortho.MultiplyPoint3(Vector3f(-4, 3, -11)), Vector3f(-1, 1, 1), 1e-6f));
    EXPECT_EQ(ortho.Get(3, 3), 1.0f);
}

TEST(Matrix4x4, ComputeTransformType)
{
    struct Case
    {
        Vector3f lengths;
        TransformType expected;
    };
    // Within the tolerance 1e-4, 1.00001 still counts as no scale and 0.50001 as equal to 0.5.
    // Zero lengths count as non-uniform even when all three are equal.
    const Case cases[] = {
        {{1, 1, 1.00001f}, kNoScaleTransform},  {{2, 2, 2}, kUniformScaleTransform},
        {{1, 2, 1}, kNonUniformScaleTransform}, {{1, 0, 1}, kNonUniformScaleTransform},
        {{0, 0, 0}, kNonUniformScaleTransform}, {{0.5f, 0.50001f, 0.5f}, kUniformScaleTransform},
    };
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(5, 6, 7), q, c.lengths); // rotation and translation change nothing
        EXPECT_EQ(ComputeTransformType(m, 1e-4f), c.expected)
            << c.lengths.x << " " << c.lengths.y << " " << c.lengths.z;
    }
}

TEST(Matrix4x4, StridedPointTransforms)
{
    struct Vertex
    {
        Vector3f position;
        // Makes the stride larger than a Vector3f; its value 7 must survive the in-place transform
        // below.
        float pad;
    };
    Vertex vertices[3] = {{{1, 0, 0}, 7}, {{0, 1, 0}, 7}, {{0, 0, 1}, 7}};
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0, 0, kPI / 2), kRotationOrderXYZ), Vector3f(2, 2, 2));
    Vector3f packed[3];
    // Reads with one stride and writes with another. (1, 0, 0) doubles to (2, 0, 0), turns to (0,
    // 2, 0) and moves to (1, 4, 3).
    TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), packed, sizeof(Vector3f), 3);
    EXPECT_TRUE(CompareApproximately(packed[0], Vector3f(1, 4, 3), 1e-5f));
    EXPECT_TRUE(CompareApproximately(packed[1], Vector3f(-1, 2, 3), 1e-5f));
    // Source and destination are the same memory here. The 3x3 form leaves out the translation, so
    // (0, 0, 1) just doubles.
    TransformPoints3x3(m, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 3);
    EXPECT_TRUE(CompareApproximately(vertices[2].position, Vector3f(0, 0, 2), 1e-5f));
    EXPECT_EQ(vertices[2].pad, 7.0f);
}

TEST(Matrix3x3, FromMatrix4x4AndInverseTranspose)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(9, 9, 9), Normalize(Quaternionf(0.3f, 0.1f, 0.2f, 0.9f)), Vector3f(1, 2, 4));
    Matrix3x3f normals(m);
    EXPECT_EQ(normals.Get(2, 1), m.Get(2, 1));
    ASSERT_TRUE(normals.InvertTranspose());
    // A normal n of a plane stays perpendicular to transformed tangents.
    const Vector3f n(0, 0, 1), tangent(1, 1, 0);
    // With R the rotation, the tangent becomes R(1, 2, 0) and the normal R(0, 0, 0.25), whose dot
    // product is 0.
    const Vector3f transformedNormal = normals.MultiplyVector3(n);
    EXPECT_NEAR(Dot(transformedNormal, m.MultiplyVector3(tangent)), 0.0f, 1e-5f);
}

namespace
{
// Holds a matrix in reading order, row by row, so expected values look as they would on paper.
struct Rows
{
    float r[4][4];
};

// Assigns by row and column, so the tables do not depend on how the matrix stores its elements.
Matrix4x4f FromRows(const Rows& rows)
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows.r[r][c];
    return m;
}

// Column-major 1 to 16: row r holds 1 + r, 5 + r, 9 + r, 13 + r.
Matrix4x4f Numbered()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    return m;
}

// Sine and cosine of 45 degrees, half the turn, which takes x to y and y to -x.
const Quaternionf kQuarterTurnZ(0, 0, 0.70710678f, 0.70710678f);
// Both end in (0, 0, 0, 1), as the affine product needs.
const Rows kAffineA = {{{1, 2, 0, 4}, {0, 1, 3, -1}, {2, 0, 1, 2}, {0, 0, 0, 1}}};
const Rows kAffineB = {{{0, 1, 0, 3}, {-1, 0, 2, 0}, {1, 1, 1, -2}, {0, 0, 0, 1}}};
// Determinant 119, an inverse of small fractions.
const Rows kBanded = {{{2, 0, 0, 1}, {1, 3, 0, 0}, {0, 1, 4, 0}, {0, 0, 1, 5}}};
} // namespace

// Each one-line member on numbers worked by hand (fractions where exact).
TEST(Matrix4x4, OneLineMembersGiveTheirWorkedValues)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything. Their return
        // type is deduced without a reference, so each result is copied out before its temporary
        // matrix ends.
        Matrix4x4f (*build)();
        Rows expected;
    };
    // For the frustum, x has width 4: 2 * 0.5 / 4 = 0.25, and its off-centre term is (3 - 1) / 4 =
    // 0.5. For the perspective, cot 45 = 1 is halved by the aspect, and z gives -(9 + 1) / 8 =
    // -1.25 and -2 * 9 * 1 / 8 = -2.25. In Translate, row 0 becomes 1 * 1 + 5 * 2 + 9 * 3 + 13 =
    // 51.
    const Case cases[] = {
        {"SetFrustum(-1, 3, -1, 7, 0.5, 100)",
         [] { return Matrix4x4f().SetFrustum(-1, 3, -1, 7, 0.5f, 100); },
         {{{0.25f, 0, 0.5f, 0}, {0, 0.125f, 0.75f, 0}, {0, 0, -100.5f / 99.5f, -100 / 99.5f}, {0, 0, -1, 0}}}},
        {"SetPerspective(90, 2, 1, 9)",
         [] { return Matrix4x4f().SetPerspective(90, 2, 1, 9); },
         {{{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1.25f, -2.25f}, {0, 0, -1, 0}}}},
        {"SetPerspectiveCotan(3, 2, 10)",
         [] { return Matrix4x4f().SetPerspectiveCotan(3, 2, 10); },
         {{{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, -1.5f, -5}, {0, 0, -1, 0}}}},
        {"SetOrtho(-2, 6, -3, 5, 1, 11)",
         [] { return Matrix4x4f().SetOrtho(-2, 6, -3, 5, 1, 11); },
         {{{0.25f, 0, 0, -0.5f}, {0, 0.25f, 0, -0.25f}, {0, 0, -0.2f, -1.2f}, {0, 0, 0, 1}}}},
        {"Scale(2, 3, 4) scales all four rows of columns 0-2",
         [] { return Numbered().Scale(Vector3f(2, 3, 4)); },
         {{{2, 15, 36, 13}, {4, 18, 40, 14}, {6, 21, 44, 15}, {8, 24, 48, 16}}}},
        {"Translate(1, 2, 3) adds the columns to column 3",
         [] { return Numbered().Translate(Vector3f(1, 2, 3)); },
         {{{1, 5, 9, 51}, {2, 6, 10, 58}, {3, 7, 11, 65}, {4, 8, 12, 72}}}},
        {"SetTRS with a quarter turn about z",
         [] { return Matrix4x4f().SetTRS(Vector3f(1, 2, 3), kQuarterTurnZ, Vector3f(2, 3, 4)); },
         {{{0, -3, 0, 1}, {2, 0, 0, 2}, {0, 0, 4, 3}, {0, 0, 0, 1}}}},
        {"SetTRInverse with a quarter turn about z",
         [] { return Matrix4x4f().SetTRInverse(Vector3f(1, 2, 3), kQuarterTurnZ); },
         {{{0, 1, 0, -2}, {-1, 0, 0, 1}, {0, 0, 1, -3}, {0, 0, 0, 1}}}},
        {"SetBasisTransposed",
         [] { return Matrix4x4f().SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)); },
         {{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {0, 0, 0, 1}}}},
        {"MultiplyMatrices3x4",
         []
         {
             Matrix4x4f out;
             // Top right element: row (1, 2, 0, 4) times column (3, 0, -2, 1) is 3 + 4 = 7.
             MultiplyMatrices3x4(FromRows(kAffineA), FromRows(kAffineB), out);
             return out;
         },
         {{{-2, 1, 4, 7}, {2, 3, 5, -7}, {1, 3, 1, 6}, {0, 0, 0, 1}}}},
        {"InvertFull",
         []
         {
             Matrix4x4f out;
             // The first element is the cofactor 3 * 4 * 5 = 60 over the determinant 119.
             Matrix4x4f::InvertFull(FromRows(kBanded), out);
             return out;
         },
         {{{60 / 119.0f, -1 / 119.0f, 3 / 119.0f, -12 / 119.0f},
           {-20 / 119.0f, 40 / 119.0f, -1 / 119.0f, 4 / 119.0f},
           {5 / 119.0f, -10 / 119.0f, 30 / 119.0f, -1 / 119.0f},
           {-1 / 119.0f, 2 / 119.0f, -6 / 119.0f, 24 / 119.0f}}}},
        {"QuaternionToMatrix of (1, 2, 3, 4) / sqrt(30)",
         []
         {
             Matrix4x4f out;
             // The squares add up to 30, so the first element is 1 - 2 * (4 + 9) / 30 = 4 / 30.
             QuaternionToMatrix(Normalize(Quaternionf(1, 2, 3, 4)), out);
             return out;
         },
         {{{4 / 30.0f, -20 / 30.0f, 22 / 30.0f, 0},
           {28 / 30.0f, 10 / 30.0f, 4 / 30.0f, 0},
           {-10 / 30.0f, 20 / 30.0f, 20 / 30.0f, 0},
           {0, 0, 0, 1}}}},
    };
    for (const Case& c : cases)
        EXPECT_LT(MaxDifference(c.build(), FromRows(c.expected)), 2e-6f) << c.what;

    // The diagonal product 2 * 3 * 4 * 5 = 120 less 1 from the corner element; small whole numbers
    // allow an exact comparison.
    EXPECT_EQ(FromRows(kBanded).GetDeterminant(), 119.0f);
    // Differences of exactly epsilon still compare equal.
    Matrix4x4f shifted = Numbered();
    // Element 7 goes from 8 to 8.25, which a float holds exactly, so the difference is precisely
    // the epsilon.
    shifted[7] += 0.25f;
    EXPECT_TRUE(CompareApproximately(Numbered(), shifted, 0.25f));
    EXPECT_FALSE(CompareApproximately(Numbered(), shifted, 0.125f));
}

TEST(Matrix3x3, InverseAndInverseTransposeOfWorkedValues)
{
    Matrix3x3f m;
    // The determinant is 2 * 1 * 3 = 6, which is where the sixths in the inverse come from.
    const float rows[3][3] = {{2, 1, 0}, {0, 1, 0}, {1, 0, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.Get(r, c) = rows[r][c];
    const float inverse[3][3] = {{0.5f, -0.5f, 0}, {0, 1, 0}, {-1 / 6.0f, 1 / 6.0f, 1 / 3.0f}};
    Matrix3x3f inverted = m, invertedTransposed = m;
    ASSERT_TRUE(inverted.Invert());
    ASSERT_TRUE(invertedTransposed.InvertTranspose());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(inverted.Get(r, c), inverse[r][c], 1e-6f) << r << c;
            // Row and column are swapped to compare the transposed result with the same table.
            EXPECT_NEAR(invertedTransposed.Get(c, r), inverse[r][c], 1e-6f) << r << c;
        }
}
