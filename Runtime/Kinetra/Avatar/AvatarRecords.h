// The records one Animator keeps next to its shared AvatarConstant: the
// input it fills every frame, the memory that survives from frame to frame
// (and can be written into a blob), the scratch poses of the workspace and
// the output that receives values, root motion, human poses and the final
// skeleton pose; and the EvaluationOutput every playable evaluates into.
// All come from one allocator and go back to it; destroy accepts null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Human/HumanPose.h"
#include "Runtime/Kinetra/Motion/RootMotionFrame.h"
#include "Runtime/Kinetra/Values/ValueArray.h"
#include "Runtime/Serialize/BlobBuildTransfer.h"

namespace kinetra
{
struct AvatarInput
{
    float m_DeltaTime = 0;
    // The Animator's own; nothing here reads them.
    int32_t m_TargetIndex = -1;
    float m_TargetTime = 1;
    float m_Speed = 1;
    bool m_FootStabilization = false;
    bool m_BodyFromFullPose = false;
    bool m_LinearVelocityBlending = false;
    bool m_FootIKActive = false;
};

struct AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    // The right foot's share of the pivot.
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

struct AvatarWorkspace
{
    SkeletonPose* m_LocalPose = nullptr;
    SkeletonPose* m_GlobalPose = nullptr;
    SkeletonPose* m_ScratchPose = nullptr;
    xform m_NextAvatarX;
    bool m_ComputeGoalHints = false;
    bool m_PostProcess = false;
    bool m_PendingApply = false;
};

struct AvatarOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    SkeletonPose* m_AvatarPose = nullptr;
    SkeletonMatrixPose* m_AvatarMatrixPose = nullptr;
    RootMotionFrame* m_Motion = nullptr;
    HumanPose* m_BodyPose = nullptr;
    HumanPose* m_Pose = nullptr;
};

struct EvaluationOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    RootMotionFrame* m_Motion = nullptr;
    HumanPose* m_Pose = nullptr;
    HumanPose* m_BodyPose = nullptr;
};

AvatarInput* CreateAvatarInput(memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
// The three poses (of the human skeleton) only for a human avatar with an
// avatar skeleton.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
// A matrix pose without a transform hierarchy, else a pose of the avatar
// skeleton for a human; a RootMotionFrame for a human, a root-motion node or
// applied root motion; the two human poses for a human. The values and mask
// are attached by the caller.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool hasTransformHierarchy, bool applyRootMotion,
                                 memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

// Values and mask for the constant; a RootMotionFrame when motion is wanted
// (bit 0) or the avatar is human; for a human the pose and, unless bit 0 of
// `noBodyPose`, the body pose.
EvaluationOutput* AllocEvaluationOutput(const ValueArrayConstant& constant, uint32_t wantsMotion, bool isHuman,
                                        uint32_t noBodyPose, memory::Allocator& allocator);
void FreeEvaluationOutput(EvaluationOutput* output, memory::Allocator& allocator);
void CopyEvaluationOutput(const EvaluationOutput& source, EvaluationOutput& destination, bool hasMotion, bool isHuman,
                          const HumanPoseMask& mask);

// The size of a blob being planned: members add their size at their
// alignment; a member met with skipNext set adds nothing and clears it.
struct BlobSizePass
{
    size_t size = 0;
    bool skipNext = false;
    const char* label = "";
};
void SizeXform(BlobSizePass& pass);
void SizeXformField(BlobSizePass& pass);
void SizeAvatarMemory(const AvatarMemory& memory, BlobSizePass& pass);

// The memory's blob: three transforms (t, q, s; each float4 aligned to 16),
// the pivot, the weight and the two flags, 166 bytes from a block start. A
// structure met with a block pending reserves its block first.
void WriteFloat4(const float4& value, BlobBuildTransfer& transfer);
void WriteXform(const xform& value, BlobBuildTransfer& transfer);
void WriteAvatarMemory(const AvatarMemory& memory, BlobBuildTransfer& transfer);
// A block of count 32-bit values (aligned to 4), nothing for none.
void WriteUInt32Array(const uint32_t* values, uint32_t count, BlobBuildTransfer& transfer);
}
