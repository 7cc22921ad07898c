// KovexEngine.Quaternion: x, y, z, w (w the scalar part), laid out as the
// engine's Quaternionf. The products, the dot product, equality and hashing
// are managed code (inline here: the rotation of a vector runs wherever a
// script turns a direction); the rotation constructions go to seven internal
// calls. Unit length is never enforced on this side.
#pragma once

#include "scripts/engine/Math/Vector3.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KovexEngine
{
struct Quaternion
{
    float x, y, z, w;
    static inline ZarvikClass* zarvik_class;
};

inline constexpr Quaternion kQuaternionIdentity = {0.0f, 0.0f, 0.0f, 1.0f};
// Quaternion != is true at or below this dot product.
inline constexpr float kQuaternionEqualityLimit = 0.999999f;

inline void Quaternion_ctor(Quaternion* self, float x, float y, float z, float w, const ZarvikMethod*)
{
    *self = {x, y, z, w};
}
inline Quaternion Quaternion_get_identity(ZarvikObject*, const ZarvikMethod*)
{
    return kQuaternionIdentity;
}
inline float Quaternion_Dot(ZarvikObject*, Quaternion a, Quaternion b, const ZarvikMethod*)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline int32_t Quaternion_GetHashCode(Quaternion* self, const ZarvikMethod*)
{
    return FloatHash(self->x) ^ HashShiftLeft(FloatHash(self->y), 2) ^ (FloatHash(self->z) >> 2) ^
           (FloatHash(self->w) >> 1);
}

// lhs x rhs: rhs applied first.
inline Quaternion Quaternion_op_MultiplyRotations(ZarvikObject*, Quaternion lhs, Quaternion rhs, const ZarvikMethod*)
{
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
            lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
            lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
            lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}

#if defined(__SSE2__)
// One source's lanes rearranged by pshufd, which needs no register copy.
template <int Lanes>
inline __m128 QuaternionLanes(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), Lanes));
}
#endif

// The vector rotated by the quaternion (op_Multiply(Quaternion, Vector3)),
// for any quaternion: no normalisation, each product of two components
// taken once with the doubled factor.
inline Vector3 Quaternion_op_Multiply(ZarvikObject*, Quaternion rotation, Vector3 point, const ZarvikMethod*)
{
#if defined(__SSE2__)
    // The same products and sums, lane by lane: the columns of the rotation
    // matrix, scaled by the point's components and added left to right.
    const __m128 q = _mm_loadu_ps(&rotation.x);
    const __m128 q2 = _mm_add_ps(q, q); // 2x 2y 2z 2w, exact
    const __m128 squares = _mm_mul_ps(q, q2);
    // z*2x is x*2z exactly (the doubling is exact), so the mixed products
    // come from q against one rotation of q2, and the scalar ones from w
    // against another: three lane moves instead of four.
    const __m128 mixed = _mm_mul_ps(q, QuaternionLanes<_MM_SHUFFLE(3, 0, 2, 1)>(q2)); // xy yz xz
    const __m128 scalar = _mm_mul_ps(QuaternionLanes<_MM_SHUFFLE(3, 3, 3, 3)>(q),
                                     QuaternionLanes<_MM_SHUFFLE(3, 1, 0, 2)>(q2)); // wz wx wy
    const __m128 plus = _mm_add_ps(mixed, scalar);                                  // xy+wz yz+wx xz+wy
    const __m128 minus = _mm_sub_ps(mixed, scalar);                                 // xy-wz yz-wx xz-wy
    const __m128 diagonal =
        _mm_sub_ps(_mm_set1_ps(1.0f), _mm_add_ps(QuaternionLanes<_MM_SHUFFLE(3, 0, 0, 1)>(squares),
                                                 QuaternionLanes<_MM_SHUFFLE(3, 1, 2, 2)>(squares)));
    const __m128 column0 = _mm_shuffle_ps(_mm_unpacklo_ps(diagonal, plus), minus, _MM_SHUFFLE(3, 2, 1, 0));
    const __m128 column1 = _mm_shuffle_ps(_mm_unpacklo_ps(minus, diagonal), plus, _MM_SHUFFLE(1, 1, 3, 0));
    const __m128 column2 =
        _mm_shuffle_ps(_mm_shuffle_ps(plus, minus, _MM_SHUFFLE(1, 1, 2, 2)), diagonal, _MM_SHUFFLE(2, 2, 2, 0));
    const __m128 sum =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(column0, _mm_set1_ps(point.x)), _mm_mul_ps(column1, _mm_set1_ps(point.y))),
                   _mm_mul_ps(column2, _mm_set1_ps(point.z)));
    // x and y leave as the low half of the register, z from the high half:
    // stored through the result's address they went by the stack, and
    // built lane by lane they were shuffled back together.
    const double xy = _mm_cvtsd_f64(_mm_castps_pd(sum));
    Vector3 result;
    std::memcpy(&result.x, &xy, sizeof xy);
    result.z = _mm_cvtss_f32(_mm_movehl_ps(sum, sum));
    return result;
#else
    const float x = rotation.x * 2.0f;
    const float y = rotation.y * 2.0f;
    const float z = rotation.z * 2.0f;
    const float xx = rotation.x * x;
    const float yy = rotation.y * y;
    const float zz = rotation.z * z;
    const float xy = rotation.x * y;
    const float xz = rotation.x * z;
    const float yz = rotation.y * z;
    const float wx = rotation.w * x;
    const float wy = rotation.w * y;
    const float wz = rotation.w * z;
    Vector3 result;
    result.x = (1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z;
    result.y = (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z;
    result.z = (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z;
    return result;
#endif
}

// There is no == for Quaternion; a quaternion and its negation are unequal.
inline bool Quaternion_op_Inequality(ZarvikObject*, Quaternion a, Quaternion b, const ZarvikMethod*)
{
    return Quaternion_Dot(nullptr, a, b, nullptr) <= kQuaternionEqualityLimit;
}
}

// The members that are not inline: the rotation constructions and their
// internal calls, Equals and ToString.
#include "scripts/engine/Math/Quaternion.bindings.h"
