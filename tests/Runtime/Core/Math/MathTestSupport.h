// Reference rotations built straight from sines and cosines, and small
// helpers shared by the math tests.
#pragma once

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cmath>
#include <random>

// Takes the other two axes in cyclic order, so a positive angle turns i towards j: axis 2 turns x
// towards y, axis 1 turns z towards x. The row and column of the axis itself are not written, so
// this relies on a new Matrix3x3f being the identity.
inline Matrix3x3f AxisRotation(int axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix3x3f m;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m.Get(i, i) = c;
    m.Get(i, j) = -s;
    m.Get(j, i) = s;
    m.Get(j, j) = c;
    return m;
}

inline Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return out;
}

inline Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Summing in double leaves the rounding to float as practically the only error in the
            // reference product.
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.Get(r, k)) * double(b.Get(k, c));
            out.Get(r, c) = float(sum);
        }
    return out;
}

inline float MaxDifference(const Matrix3x3f& a, const Matrix3x3f& b)
{
    float worst = 0;
    for (int i = 0; i < 9; ++i)
        worst = std::fmax(worst, std::fabs(a[i] - b[i]));
    return worst;
}

// Compares all sixteen elements, so a wrong last row counts too.
inline float MaxDifference(const Matrix4x4f& a, const Matrix4x4f& b)
{
    float worst = 0;
    for (int i = 0; i < 16; ++i)
        worst = std::fmax(worst, std::fabs(a[i] - b[i]));
    return worst;
}

inline float RandomFloat(std::mt19937& random, float low, float high)
{
    // The generator carries the only state between calls, so a fixed seed repeats a test's values.
    return std::uniform_real_distribution<float>(low, high)(random);
}
