// Mathf: the functions that are not inline and the static constructor that
// sets Epsilon; the registrations of Mathf and FloatLimits come from their
// tables.
#include <cmath>
#include <limits>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "scripts/engine/Math/Mathf.h"

namespace KovexEngine
{
#include "scripts/engine/Math/FloatLimits.bindings.inc"
#include "scripts/engine/Math/Mathf.bindings.inc"

namespace
{
// A float or double to a 32-bit int as the device's conversion does it:
// towards zero, saturating at the ends of the range, NaN as 0.
int32_t MathfTruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Half to even, in double precision.
double MathfRoundHalfEven(float f)
{
    const double value = f;
    double integral;
    const double fraction = std::modf(value, &integral);
    if (value >= 0.0)
    {
        if (fraction != 0.5)
            return std::floor(value + 0.5);
        return std::fmod(integral, 2.0) == 0.0 ? integral : integral + 1.0;
    }
    if (fraction != -0.5)
        return std::ceil(value - 0.5);
    return std::fmod(integral, 2.0) == 0.0 ? integral : integral - 1.0;
}

float MathfArrayPick(ZarvikArray* values, bool smallest)
{
    zarvik::NullCheck(values);
    const int64_t length = static_cast<int64_t>(values->max_length);
    if (length == 0)
        return 0.0f;
    float picked = zarvik::ArrayAt<float>(values, 0);
    for (int64_t i = 1; i < length; ++i)
    {
        const float value = zarvik::ArrayAt<float>(values, i);
        if (smallest ? value < picked : value > picked)
            picked = value;
    }
    return picked;
}
}

// Runs once, before the first use of the class; writes the block directly,
// as asking for the statics here would wait for this very constructor.
void Mathf_cctor(ZarvikObject*, const ZarvikMethod*)
{
    static_cast<MathfStatics*>(Mathf::zarvik_class->static_fields)->Epsilon =
        kFloatFlushToZero ? kFloatMinNormal : kFloatMinDenormal;
}

float Mathf_get_Epsilon()
{
    return zarvik::Statics<MathfStatics>(Mathf::zarvik_class)->Epsilon;
}

float Mathf_MinArray(ZarvikObject*, ZarvikArray* values, const ZarvikMethod*)
{
    return MathfArrayPick(values, true);
}

float Mathf_MaxArray(ZarvikObject*, ZarvikArray* values, const ZarvikMethod*)
{
    return MathfArrayPick(values, false);
}

float Mathf_Pow(ZarvikObject*, float f, float p, const ZarvikMethod*)
{
    return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
}

float Mathf_Log(ZarvikObject*, float f, const ZarvikMethod*)
{
    return static_cast<float>(std::log(static_cast<double>(f)));
}

// A zero quotient comes back as +0.
float Mathf_LogBase(ZarvikObject*, float f, float p, const ZarvikMethod*)
{
    const double quotient = std::log(static_cast<double>(f)) / std::log(static_cast<double>(p));
    return quotient == 0.0 ? 0.0f : static_cast<float>(quotient);
}

int32_t Mathf_CeilToInt(ZarvikObject*, float f, const ZarvikMethod*)
{
    return MathfTruncateToInt(std::ceil(f));
}

int32_t Mathf_FloorToInt(ZarvikObject*, float f, const ZarvikMethod*)
{
    return MathfTruncateToInt(std::floor(f));
}

float Mathf_Round(ZarvikObject*, float f, const ZarvikMethod*)
{
    return static_cast<float>(MathfRoundHalfEven(f));
}

int32_t Mathf_RoundToInt(ZarvikObject*, float f, const ZarvikMethod*)
{
    return MathfTruncateToInt(MathfRoundHalfEven(f));
}

// |b - a| below a relative 1e-6 or, near zero, Epsilon x 8 (9.403955e-38).
bool Mathf_Approximately(ZarvikObject*, float a, float b, const ZarvikMethod*)
{
    const float relative = 1e-6f * Mathf_Max(nullptr, std::fabs(a), std::fabs(b), nullptr);
    return std::fabs(b - a) < Mathf_Max(nullptr, relative, Mathf_get_Epsilon() * 8.0f, nullptr);
}

// A critically damped spring towards target. An overshoot lands on target
// with the velocity (output - target) / deltaTime: 0, or NaN when deltaTime
// is 0. The overshoot test uses target as passed in.
float Mathf_SmoothDamp(ZarvikObject*, float current, float target, float* currentVelocity, float smoothTime,
                       float maxSpeed, float deltaTime, const ZarvikMethod*)
{
    zarvik::NullCheck(currentVelocity);
    smoothTime = Mathf_Max(nullptr, 0.0001f, smoothTime, nullptr);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float factor = 1.0f / (1.0f + x + x * (x * 0.48f) + x * (x * (x * 0.235f)));
    float change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    if (change > maxChange)
        change = maxChange;
    if (change < -maxChange)
        change = -maxChange;
    const float movedTarget = current - change;
    const float temp = (*currentVelocity + omega * change) * deltaTime;
    float output = movedTarget + (change + temp) * factor;
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        *currentVelocity = (output - target) / deltaTime;
    }
    else
    {
        *currentVelocity = (*currentVelocity - omega * temp) * factor;
    }
    return output;
}

void RegisterMathf(ZarvikImage* image)
{
    DeclareFloatLimitsClass(image);
    DeclareMathfClass(image);
}
}
