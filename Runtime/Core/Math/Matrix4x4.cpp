#include "Runtime/Core/Math/Matrix4x4.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/QuaternionConversions.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

const Matrix4x4f Matrix4x4f::identity;

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
    }
    Get(0, 3) = Get(1, 3) = Get(2, 3) = 0.0f;
    Get(3, 3) = 1.0f;
}

Vector3f Matrix4x4f::MultiplyPoint3(const Vector3f& p) const
{
    return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                    m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                    m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
}

Vector3f Matrix4x4f::MultiplyVector3(const Vector3f& v) const
{
    return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                    m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                    m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m_Data, kIdentity, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndBasis(Vector3f(0, 0, 0), x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f* rows[3] = {&a, &b, &c};
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = rows[r]->x;
        Get(r, 1) = rows[r]->y;
        Get(r, 2) = rows[r]->z;
        Get(r, 3) = 0.0f;
    }
    Get(3, 0) = Get(3, 1) = Get(3, 2) = 0.0f;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                            const Vector3f& z)
{
    const Vector3f* columns[4] = {&x, &y, &z, &position};
    for (int c = 0; c < 4; ++c)
    {
        Get(0, c) = columns[c]->x;
        Get(1, c) = columns[c]->y;
        Get(2, c) = columns[c]->z;
        Get(3, c) = 0.0f;
    }
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(rotation, *this);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    SetTR(position, rotation);
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= scale.x;
        Get(r, 1) *= scale.y;
        Get(r, 2) *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f * zNear / (right - left);
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -(2.0f * zFar * zNear) / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    const float halfAngle = fovYDegrees * 0.5f / 360.0f * 2.0f * 3.1415927f;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    const float depth = zNear - zFar;
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zFar + zNear) / depth;
    Get(2, 3) = 2.0f * zNear * zFar / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(right + left) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(top + bottom) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    auto m = [this](int r, int c) { return double(Get(r, c)); };
    // Expansion along row 0 with the 2x2 minors of rows 2 and 3.
    const double s0 = m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2);
    const double s1 = m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1);
    const double s2 = m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1);
    const double s3 = m(2, 0) * m(3, 3) - m(2, 3) * m(3, 0);
    const double s4 = m(2, 0) * m(3, 2) - m(2, 2) * m(3, 0);
    const double s5 = m(2, 0) * m(3, 1) - m(2, 1) * m(3, 0);
    const double c0 = m(1, 1) * s0 - m(1, 2) * s1 + m(1, 3) * s2;
    const double c1 = m(1, 0) * s0 - m(1, 2) * s3 + m(1, 3) * s4;
    const double c2 = m(1, 0) * s1 - m(1, 1) * s3 + m(1, 3) * s5;
    const double c3 = m(1, 0) * s2 - m(1, 1) * s4 + m(1, 2) * s5;
    return float(m(0, 0) * c0 - m(0, 1) * c1 + m(0, 2) * c2 - m(0, 3) * c3);
}

bool Matrix4x4f::InvertFull(const Matrix4x4f& source, Matrix4x4f& destination)
{
    // Gauss-Jordan on four rows of eight floats: the matrix row, then the
    // identity row. Rows are swapped through pointers.
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            rows[r][c] = source.Get(r, c);
            rows[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    }
    float* row[4] = {rows[0], rows[1], rows[2], rows[3]};

    for (int column = 0; column < 4; ++column)
    {
        // Pivot: bubble the largest magnitude up from the bottom, swapping only
        // on a strictly larger value so that ties keep the upper row.
        for (int r = 3; r > column; --r)
            if (std::fabs(row[r][column]) > std::fabs(row[r - 1][column]))
                std::swap(row[r], row[r - 1]);
        const float pivot = row[column][column];
        if (pivot == 0.0f)
        {
            std::memset(destination.m_Data, 0, sizeof(destination.m_Data));
            return false;
        }

        for (int r = column + 1; r < 4; ++r)
        {
            const float factor = row[r][column] / pivot;
            for (int c = column + 1; c < 4; ++c)
                row[r][c] -= factor * row[column][c];
            for (int c = 4; c < 8; ++c)
                if (row[column][c] != 0.0f)
                    row[r][c] -= factor * row[column][c];
        }
    }

    // Back substitution, last row first, on the identity half only.
    for (int r = 3; r >= 0; --r)
    {
        const float inversePivot = 1.0f / row[r][r];
        for (int c = 4; c < 8; ++c)
        {
            float value = row[r][c];
            for (int k = r + 1; k < 4; ++k)
                value -= row[r][k] * row[k][c];
            row[r][c] = value * inversePivot;
        }
    }

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            destination.Get(r, c) = row[r][4 + c];
    return true;
}

