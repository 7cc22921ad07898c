// The wind simulation of one tree: transitions of direction and strength
// towards the target the wind manager gives, random gusts, ten oscillators
// whose speeds follow curves over the combined strength, and the fifteen
// shader vectors the tree shaders read. The parameter block comes with the
// tree's wind asset and is never changed by the simulation.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

// Float positions in the parameter block.
enum SpeedTreeWindParameter : int
{
    kWindStrengthTransitionTime = 0,
    kWindDirectionTransitionTime = 1,
    kWindAnchorOffset = 2,
    kWindAnchorDistanceScale = 3,
    kWindOscillatorSpeedCurves = 4, // ten curves, 10 samples each
    kWindGlobalDivisor = 104,
    kWindGlobalScalar = 105,
    kWindGlobalCurve = 106,
    kWindBranch1Curves = 116, // 116, 126, 136, 146
    kWindBranch1Scalars = 156,
    kWindBranch2Curves = 159, // 159, 169, 179
    kWindBranch2Scalars = 189,
    kWindLeaf1Curves = 192, // 192, 202, 212, 222, 232
    kWindLeaf1TwitchScalar = 242,
    kWindLeaf1RippleScalar = 247,
    kWindLeaf2Curves = 248, // 248, 258, 268, 278, 288
    kWindLeaf2TwitchScalar = 298,
    kWindLeaf2RippleScalar = 303,
    kWindFrondRippleCurve = 304,
    kWindFrondRippleScalars = 314,
    kWindGroundOffsetSpeed = 320,
    kWindGustFrequency = 326, // percent per advance
    kWindGustStrengthMin = 327,
    kWindGustStrengthMax = 328,
    kWindGustDurationMin = 329,
    kWindGustDurationMax = 330,
    kWindGustRiseScale = 331,
    kWindGustFallScale = 332,
    kWindAnchorBase = 333,
    kWindAnchorScale = 336,
    kWindParameterCount = 337,
};
constexpr int kWindCurveSamples = 10;
constexpr int kWindOscillatorCount = 10;
constexpr int kWindOptionCount = 28;
// Option bytes that scale the branch adherences by the anchor scale.
constexpr int kWindOptionScaleBranch1Adherence = 3;
constexpr int kWindOptionScaleBranch2Adherence = 9;

enum SpeedTreeWindOutput : int
{
    kWindOutVector = 0,
    kWindOutGlobal,
    kWindOutBranch,
    kWindOutBranchTwitch,
    kWindOutBranchWhip,
    kWindOutBranchAnchor,
    kWindOutBranchAdherences,
    kWindOutTurbulences,
    kWindOutLeaf1Ripple,
    kWindOutLeaf1Tumble,
    kWindOutLeaf1Twitch,
    kWindOutLeaf2Ripple,
    kWindOutLeaf2Tumble,
    kWindOutLeaf2Twitch,
    kWindOutFrondRipple,
    kWindOutputCount,
};

struct SpeedTreeWind
{
    float parameters[kWindParameterCount] = {};
    uint8_t options[kWindOptionCount] = {};

    float strength = 0;
    Vector3f direction{0, 0, 0};
    double lastUpdateTime = -1.0; // -1: never advanced
    bool gustsEnabled = false;    // the wind asset turns gusts on

    float gust = 0;
    double gustTarget = 0;
    double gustRiseEnd = 0, gustFallEnd = 0, gustStartTime = 0, gustStartValue = 0, gustHoldEnd = 0;

    float targetStrength = 0;
    double strengthStartTime = 0, strengthEndTime = 0;
    float startStrength = 0;

    Vector3f targetDirection{0, 0, 0};
    Vector3f midDirection{0, 0, 0};
    double directionStartTime = 0, directionEndTime = 0;
    Vector3f startDirection{0, 0, 0};

    Vector2f groundOffset{0, 0};
    float oscillatorIncrements[kWindOscillatorCount] = {};
    float oscillatorTimes[kWindOscillatorCount] = {};

    Vector4f outputs[kWindOutputCount] = {};
};

// Starts the transitions towards a new direction (unit or zero) and strength.
void SetWindTarget(SpeedTreeWind& wind, const Vector3f& direction, float strength);
// Advances the simulation to time and recomputes the outputs; a wind that is
// not enabled only takes the time.
void AdvanceWind(SpeedTreeWind& wind, bool enabled, double time);
void UpdateGust(SpeedTreeWind& wind, double time, double delta);
// The curve of ten samples starting at a parameter position, at a strength
// in 0..1.
float SampleWindCurve(const SpeedTreeWind& wind, int position, float strength);

// The process-wide gust generator: uniform in [0, 1); restarts from its
// initial state (for tests).
float NextWindRandom();
void ResetWindRandom();

// The shader property names of the outputs, in output order.
const char* GetWindOutputName(int output);
