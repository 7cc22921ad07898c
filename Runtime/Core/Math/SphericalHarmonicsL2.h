// Second-order spherical harmonics lighting: nine coefficients per colour
// channel, red 0-8, then green, then blue. Within a channel: 0 the constant;
// 1, 2, 3 the linear terms in y, z, x; 4-8 the quadratic terms in x*y, y*z,
// 3z^2 - 1, x*z and x^2 - y^2.
#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class SphericalHarmonicsL2
{
public:
    static constexpr int kCoefficientCount = 9;
    static constexpr int kChannelCount = 3;
    static constexpr int kFloatCount = kCoefficientCount * kChannelCount;

    float sh[kFloatCount];

    SphericalHarmonicsL2() { SetZero(); }

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoefficientCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoefficientCount + index]; }

    void SetZero();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);

    // Coefficient 0 of each channel takes the colour's channel.
    void AddAmbient(const ColorRGBAf& color);

    // First-order rows, one per channel, as (constant, x, y, z): they go to
    // coefficients 0, 3, 1 and 2, scaled by weight.
    void AddL1Weighted(const Vector4f rows[kChannelCount], float weight);

    // A directional light from a unit direction, projected onto the nine basis
    // functions with the windowing used by the light probes.
    void AddDirectional(const Vector3f& direction, const ColorRGBAf& color);

    bool operator==(const SphericalHarmonicsL2& other) const;
    bool operator!=(const SphericalHarmonicsL2& other) const { return !(*this == other); }
};
