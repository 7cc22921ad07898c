/*
 * Simulates wind for a tree and turns it into shader vectors. SetWindTarget only records where
 * direction and strength should go and how long that takes; AdvanceWind does the moving, in a
 * fixed order: gust, direction, strength, oscillators, outputs. Gust and strength are added and
 * clamped to one value in 0..1, at which the parameter curves are sampled. All state lives in the
 * SpeedTreeWind passed in, except the random generator, which is shared, so the gusts of one tree
 * depend on the draws made for others.
 */
#include "Runtime/Renderers/SpeedTreeWind.h"

#include <algorithm>
#include <cmath>

namespace
{
// xorshift128 with seed 0 extended by s' = s x 1812433253 + 1.
struct WindRandom
{
    // The second step gives 1 x 1812433253 + 1 = 0x6C078966. At least one word must be nonzero,
    // since xorshift never leaves the all-zero state.
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
};
WindRandom g_WindRandom;

// One draw uniform in [a, b].
float WindUniform(float a, float b)
{
    // The draw weights a, not b: for a = 2, b = 4 and r = 0.25 the result is 0.5 + 3 = 3.5.
    const float r = NextWindRandom();
    return a * r + b * (1.0f - r);
}

float WindClamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Time fractions are clamped in double and narrowed only afterwards.
float WindClamp01(double v)
{
    return float(std::min(1.0, std::max(0.0, v)));
}

// A wind without direction has a zero vector, which stays zero here instead of being divided by
// its length.
Vector3f WindNormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0, 0, 0);
}

float GustCurve(double u)
{
    return float(1.0 / (1.0 + std::exp(-(12.0 * u - 6.0))));
}

// Holds 0 before the start and 1 after the end; from 10 to 14, time 11 gives 0.25. The equality
// test also avoids 0 / 0 for a new wind, whose times are all 0.
float TransitionFraction(double time, double start, double end)
{
    // A transition of no length has arrived.
    return start == end ? 1.0f : WindClamp01((time - start) / (end - start));
}

// A leaf group's ripple, tumble and twitch vectors, driven by three
// oscillators from firstOscillator; the twitch speed is relative to the
// third one's speed.
void WriteLeafOutputs(const SpeedTreeWind& wind, float A, int curves, int twitchScalar, int rippleScalar,
                      int firstOscillator, Vector4f* out)
{
    const float* P = wind.parameters;
    const float* t = wind.oscillatorTimes + firstOscillator;
    auto C = [&](int position) { return SampleWindCurve(wind, position, A); };
    const float kTiny = 1.0f / 8388608.0f;
    // For leaf group 1 this is oscillator 5, whose curve starts at 4 + 5 x 10 = 54.
    const float speed = C(kWindOscillatorSpeedCurves + (firstOscillator + 2) * kWindCurveSamples);
    out[0].x = t[0];
    out[0].y = C(curves);
    out[0].z = P[rippleScalar];
    out[1] = Vector4f(t[1], C(curves + 10), C(curves + 20), C(curves + 30));
    out[2].x = C(curves + 40);
    // The speed is a divisor, so one below 2^-23 yields 0 instead of a huge or infinite value.
    out[2].y = speed < kTiny ? 0.0f : 10.0f * P[twitchScalar] / speed;
    out[2].z = t[2];
}

