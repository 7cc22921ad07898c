// From a clip playable's normalized time to the clip time its curves are
// sampled at (looping, cycle offsets, playing backwards), the motion across
// loop boundaries, and the root motion of a generic rig between two
// evaluations. Humanoid clips use the same time rules (HumanClip.h).
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
#include "Runtime/Kinetra/Motion/RootMotionFrame.h"

namespace kinetra
{
// What the clip playable passes for one evaluation.
struct ClipMotionInput
{
    // Normalized times in cycles, not wrapped (1.25 is a quarter into the
    // second cycle, negative before the start).
    float time = 0;
    float previousTime = 0;
    // Match-target part 0..5: root, body, left foot, right foot, left hand,
    // right hand; the caller clamps.
    int32_t targetIndex = 0;
    // 1.0 means the clip's end.
    float targetTime = 1;
    float speed = 1;
    uint8_t mirror = 0;
    // Added to the clip's own cycle offset.
    float cycleOffset = 0;
};

// The clip time in seconds of normalized time `time`; stores the phase in
// `normalized` and the whole cycles of time + cycle offset in `cycles`.
// With `loop` the phase is the signed fraction of time + offset (plus one
// when `negative`), without it time clamped to 0..1; a negative speed
// (-0 included) plays it from the end.
float ClipTimeFromNormalized(bool loop, float& normalized, float& cycles, bool negative, float time, float start,
                             float stop, float cycleOffset, float speed);
// The identity below 1; the cycle itself for 1 (scale included); else the
// cycle's translation and rotation composed `count` times, scale 1.
xform RepeatCycleX(const xform& cycle, int32_t count);
// The motion from `previous` to `current` across `boundaries` loop ends of
// the cycle from `start` to `stop`.
xform LoopedMotionDelta(const xform& current, const xform& previous, const xform& start, const xform& stop,
                        uint32_t boundaries);

// Both times of one evaluation mapped by the clip's settings.
struct ClipTimes
{
    float phase = 0, previousPhase = 0;
    float clipTime = 0, previousClipTime = 0;
    // Whole cycles of the current time minus those of the previous.
    int32_t boundaries = 0;
};
ClipTimes MapClipTimes(const ClipMuscleConstant& constant, const ClipMotionInput& input);

// A transform made a root-motion transform by the clip's settings: yaw
// only, measured from the start's when asked, turned by the orientation
// offset, raised by the level, and frozen at the processed start where the
// loop flags bake it into the pose; scale 1. `start` is the raw start;
// `processedStart` is null while the start itself is processed.
xform RootMotionX(const ClipMuscleConstant& constant, const xform& x, const xform& start, const xform* processedStart);

// A generic rig's root motion: deltaTime, velocity, angularVelocity,
// motionX, motionStartX and motionStopX.
void EvaluateGenericRootMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, RootMotionFrame& frame,
                               ClipCache& cache);
// A humanoid clip's motion, body and feet at the previous time, into
// previousMotionX, previousRootX, leftFootX and rightFootX.
void SamplePreviousHumanMotion(const ClipMuscleConstant& constant, const ClipMotionInput& input, RootMotionFrame& frame,
                               ClipCache& cache);

// The step's delta with its rotation divided by its w (0 taken as 1e-6),
// then, for root-driven motion, yaw only with the loop flags' components
// cleared; the rotation (x, y, z, 1) normalised.
xform FinishMotionDelta(const ClipMuscleConstant& constant, xform delta, bool rootDriven);
// (time - previousTime) x clip length / |speed|, 0 for speed 0.
float MotionDeltaTime(const ClipMuscleConstant& constant, const ClipMotionInput& input);
}
