// KovexEngine.Mathf: the static math functions of scripts, single precision
// unless a function says otherwise, and Mathf.Epsilon, which the static
// constructor takes from FloatLimits (the smallest normal float, as the
// flush-to-zero flag is set). Value-type operations that call Mathf first
// make sure the class is initialised (MathfClassInit: one flag test after
// the first use).
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/zarvik/ManagedCode.h"

namespace KovexEngine
{
struct Mathf : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

struct MathfStatics
{
    float Epsilon;
};

// FloatLimits' three constants.
inline constexpr float kFloatMinNormal = 1.17549435e-38f;   // bits 0x00800000
inline constexpr float kFloatMinDenormal = 1.40129846e-45f; // bits 0x00000001
inline constexpr bool kFloatFlushToZero = true;

inline void MathfClassInit()
{
    zarvik::ClassInit(Mathf::zarvik_class);
}
float Mathf_get_Epsilon();

inline float Mathf_Sin(ZarvikObject*, float f, const ZarvikMethod*)
{
    return static_cast<float>(std::sin(static_cast<double>(f)));
}
inline float Mathf_Cos(ZarvikObject*, float f, const ZarvikMethod*)
{
    return static_cast<float>(std::cos(static_cast<double>(f)));
}
inline float Mathf_Acos(ZarvikObject*, float f, const ZarvikMethod*)
{
    return static_cast<float>(std::acos(static_cast<double>(f)));
}
inline float Mathf_Sqrt(ZarvikObject*, float f, const ZarvikMethod*)
{
    return std::sqrt(f);
}
inline float Mathf_Abs(ZarvikObject*, float f, const ZarvikMethod*)
{
    return std::fabs(f);
}
inline float Mathf_Min(ZarvikObject*, float a, float b, const ZarvikMethod*)
{
    return a < b ? a : b;
}
inline float Mathf_Max(ZarvikObject*, float a, float b, const ZarvikMethod*)
{
    return a > b ? a : b;
}
inline int32_t Mathf_MinInt(ZarvikObject*, int32_t a, int32_t b, const ZarvikMethod*)
{
    return a < b ? a : b;
}
inline int32_t Mathf_MaxInt(ZarvikObject*, int32_t a, int32_t b, const ZarvikMethod*)
{
    return a > b ? a : b;
}
inline float Mathf_Ceil(ZarvikObject*, float f, const ZarvikMethod*)
{
    return std::ceil(f);
}
inline float Mathf_Floor(ZarvikObject*, float f, const ZarvikMethod*)
{
    return std::floor(f);
}
inline float Mathf_Sign(ZarvikObject*, float f, const ZarvikMethod*)
{
    return f >= 0.0f ? 1.0f : -1.0f;
}
// min is tested first: with min > max, values below min give min and all
// others give max.
inline float Mathf_Clamp(ZarvikObject*, float value, float min, float max, const ZarvikMethod*)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}
inline int32_t Mathf_ClampInt(ZarvikObject*, int32_t value, int32_t min, int32_t max, const ZarvikMethod*)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}
inline float Mathf_Clamp01(ZarvikObject*, float value, const ZarvikMethod*)
{
    if (value < 0.0f)
        return 0.0f;
    return Mathf_Min(nullptr, value, 1.0f, nullptr);
}
inline float Mathf_Lerp(ZarvikObject*, float a, float b, float t, const ZarvikMethod*)
{
    return a + (b - a) * Mathf_Clamp01(nullptr, t, nullptr);
}
inline float Mathf_Repeat(ZarvikObject*, float t, float length, const ZarvikMethod*)
{
    return t - std::floor(t / length) * length;
}
inline float Mathf_InverseLerp(ZarvikObject*, float a, float b, float value, const ZarvikMethod*)
{
    if (a != b)
        return Mathf_Clamp01(nullptr, (value - a) / (b - a), nullptr);
    return 0.0f;
}

void RegisterMathf(ZarvikImage* image);
}

#include "scripts/engine/Math/FloatLimits.bindings.h"
#include "scripts/engine/Math/Mathf.bindings.h"