void ComputeWindOutputs(SpeedTreeWind& wind, float A)
{
    const float* P = wind.parameters;
    auto C = [&](int position) { return SampleWindCurve(wind, position, A); };
    // Oscillator 0 drives the global vector, 1 and 2 the branches, 3 to 5 and 6 to 8 the two leaf
    // groups, and 9 the fronds.
    const float* t = wind.oscillatorTimes;
    Vector4f* out = wind.outputs;

    out[kWindOutVector] = Vector4f(wind.direction.x, wind.direction.y, wind.direction.z, A);
    out[kWindOutGlobal] =
        Vector4f(t[0], C(kWindGlobalCurve), P[kWindGlobalDivisor] == 0.0f ? 1.0f : 1.0f / P[kWindGlobalDivisor],
                 P[kWindGlobalScalar]);
    // The literal positions here and below are offsets into the branch blocks: 126 is
    // kWindBranch1Curves + 10, 159 is kWindBranch2Curves, and 157 is kWindBranch1Scalars + 1.
    out[kWindOutBranch] = Vector4f(t[1], C(126), t[2], C(159));
    out[kWindOutBranchTwitch] = Vector4f(P[157], P[158], P[190], P[191]);
    out[kWindOutBranchWhip].x = C(146);
    out[kWindOutBranchWhip].y = C(179);

    const Vector3f toward =
        WindNormalizeOrZero(Vector3f(wind.direction.x, wind.direction.y + P[kWindAnchorOffset], wind.direction.z));
    const Vector3f anchor = Vector3f(P[kWindAnchorBase], P[kWindAnchorBase + 1], P[kWindAnchorBase + 2]) +
                            toward * P[kWindAnchorScale] * P[kWindAnchorDistanceScale];
    // The anchor is stored as a unit direction with its length in w; an anchor at the origin
    // becomes all zeros.
    const float length = Magnitude(anchor);
    out[kWindOutBranchAnchor] = length > 0.0f
                                    ? Vector4f(anchor.x / length, anchor.y / length, anchor.z / length, length)
                                    : Vector4f(0, 0, 0, 0);

    Vector4f& adherences = out[kWindOutBranchAdherences];
    adherences.x = C(116);
    adherences.y = C(136) * (wind.options[kWindOptionScaleBranch1Adherence] != 0 ? P[kWindAnchorScale] : 1.0f);
    adherences.z = C(169) * (wind.options[kWindOptionScaleBranch2Adherence] != 0 ? P[kWindAnchorScale] : 1.0f);
    out[kWindOutTurbulences].x = P[156];
    out[kWindOutTurbulences].y = P[189];

    // Three consecutive outputs are written from the given pointer, so ripple, tumble and twitch
    // must stay adjacent and in this order in SpeedTreeWindOutput.
    WriteLeafOutputs(wind, A, kWindLeaf1Curves, kWindLeaf1TwitchScalar, kWindLeaf1RippleScalar, 3,
                     out + kWindOutLeaf1Ripple);
    WriteLeafOutputs(wind, A, kWindLeaf2Curves, kWindLeaf2TwitchScalar, kWindLeaf2RippleScalar, 6,
                     out + kWindOutLeaf2Ripple);
    out[kWindOutFrondRipple] =
        Vector4f(t[9], C(kWindFrondRippleCurve), P[kWindFrondRippleScalars], P[kWindFrondRippleScalars + 1]);
}
} // namespace

float NextWindRandom()
{
    WindRandom& r = g_WindRandom;
    const uint32_t t = r.x ^ (r.x << 11);
    r.x = r.y;
    r.y = r.z;
    r.z = r.w;
    r.w = r.w ^ (r.w >> 19) ^ t ^ (t >> 8);
    // The low 23 bits times 2^-23 fit a float exactly, so the largest result is 1 - 2^-23 and
    // never 1.
    return float(r.w & 0x7FFFFFu) * (1.0f / 8388608.0f);
}

void ResetWindRandom()
{
    g_WindRandom = WindRandom();
}

float SampleWindCurve(const SpeedTreeWind& wind, int position, float strength)
{
    const float* samples = wind.parameters + position;
    // Ten samples span nine intervals: strength 0.5 gives 4.5, halfway between samples 4 and 5.
    const float scaled = 9.0f * strength;
    const int i = int(scaled);
    // Strength 1 lands on index 9. Interpolating there would read samples[10], which belongs to
    // whatever follows the curve.
    if (i > 8)
        return samples[9];
    if (i < 0)
        return samples[0];
    const float f = scaled - float(i);
    return samples[i] * (1.0f - f) + samples[i + 1] * f;
}

void SetWindTarget(SpeedTreeWind& wind, const Vector3f& direction, float strength)
{
    // Only a changed target starts a transition, so passing the same one repeatedly does not
    // restart the clock. The start is the current direction, which lets an interrupted turn
    // continue without a jump.
    if (!(direction == wind.targetDirection))
    {
        wind.startDirection = wind.direction;
        wind.directionStartTime = wind.lastUpdateTime;
        wind.targetDirection = direction;
        wind.midDirection = WindNormalizeOrZero((wind.direction + direction) * 0.5f);
        // k is 0 for no turn, 0.5 for a right angle and 1 for a reversal. With a transition time
        // of 4, a right angle takes 4 x 0.75 = 3.
        const float k = 1.0f - (Dot(wind.direction, direction) + 1.0f) * 0.5f;
        wind.directionEndTime =
            wind.directionStartTime + wind.parameters[kWindDirectionTransitionTime] * (0.5f + 0.5f * k);
    }
    if (strength != wind.targetStrength)
    {
        wind.strengthStartTime = wind.lastUpdateTime;
        wind.startStrength = wind.strength;
        wind.strengthEndTime = wind.strengthStartTime + wind.parameters[kWindStrengthTransitionTime] *
                                                            (0.5f + 0.5f * std::fabs(strength - wind.strength));
        wind.targetStrength = strength;
    }
}

