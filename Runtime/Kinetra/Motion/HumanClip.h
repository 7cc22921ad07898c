// A humanoid clip's sampled values turned into a human pose relative to the
// character's motion transform, with the step's root motion, the match
// target and the feet's speeds. The clip playable samples the clip at the
// current time and calls SamplePreviousHumanMotion first.
#pragma once

#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
#include "Runtime/Kinetra/Human/HumanPose.h"
#include "Runtime/Kinetra/Motion/ClipMotion.h"
#include "Runtime/Kinetra/Motion/RootMotionFrame.h"

namespace kinetra
{
// `values`: the clip's samples at the current time, ClipCurveCount of them.
// On entry the frame's previousMotionX, previousRootX, leftFootX and
// rightFootX hold the raw samples at the previous time. Writes the pose and
// the frame's deltaTime, velocity, angularVelocity, motionX, targetX,
// leftFootX, rightFootX, footSpeeds and, without motion curves,
// horizontalWeight. `cache` samples the match target.
void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipMotionInput& input, const float* values,
                       RootMotionFrame& frame, HumanPose& pose, ClipCache& cache);
}