bool Matrix4x4f::InvertAffine(const Matrix4x4f& source, Matrix4x4f& destination)
{
    auto m = [&source](int r, int c) { return source.Get(r, c); };

    // Positive and negative products summed apart, then added: less
    // cancellation for nearly singular matrices.
    float positive = 0.0f;
    float negative = 0.0f;
    const float products[6] = {m(0, 0) * m(1, 1) * m(2, 2),  m(1, 0) * m(2, 1) * m(0, 2),
                               m(2, 0) * m(0, 1) * m(1, 2),  -m(2, 0) * m(1, 1) * m(0, 2),
                               -m(1, 0) * m(0, 1) * m(2, 2), -m(0, 0) * m(2, 1) * m(1, 2)};
    for (float p : products)
    {
        if (p >= 0.0f)
            positive += p;
        else
            negative += p;
    }
    const float det = positive + negative;
    if (double(det) * double(det) < 1e-25)
    {
        std::memset(destination.m_Data, 0, sizeof(destination.m_Data));
        return false;
    }

    const float inv = 1.0f / det;
    float r[3][3];
    r[0][0] = (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) * inv;
    r[0][1] = -(m(0, 1) * m(2, 2) - m(2, 1) * m(0, 2)) * inv;
    r[0][2] = (m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2)) * inv;
    r[1][0] = -(m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2)) * inv;
    r[1][1] = (m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2)) * inv;
    r[1][2] = -(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2)) * inv;
    r[2][0] = (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1)) * inv;
    r[2][1] = -(m(0, 0) * m(2, 1) - m(2, 0) * m(0, 1)) * inv;
    r[2][2] = (m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)) * inv;
    const float t[3] = {m(0, 3), m(1, 3), m(2, 3)};

    for (int row = 0; row < 3; ++row)
    {
        for (int c = 0; c < 3; ++c)
            destination.Get(row, c) = r[row][c];
        destination.Get(row, 3) = -(r[row][0] * t[0] + r[row][1] * t[1] + r[row][2] * t[2]);
    }
    destination.Get(3, 0) = destination.Get(3, 1) = destination.Get(3, 2) = 0.0f;
    destination.Get(3, 3) = 1.0f;
    return true;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
        result.Get(r, 3) =
            a.Get(r, 0) * b.Get(0, 3) + a.Get(r, 1) * b.Get(1, 3) + a.Get(r, 2) * b.Get(2, 3) + a.Get(r, 3);
    }
    result.Get(3, 0) = result.Get(3, 1) = result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
    out = result;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > epsilon)
            return false;
    return true;
}

namespace
{
template <class T>
inline T* Advance(T* p, size_t bytes)
{
    using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + bytes);
}
} // namespace

void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformPoints3x3(matrix, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count)
{
    for (size_t i = 0; i < count; ++i, in = Advance(in, inStride), out = Advance(out, outStride))
        *out = matrix.MultiplyVector3(*in);
}

void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count)
{
    for (size_t i = 0; i < count; ++i, in = Advance(in, inStride), out = Advance(out, outStride))
        *out = matrix.MultiplyPoint3(*in);
}

TransformType ComputeTransformType(const Matrix4x4f& matrix, float epsilon)
{
    const float lengthX = Magnitude(matrix.GetAxisX());
    const float lengthY = Magnitude(matrix.GetAxisY());
    const float lengthZ = Magnitude(matrix.GetAxisZ());
    const float minimum = std::fmin(lengthX, std::fmin(lengthY, lengthZ));
    const float maximum = std::fmax(lengthX, std::fmax(lengthY, lengthZ));
    if (double(minimum) >= 1.0 - double(epsilon) && double(maximum) <= 1.0 + double(epsilon))
        return kNoScaleTransform;
    if (minimum == 0.0f)
        return kNonUniformScaleTransform;
    return maximum / minimum < 1.0f + epsilon ? kUniformScaleTransform : kNonUniformScaleTransform;
}
