// 4x4 float matrix, column-major: the element in row r and column c is at
// index c * 4 + r and the translation is column 3, the layout the graphics
// device uploads as it stands.
#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class Matrix3x3f;

// What ComputeTransformType finds in a matrix's 3x3 part.
enum TransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() { SetIdentity(); }
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    float Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p)
    {
        m_Data[12] = p.x;
        m_Data[13] = p.y;
        m_Data[14] = p.z;
    }

    // The 3x3 part times p plus the translation; the 3x3 part times v.
    Vector3f MultiplyPoint3(const Vector3f& p) const;
    Vector3f MultiplyVector3(const Vector3f& v) const;

    Matrix4x4f& operator*=(const Matrix4x4f& m); // this = this x m

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();

    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Cofactor expansion in double precision.
    float GetDeterminant() const;

    // Both return false and write all zeros when the matrix cannot be
    // inverted. Source and destination may be the same matrix.
    static bool InvertFull(const Matrix4x4f& source, Matrix4x4f& destination);
    static bool InvertAffine(const Matrix4x4f& source, Matrix4x4f& destination);

    static const Matrix4x4f identity;
};

inline Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& m)
{
    // Column c of the product is the columns of this, scaled by the entries
    // of column c of m and summed: four broadcasts and four multiply-adds of
    // whole columns. The columns of this are loaded first, so m may be this.
#if defined(__SSE2__)
    const __m128 column0 = _mm_loadu_ps(m_Data);
    const __m128 column1 = _mm_loadu_ps(m_Data + 4);
    const __m128 column2 = _mm_loadu_ps(m_Data + 8);
    const __m128 column3 = _mm_loadu_ps(m_Data + 12);
    __m128 result[4];
    for (int c = 0; c < 4; ++c)
    {
        // pshufd broadcasts without the register copy that shufps needs.
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.m_Data + c * 4));
        const __m128 b0 = _mm_castsi128_ps(_mm_shuffle_epi32(b, _MM_SHUFFLE(0, 0, 0, 0)));
        const __m128 b1 = _mm_castsi128_ps(_mm_shuffle_epi32(b, _MM_SHUFFLE(1, 1, 1, 1)));
        const __m128 b2 = _mm_castsi128_ps(_mm_shuffle_epi32(b, _MM_SHUFFLE(2, 2, 2, 2)));
        const __m128 b3 = _mm_castsi128_ps(_mm_shuffle_epi32(b, _MM_SHUFFLE(3, 3, 3, 3)));
        result[c] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(column0, b0), _mm_mul_ps(column1, b1)),
                               _mm_add_ps(_mm_mul_ps(column2, b2), _mm_mul_ps(column3, b3)));
    }
    for (int c = 0; c < 4; ++c)
        _mm_storeu_ps(m_Data + c * 4, result[c]);
#else
    float result[16];
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
        {
            result[c * 4 + r] = m_Data[r] * m.m_Data[c * 4] + m_Data[4 + r] * m.m_Data[c * 4 + 1] +
                                m_Data[8 + r] * m.m_Data[c * 4 + 2] + m_Data[12 + r] * m.m_Data[c * 4 + 3];
        }
    }
    std::memcpy(m_Data, result, sizeof(m_Data));
#endif
    return *this;
}

// Affine product: 3x3 part a x b, translation a.t + a x b.t, row 3 (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 1e-6f);

// out[i] = 3x3 part x in[i]; the strided forms step through vertex streams.
void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count);
// out[i] = 3x3 part x in[i] + translation.
void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count);

TransformType ComputeTransformType(const Matrix4x4f& matrix, float epsilon);
