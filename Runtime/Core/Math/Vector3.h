// Three-component float vector: positions, directions, scales and Euler
// angles in radians.
#pragma once

#include <cmath>

// A plain value type whose free operators work on a by-value copy through the compound ones.
// Lengths, normalising and approximate comparison all rest on the dot product.
struct Vector3f
{
    float x, y, z;

    Vector3f() : x(0), y(0), z(0) {}
    Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // Steps from the address of x, as GetPtr does for callers wanting three floats in a row.
    // Member order therefore matters, and the index must be 0 to 2.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

// Defined outside the struct because the type is incomplete within its own body; inline lets each
// including source share one definition.
inline const Vector3f Vector3f::zero(0, 0, 0);
inline const Vector3f Vector3f::one(1, 1, 1);
inline const Vector3f Vector3f::xAxis(1, 0, 0);
inline const Vector3f Vector3f::yAxis(0, 1, 0);
inline const Vector3f Vector3f::zAxis(0, 0, 1);

inline Vector3f operator+(Vector3f a, const Vector3f& b)
{
    return a += b;
}
inline Vector3f operator-(Vector3f a, const Vector3f& b)
{
    return a -= b;
}
inline Vector3f operator-(const Vector3f& a)
{
    return Vector3f(-a.x, -a.y, -a.z);
}
inline Vector3f operator*(Vector3f a, float s)
{
    return a *= s;
}
inline Vector3f operator*(float s, Vector3f a)
{
    return a *= s;
}
inline Vector3f operator/(Vector3f a, float s)
{
    return a /= s;
}

inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Order matters: swapping the operands flips the sign. The x axis crossed with the y axis gives
// (0, 0, 1), and parallel vectors give zero.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(SqrMagnitude(v));
}
// The length must not be zero: a zero vector divides 0 by 0 and yields NaNs, so callers test for
// it first where it can occur.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}
inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
// t is not clamped, so values outside 0 to 1 extrapolate. From 2 to 6, t 0.25 gives 3 and t 2
// gives 10.
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    return from + (to - from) * t;
}

inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = 1e-6f)
{
    // Squaring epsilon avoids a square root. The tolerance is an absolute distance, not one
    // relative to the vectors' size.
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
