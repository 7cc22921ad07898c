/*
 * Converts quaternions to matrices and back, and builds rotations from directions. Two templates
 * hold the arithmetic for both matrix sizes, and the public converters pick the size. The
 * quaternion form of the look rotation goes through the matrix form and then the same extraction.
 * Matrices hold the rotated axes as columns, indexed (row, column). A quaternion passed in is used
 * as it is, so it must already have unit length.
 */
#include "Runtime/Core/Math/QuaternionConversions.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cmath>

namespace
{
// Writes the 3x3 rotation through a row/column setter shared by both sizes.
template <class Matrix>
void WriteRotation(const Quaternionf& q, Matrix& m)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(1, 0) = xy + wz;
    m.Get(2, 0) = xz - wy;
    m.Get(0, 1) = xy - wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(2, 1) = yz + wx;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 2) = yz - wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
}

template <class Matrix>
Quaternionf RotationToQuaternion(const Matrix& m)
{
    Quaternionf q;
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation the trace is 4w² - 1, so a positive one keeps s, the divisor below, above 1.
    // Identity: trace 3, s 2, w 1, t 0.25.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        const float t = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * t;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * t;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * t;
    }
    else
    {
        // Here w may be near zero, so the largest diagonal entry picks the component to solve
        // first, which keeps s away from zero. A half turn about x has diagonal (1, -1, -1): i is
        // 0, s is 2, giving x 1 and w 0.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        const float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        const float t = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * t;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * t;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * t;
    }
    return Normalize(q);
}
} // namespace

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    WriteRotation(q, out);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out)
{
    WriteRotation(q, out);
    // The shared writer touches only the upper 3x3, so the last row and column are filled here.
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(0, 3) = out.Get(1, 3) = out.Get(2, 3) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    return RotationToQuaternion(m);
}
Quaternionf MatrixToQuaternion(const Matrix4x4f& m)
{
    return RotationToQuaternion(m);
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < 1e-5f)
    {
        out->SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < 1e-5f)
    {
        out->SetIdentity();
        return false;
    }
    x /= xLength;
    const Vector3f y = Cross(z, x);
    // The matrix is written only after this test, which is why the axes stay in locals until then.
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 1e-6f)
        return false;

    const Vector3f* columns[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c)
    {
        out->Get(0, c) = columns[c]->x;
        out->Get(1, c) = columns[c]->y;
        out->Get(2, c) = columns[c]->z;
    }
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    *out = MatrixToQuaternion(m);
    return true;
}

void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& out)
{
    const float e = Dot(from, to);
    // Nearly equal directions make the cross product vanish, and the division by its squared
    // length further down would break down.
    if (double(e) > 0.999999)
    {
        out.SetIdentity();
        return;
    }
    if (double(e) < -0.999999)
    {
        // Opposite directions: a half turn about any axis normal to from.
        Vector3f left = Cross(from, Vector3f(1, 0, 0));
        // When from lies along x the first cross product is zero, so y takes over. For from (1, 0,
        // 0), left is (0, 0, 1), up is (0, 1, 0) and the result is diagonal (-1, 1, -1).
        if (double(SqrMagnitude(left)) < 1e-6)
            left = Cross(from, Vector3f(0, 1, 0));
        left = Normalize(left);
        const Vector3f up = Cross(left, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.Get(r, c) = up[r] * up[c] - from[r] * from[c] - left[r] * left[c];
        return;
    }
    const Vector3f v = Cross(from, to);
    // For unit inputs this equals 1 / (1 + e). Turning x onto y gives e 0, v (0, 0, 1) and h 1.
    const float h = (1.0f - e) / Dot(v, v);
    out.Get(0, 0) = e + h * v.x * v.x;
    out.Get(0, 1) = h * v.x * v.y - v.z;
    out.Get(0, 2) = h * v.x * v.z + v.y;
    out.Get(1, 0) = h * v.x * v.y + v.z;
    out.Get(1, 1) = e + h * v.y * v.y;
    out.Get(1, 2) = h * v.y * v.z - v.x;
    out.Get(2, 0) = h * v.x * v.z - v.y;
    out.Get(2, 1) = h * v.y * v.z + v.x;
    out.Get(2, 2) = e + h * v.z * v.z;
}
