// What skinned meshes ask of an Animator whose hierarchy is stripped: the
// avatar skeleton nodes of their bones, the Animator's job fence, and the
// skinning matrices of the evaluated skeleton pose.
#pragma once

#include <cstdint>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/AnimationBindingInterface.h"

class Animator;

// False for an Animator that keeps its transform hierarchy, and (with an
// error) when a bone is not in the avatar skeleton.
bool GetSkeletonNodeIndices(Animator& animator, const uint32_t* hashes, int count, uint16_t* indices);
JobFence& GetAnimatorFence(Animator& animator);

// Fills the record's output; the caller keeps the record.
void ComputeSkinPose(const SkinPoseJobRecord& record);
// The skin pose job: ComputeSkinPose, then the record's shared mesh data
// reference and the record itself are released.
void SkinPoseJob(void* record);
