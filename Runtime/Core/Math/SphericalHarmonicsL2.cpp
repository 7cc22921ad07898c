/*
 * Accumulates lighting into one flat array of coefficients. Whole-set operations run over the
 * array without regard to channel, while the light-adding methods address it by channel and
 * coefficient. Contributions add to what is there, so a fresh sum has to start from zero.
 */
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

#include <cstring>

void SphericalHarmonicsL2::SetZero()
{
    std::memset(sh, 0, sizeof(sh));
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    // Alpha is ignored.
    GetCoefficient(0, 0) += color.r;
    GetCoefficient(1, 0) += color.g;
    GetCoefficient(2, 0) += color.b;
}

void SphericalHarmonicsL2::AddL1Weighted(const Vector4f rows[kChannelCount], float weight)
{
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        // The row's x, y, z order differs from the stored y, z, x order, hence the crossed
        // indices. A row (1, 2, 3, 4) at weight 0.5 adds 0.5 to coefficient 0, 1 to 3, 1.5 to 1
        // and 2 to 2.
        GetCoefficient(channel, 0) += rows[channel].x * weight;
        GetCoefficient(channel, 3) += rows[channel].y * weight;
        GetCoefficient(channel, 1) += rows[channel].z * weight;
        GetCoefficient(channel, 2) += rows[channel].w * weight;
    }
}

void SphericalHarmonicsL2::AddDirectional(const Vector3f& direction, const ColorRGBAf& color)
{
    const float x = direction.x, y = direction.y, z = direction.z;
    const float basis[kCoefficientCount] = {
        0.2820948f,
        -0.9772050f * y,
        0.9772050f * z,
        -0.9772050f * x,
        1.0925485f * x * y,
        -1.0925485f * y * z,
        0.94617468f * (z * z - 1.0f / 3.0f),
        -1.0925485f * x * z,
        0.54627424f * (x * x - y * y),
    };
    // Signs match those in basis, so each product is positive before the direction's own sign;
    // change both tables together. A channel of 1 adds about 0.2353 to coefficient 0 whatever the
    // direction.
    const float factors[kCoefficientCount] = {0.28209478f,  -0.32573497f, 0.32573497f,  -0.32573497f, 0.27313709f,
                                              -0.27313709f, 0.07884789f,  -0.27313709f, 0.13656855f};
    const float channels[kChannelCount] = {color.r, color.g, color.b};
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        const float s = channels[channel] * 2.9567931f; // 16 pi / 17
        for (int k = 0; k < kCoefficientCount; ++k)
            GetCoefficient(channel, k) += s * basis[k] * factors[k];
    }
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const
{
    // Exact comparison: a set holding a NaN is unequal even to itself.
    for (int i = 0; i < kFloatCount; ++i)
        if (sh[i] != other.sh[i])
            return false;
    return true;
}
