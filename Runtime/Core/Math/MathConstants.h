// Single-precision constants shared by the math code. The float values are
// the ones the stored angles and curves were computed with.
#pragma once

#include <cmath>

constexpr float kPI = 3.14159265358979323846f;
constexpr float k2PI = 6.2831855f; // 2 pi rounded to float
constexpr float kDeg2Rad = kPI / 180.0f;
constexpr float kRad2Deg = 180.0f / kPI;

inline bool CompareApproximately(float a, float b, float epsilon = 1e-6f)
{
    return std::fabs(a - b) <= epsilon;
}

template <class T>
inline T Clamp(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

inline float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}
