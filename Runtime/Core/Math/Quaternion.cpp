#include "Runtime/Core/Math/Quaternion.h"

#include <cmath>

Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float k = Dot(a, b);
    Quaternionf to = b;
    if (k < 0.0f)
    {
        k = -k;
        to = -b;
    }
    if (k < 0.95f)
    {
        const float angle = std::acos(k);
        return (a * std::sin((1.0f - t) * angle) + to * std::sin(t * angle)) / std::sin(angle);
    }
    return Normalize(a + (to - a) * t);
}
