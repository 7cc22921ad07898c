// Rotation quaternion (x, y, z, w). Products are Hamilton products read left
// to right: a * b applies b first, then a.
#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() : x(0), y(0), z(0), w(1) {}
    Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static Quaternionf identity() { return Quaternionf(0, 0, 0, 1); }
};

inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
#if defined(__SSE2__)
    // Lanes x, y, z, w: a.w * b, plus two lane-rotated products whose w lane
    // enters negated, minus a third; single-source pshufd for the rotations.
    const __m128i ai = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&a.x));
    const __m128i bi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b.x));
    const __m128 bv = _mm_castsi128_ps(bi);
    const __m128 t0 = _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(ai, _MM_SHUFFLE(3, 3, 3, 3))), bv);
    const __m128 t1 = _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(ai, _MM_SHUFFLE(0, 2, 1, 0))),
                                 _mm_castsi128_ps(_mm_shuffle_epi32(bi, _MM_SHUFFLE(0, 3, 3, 3))));
    const __m128 t2 = _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(ai, _MM_SHUFFLE(1, 0, 2, 1))),
                                 _mm_castsi128_ps(_mm_shuffle_epi32(bi, _MM_SHUFFLE(1, 1, 0, 2))));
    const __m128 t3 = _mm_mul_ps(_mm_castsi128_ps(_mm_shuffle_epi32(ai, _MM_SHUFFLE(2, 1, 0, 2))),
                                 _mm_castsi128_ps(_mm_shuffle_epi32(bi, _MM_SHUFFLE(2, 0, 2, 1))));
    const __m128 negateW = _mm_castsi128_ps(_mm_set_epi32(int(0x80000000u), 0, 0, 0));
    const __m128 r = _mm_sub_ps(_mm_add_ps(t0, _mm_xor_ps(_mm_add_ps(t1, t2), negateW)), t3);
    Quaternionf q;
    _mm_storeu_ps(&q.x, r);
    return q;
#else
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
#endif
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator-(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, -q.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator*(float s, const Quaternionf& q)
{
    return q * s;
}
inline Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(SqrMagnitude(q));
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q) / SqrMagnitude(q);
}

inline Quaternionf MultiplyQuaternions3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c)
{
    return a * b * c;
}

// v rotated by the unit quaternion q.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = 2.0f * Cross(u, v);
    return v + q.w * t + Cross(u, t);
}

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = 1e-6f)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}

// Spherical interpolation the short way round; nearly parallel inputs (dot of
// 0.95 or more) take the normalised linear path, which avoids the division
// by a vanishing sine.
Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t);
