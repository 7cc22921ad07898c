// KovexEngine.Matrix4x4: sixteen floats m00, m10, m20, m30, m01, ... (mRC is
// row R, column C), column-major as the engine's Matrix4x4f, so internal
// calls fill it in place. All members are managed code except the inverse
// and TRS, which are internal calls. The products are inline: scripts
// multiply matrices wherever they place things.
#pragma once

#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Vector4.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KovexEngine
{
struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;
    static inline ZarvikClass* zarvik_class;
};

inline float* MatrixElements(Matrix4x4* m)
{
    return &m->m00;
}
inline const float* MatrixElements(const Matrix4x4* m)
{
    return &m->m00;
}

// Elements 0 to 15 in field order; any other index raises.
inline float Matrix4x4_get_Item(Matrix4x4* self, int32_t index, const ZarvikMethod*)
{
    return FloatComponent(MatrixElements(self), index, 16, kMatrixIndexMessage);
}
inline void Matrix4x4_set_Item(Matrix4x4* self, int32_t index, float value, const ZarvikMethod*)
{
    FloatComponent(MatrixElements(self), index, 16, kMatrixIndexMessage) = value;
}
// row + column x 4 (as the managed int arithmetic wraps), then the one-index
// form: rows and columns are not range-tested on their own.
inline int32_t MatrixIndex(int32_t row, int32_t column)
{
    return static_cast<int32_t>(static_cast<uint32_t>(row) + static_cast<uint32_t>(column) * 4u);
}
inline float Matrix4x4_get_ItemRowColumn(Matrix4x4* self, int32_t row, int32_t column, const ZarvikMethod*)
{
    return Matrix4x4_get_Item(self, MatrixIndex(row, column), nullptr);
}
inline void Matrix4x4_set_ItemRowColumn(Matrix4x4* self, int32_t row, int32_t column, float value, const ZarvikMethod*)
{
    Matrix4x4_set_Item(self, MatrixIndex(row, column), value, nullptr);
}
// The translation is added after the three products.
inline Vector3 Matrix4x4_MultiplyPoint3x4(Matrix4x4* self, Vector3 p, const ZarvikMethod*)
{
    const Matrix4x4& m = *self;
    return {m.m00 * p.x + m.m01 * p.y + m.m02 * p.z + m.m03, m.m10 * p.x + m.m11 * p.y + m.m12 * p.z + m.m13,
            m.m20 * p.x + m.m21 * p.y + m.m22 * p.z + m.m23};
}
inline Vector3 Matrix4x4_MultiplyVector(Matrix4x4* self, Vector3 v, const ZarvikMethod*)
{
    const Matrix4x4& m = *self;
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z};
}
inline Matrix4x4 Matrix4x4_get_zero(ZarvikObject*, const ZarvikMethod*)
{
    return {};
}
inline Matrix4x4 Matrix4x4_get_identity(ZarvikObject*, const ZarvikMethod*)
{
    Matrix4x4 m = {};
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    return m;
}

// mRC = aR0 b0C + aR1 b1C + aR2 b2C + aR3 b3C, summed in that order: column
// C of the product is the columns of a scaled by column C of b, added left
// to right (four lanes at once where the processor has them).
inline Matrix4x4 Matrix4x4_op_Multiply(ZarvikObject*, Matrix4x4 lhs, Matrix4x4 rhs, const ZarvikMethod*)
{
    Matrix4x4 result;
    const float* a = MatrixElements(&lhs);
    const float* b = MatrixElements(&rhs);
    float* r = MatrixElements(&result);
#if defined(__SSE2__)
    const __m128 a0 = _mm_loadu_ps(a);
    const __m128 a1 = _mm_loadu_ps(a + 4);
    const __m128 a2 = _mm_loadu_ps(a + 8);
    const __m128 a3 = _mm_loadu_ps(a + 12);
    for (int c = 0; c < 4; ++c)
    {
        // Broadcasts of b's column by pshufd: one shuffle each, no reload.
        const __m128i column = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + c * 4));
        __m128 sum = _mm_mul_ps(a0, _mm_castsi128_ps(_mm_shuffle_epi32(column, _MM_SHUFFLE(0, 0, 0, 0))));
        sum = _mm_add_ps(sum, _mm_mul_ps(a1, _mm_castsi128_ps(_mm_shuffle_epi32(column, _MM_SHUFFLE(1, 1, 1, 1)))));
        sum = _mm_add_ps(sum, _mm_mul_ps(a2, _mm_castsi128_ps(_mm_shuffle_epi32(column, _MM_SHUFFLE(2, 2, 2, 2)))));
        sum = _mm_add_ps(sum, _mm_mul_ps(a3, _mm_castsi128_ps(_mm_shuffle_epi32(column, _MM_SHUFFLE(3, 3, 3, 3)))));
        _mm_storeu_ps(r + c * 4, sum);
    }
#else
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r[row + c * 4] =
                a[row] * b[c * 4] + a[row + 4] * b[c * 4 + 1] + a[row + 8] * b[c * 4 + 2] + a[row + 12] * b[c * 4 + 3];
#endif
    return result;
}

inline Vector4 Matrix4x4_op_MultiplyVector4(ZarvikObject*, Matrix4x4 m, Vector4 v, const ZarvikMethod*)
{
    return {
        m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
        m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}
}

// The members that are not inline; a singular matrix's inverse is the zero
// matrix.
#include "scripts/engine/Math/Matrix4x4.bindings.h"
