// What skinned meshes ask of an Animator whose hierarchy is stripped: the
// avatar skeleton nodes of their bones, the Animator's job fence, and the
// skinning matrices of the evaluated skeleton pose.
#pragma once

#include <cstdint>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class Animator;

// False for an Animator that keeps its transform hierarchy, and (with an
// error) when a bone is not in the avatar skeleton.
bool GetSkeletonNodeIndices(Animator& animator, const uint32_t* hashes, int count, uint16_t* indices);
JobFence& GetAnimatorFence(Animator& animator);

struct SkinPoseJobRecord
{
    Animator* animator = nullptr;
    const int32_t* boneNodeIndices = nullptr;
    int32_t rootNodeIndex = 0;
    int32_t boneCount = 0;
    // One bind pose per bone; null when none are wanted.
    const Matrix4x4f* bindPoses = nullptr;
    uint8_t globalPose = 0;
    Matrix4x4f* output = nullptr;
};

// Fills the record's output; the caller owns the record.
void SkinPoseJob(SkinPoseJobRecord& record);
