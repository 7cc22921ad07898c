// Two-component float vector (texture coordinates, screen positions, sizes).
#pragma once

#include <cmath>

// A plain value type: the compound operators do the arithmetic in place, and the free operators
// and length functions build on them and on the dot product.
struct Vector2f
{
    float x, y;

    Vector2f() : x(0), y(0) {}
    Vector2f(float inX, float inY) : x(inX), y(inY) {}

    // Indexes from the address of x, so the members must stay adjacent and in this order. The
    // index must be 0 or 1; it is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }

    // Exact, with no tolerance for rounding.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }
};

// The left operand is taken by value, so the compound operator changes a copy and the caller's
// vector stays as it was.
inline Vector2f operator+(Vector2f a, const Vector2f& b)
{
    return a += b;
}
inline Vector2f operator-(Vector2f a, const Vector2f& b)
{
    return a -= b;
}
inline Vector2f operator-(const Vector2f& a)
{
    return Vector2f(-a.x, -a.y);
}
inline Vector2f operator*(Vector2f a, float s)
{
    return a *= s;
}
inline Vector2f operator*(float s, Vector2f a)
{
    return a *= s;
}
inline Vector2f operator/(Vector2f a, float s)
{
    return a /= s;
}

inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float SqrMagnitude(const Vector2f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector2f& v)
{
    return std::sqrt(SqrMagnitude(v));
}