void UpdateGust(SpeedTreeWind& wind, double time, double delta)
{
    const float* P = wind.parameters;
    // A new gust may begin after the last one has faded or while it holds, but not while it rises
    // or falls.
    const bool outsideRise = time > wind.gustFallEnd || (time > wind.gustRiseEnd && time < wind.gustHoldEnd);
    // A positive delta cancels out, so a frequency of 5 means about a 5 percent chance per call.
    // With a delta of 0 the comparison is 0 < 0 and no gust starts.
    if (outsideRise && (1.0 - NextWindRandom()) * delta < P[kWindGustFrequency] * delta * 0.01)
    {
        wind.gustStartTime = time;
        wind.gustStartValue = wind.gust;
        // Capped so that gust and strength together stay within 1: at strength 0.7 a draw of 0.5
        // becomes 0.3.
        const float target =
            std::min(WindUniform(P[kWindGustStrengthMin], P[kWindGustStrengthMax]), 1.0f - wind.strength);
        wind.gustTarget = target;
        const float D = P[kWindStrengthTransitionTime] * (0.5f + 0.5f * std::fabs(target - wind.strength));
        // A gust that begins during a hold can aim below the current value; its move then takes
        // the fall scale.
        const float riseScale = target > wind.gust ? P[kWindGustRiseScale] : P[kWindGustFallScale];
        wind.gustRiseEnd = time + riseScale * WindUniform(D, 2.0f * D);
        wind.gustHoldEnd = wind.gustRiseEnd + WindUniform(P[kWindGustDurationMin], P[kWindGustDurationMax]);
        wind.gustFallEnd = wind.gustHoldEnd + P[kWindGustFallScale] * WindUniform(2.0f * D, 3.0f * D);
    }
    if (time < wind.gustRiseEnd)
    {
        const double u = (time - wind.gustStartTime) / (wind.gustRiseEnd - wind.gustStartTime);
        wind.gust = float(wind.gustStartValue + (wind.gustTarget - wind.gustStartValue) * GustCurve(u));
    }
    else if (time > wind.gustHoldEnd && 0.0 < wind.gustFallEnd && wind.gustHoldEnd < wind.gustFallEnd)
    {
        // During the hold neither branch runs and the gust keeps its value. The condition above
        // also rules out a zero-length fall, which would divide by zero here.
        const double u = (time - wind.gustHoldEnd) / (wind.gustFallEnd - wind.gustHoldEnd);
        wind.gust = float(wind.gustTarget * (1.0 - (0.5 * u + 0.5 * GustCurve(u))));
    }
    // Past the end of the fall u keeps growing and the formula turns negative, as at u = 2, where
    // it gives about -0.5 x target. This clamp is what brings the gust to rest at 0.
    wind.gust = WindClamp01(wind.gust);
}

void AdvanceWind(SpeedTreeWind& wind, bool enabled, double time)
{
    const double delta = wind.lastUpdateTime == -1.0 ? 0.0 : time - wind.lastUpdateTime;
    // Taken even when disabled, so that enabling the wind later does not produce one huge step.
    wind.lastUpdateTime = time;
    if (!enabled)
        return;
    if (wind.gustsEnabled)
        UpdateGust(wind, time, delta);

    const float t = TransitionFraction(time, wind.directionStartTime, wind.directionEndTime);
    // The average of linear and smoothstep easing: t = 0.25 gives 0.125 + 0.078 = 0.203. The first
    // half of h leads to the middle direction, the second half on to the target.
    const float h = 0.5f * t + 0.5f * t * t * (3.0f - 2.0f * t);
    const Vector3f blended = h < 0.5f ? Lerp(wind.startDirection, wind.midDirection, 2.0f * h)
                                      : Lerp(wind.midDirection, wind.targetDirection, 2.0f * (h - 0.5f));
    wind.direction = WindNormalizeOrZero(blended);

    // A strength transition of no length (a transition time of 0) has
    // arrived, as a direction one does, rather than holding the start
    // strength for good.
    const float w = TransitionFraction(time, wind.strengthStartTime, wind.strengthEndTime);
    const float c = w * w * (3.0f - 2.0f * w);
    wind.strength = wind.targetStrength * c + wind.startStrength * (1.0f - c);

    const float A = WindClamp01(wind.gust + wind.strength);
    const float ground = float(delta) * wind.parameters[kWindGroundOffsetSpeed] * A;
    wind.groundOffset.x += ground * wind.direction.x;
    wind.groundOffset.y += ground * wind.direction.y;

    for (int k = 0; k < kWindOscillatorCount; ++k)
    {
        // Phases are accumulated instead of computed as time x speed, so a change in strength
        // alters the pace without making the phase jump.
        const float increment =
            float(delta) * SampleWindCurve(wind, kWindOscillatorSpeedCurves + k * kWindCurveSamples, A);
        wind.oscillatorIncrements[k] = increment;
        wind.oscillatorTimes[k] += increment;
    }
    // Must come last, as it reads the direction and oscillator times updated above.
    ComputeWindOutputs(wind, A);
}

const char* GetWindOutputName(int output)
{
    // The order must follow SpeedTreeWindOutput. An output added there without a name here would
    // leave a null entry.
    static const char* const kNames[kWindOutputCount] = {
        "_ST_WindVector",      "_ST_WindGlobal",       "_ST_WindBranch",           "_ST_WindBranchTwitch",
        "_ST_WindBranchWhip",  "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
        "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble",  "_ST_WindLeaf1Twitch",      "_ST_WindLeaf2Ripple",
        "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple",
    };
    return output >= 0 && output < kWindOutputCount ? kNames[output] : "";
}
