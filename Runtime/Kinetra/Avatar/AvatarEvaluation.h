// The steps that turn an Animator's evaluated AvatarOutput into a moved
// avatar and a final skeleton pose, in calling order: predict the avatar
// transform around the feet pivot, integrate the root motion, retarget the
// human pose (with foot stabilisation and spacing), run the goal and
// look-at pass, and write the human skeleton into the avatar's pose. Each
// touches only one Animator's records; all but the root-motion step do
// nothing for an avatar that is not human.
#pragma once

#include "Runtime/Kinetra/Avatar/AvatarRecords.h"

namespace kinetra
{
void ComputeAvatarX(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                    AvatarWorkspace& workspace, AvatarOutput& output);
void ApplyAvatarMotion(const AvatarConstant& constant, const AvatarInput& input, const AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace);
void RetargetAvatar(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, bool bodyFromFullPose);
// Goal 0 (left) or 1 (right): weights 1, the goal held near the remembered
// foot as fast as the avatar and the clip's foot move, then spaced.
void StabilizeFootGoal(int side, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                       const AvatarWorkspace& workspace, AvatarOutput& output);
void AvatarGoalPass(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, bool computeHints);
void WriteAvatarSkeleton(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                         AvatarMemory& memory, AvatarWorkspace& workspace);
}
