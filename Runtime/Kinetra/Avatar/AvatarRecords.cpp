/*
 * Creates, copies and destroys the records an Animator evaluates with, and writes AvatarMemory
 * into a blob. Which optional parts a record gets depends on the avatar: human poses, root motion
 * and skeleton poses stay null where they do not apply, and the copying code here tests for that.
 * Each record is released with the allocator that built it, members before the record itself. In
 * the blob half, the Size functions compute a block's size before it is opened, so their member
 * order and alignment must match the Write functions.
 */
#include "Runtime/Kinetra/Avatar/AvatarRecords.h"

#include <new>

namespace kinetra
{
namespace
{
// Value-initialises the record in allocator memory, or returns null when there is no room. The
// Destroy functions hand the memory back without running a destructor, so a record type must not
// rely on one.
template <class T>
T* NewRecord(memory::Allocator& allocator, size_t align)
{
    void* memory = allocator.Allocate(sizeof(T), align);
    return memory != nullptr ? new (memory) T() : nullptr;
}

void SizeMember(BlobSizePass& pass, size_t size, size_t align)
{
    // The flag covers a single member: it is consumed here and that member adds nothing to the
    // size.
    if (pass.skipNext)
    {
        pass.skipNext = false;
        return;
    }
    // Rounds up to the alignment, then adds the member: at size 5, a 4-byte member aligned to 4
    // starts at 8 and ends at 12.
    pass.size = (pass.size + align - 1) / align * align + size;
}
}

AvatarInput* CreateAvatarInput(memory::Allocator& allocator)
{
    return NewRecord<AvatarInput>(allocator, 4);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    allocator.Deallocate(input);
}

AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator)
{
    return NewRecord<AvatarMemory>(allocator, 16);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    allocator.Deallocate(memory);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = NewRecord<AvatarWorkspace>(allocator, 16);
    // A workspace without poses is a valid result for a generic avatar, not a failure; null means
    // only that the record itself could not be allocated.
    if (workspace == nullptr || !IsHuman(constant) || constant.m_AvatarSkeleton.IsNull())
        return workspace;
    const Skeleton& skeleton = *constant.m_HumanConstant->m_HumanSkeleton.Get();
    // All three are sized by the human skeleton, not the avatar's, because retargeting and goals
    // work on human nodes. Their results are not tested here; HasHumanPoses in the evaluation
    // makes the steps return if one is null.
    workspace->m_LocalPose = AllocSkeletonPose(skeleton, allocator);
    workspace->m_GlobalPose = AllocSkeletonPose(skeleton, allocator);
    workspace->m_ScratchPose = AllocSkeletonPose(skeleton, allocator);
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    FreeSkeletonPose(workspace->m_ScratchPose, allocator);
    FreeSkeletonPose(workspace->m_GlobalPose, allocator);
    FreeSkeletonPose(workspace->m_LocalPose, allocator);
    allocator.Deallocate(workspace);
}

// Values and their mask are not allocated here, yet DestroyAvatarOutput frees them, so whoever
// fills them in must use the same allocator.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool hasTransformHierarchy, bool applyRootMotion,
                                 memory::Allocator& allocator)
{
    AvatarOutput* output = NewRecord<AvatarOutput>(allocator, 8);
    if (output == nullptr)
        return nullptr;
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    const bool hasNodes = skeleton != nullptr && skeleton->m_NodeCount > 0;
    const bool human = !constant.m_HumanConstant.IsNull();
    // Without a transform hierarchy the output is matrices, for generic rigs as well. With one,
    // only a human gets a local pose, so WriteAvatarSkeleton finds at most one of the two and
    // picks its branch by that.
    if (!hasTransformHierarchy)
    {
        if (hasNodes)
            output->m_AvatarMatrixPose = AllocSkeletonMatrixPose(*skeleton, allocator);
    }
    else if (human && hasNodes)
        output->m_AvatarPose = AllocSkeletonPose(*skeleton, allocator);
    // Any one reason is enough: a human needs the frame for its feet and pivot, a generic rig for
    // its root-motion node, and applyRootMotion asks for it outright.
    if (human || constant.m_RootMotionNodeIndex != -1 || applyRootMotion)
        output->m_Motion = CreateRootMotionFrame(allocator);
    if (human)
    {
        output->m_BodyPose = CreateHumanPose(allocator);
        output->m_Pose = CreateHumanPose(allocator);
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    FreeValueArray(output->m_Values, allocator);
    FreeValueArrayMask(output->m_ValueMask, allocator);
    FreeSkeletonPose(output->m_AvatarPose, allocator);
    FreeSkeletonMatrixPose(output->m_AvatarMatrixPose, allocator);
    DestroyRootMotionFrame(output->m_Motion, allocator);
    DestroyHumanPose(output->m_Pose, allocator);
    DestroyHumanPose(output->m_BodyPose, allocator);
    allocator.Deallocate(output);
}

// Only the lowest bit of wantsMotion and noBodyPose counts: 2 reads as no, 3 as yes. A human gets
// a motion frame whatever wantsMotion says.
EvaluationOutput* AllocEvaluationOutput(const ValueArrayConstant& constant, uint32_t wantsMotion, bool isHuman,
                                        uint32_t noBodyPose, memory::Allocator& allocator)
{
    EvaluationOutput* output = NewRecord<EvaluationOutput>(allocator, 8);
    if (output == nullptr)
        return nullptr;
    output->m_Values = AllocValueArray(constant, allocator);
    output->m_ValueMask = AllocValueArrayMask(constant, allocator);
    if ((wantsMotion & 1) != 0 || isHuman)
        output->m_Motion = CreateRootMotionFrame(allocator);
    if (isHuman)
    {
        output->m_Pose = CreateHumanPose(allocator);
        if ((noBodyPose & 1) == 0)
            output->m_BodyPose = CreateHumanPose(allocator);
    }
    return output;
}

void FreeEvaluationOutput(EvaluationOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    FreeValueArray(output->m_Values, allocator);
    FreeValueArrayMask(output->m_ValueMask, allocator);
    DestroyRootMotionFrame(output->m_Motion, allocator);
    DestroyHumanPose(output->m_Pose, allocator);
    DestroyHumanPose(output->m_BodyPose, allocator);
    allocator.Deallocate(output);
}

// A part is copied only when both sides have it, so outputs allocated with different options can
// be mixed, and a part missing from the source leaves the destination's old content. The mask
// limits the motion and human poses; values and their mask are passed without it.
void CopyEvaluationOutput(const EvaluationOutput& source, EvaluationOutput& destination, bool hasMotion, bool isHuman,
                          const HumanPoseMask& mask)
{
    // Argument order differs between these helpers: this one takes the source first, the ones
    // below take the destination first.
    if (source.m_Values != nullptr && destination.m_Values != nullptr)
        CopyValueArray(*source.m_Values, *destination.m_Values);
    if (source.m_ValueMask != nullptr && destination.m_ValueMask != nullptr)
        CopyValueArrayMask(*destination.m_ValueMask, *source.m_ValueMask);
    if (source.m_Motion != nullptr && destination.m_Motion != nullptr)
        CopyRootMotionFrame(*destination.m_Motion, *source.m_Motion, hasMotion, isHuman, mask);
    if (!isHuman)
        return;
    if (source.m_Pose != nullptr && destination.m_Pose != nullptr)
        CopyHumanPoseMasked(*destination.m_Pose, *source.m_Pose, mask);
    if (source.m_BodyPose != nullptr && destination.m_BodyPose != nullptr)
        CopyHumanPoseMasked(*destination.m_BodyPose, *source.m_BodyPose, mask);
}

void SizeXform(BlobSizePass& pass)
{
    SizeMember(pass, sizeof(xform), 16);
}

void SizeXformField(BlobSizePass& pass)
{
    SizeMember(pass, sizeof(float4), 16);
}

// Mirrors WriteAvatarMemory member by member. With a 48-byte xform the three transforms end at
// 144, the pivot at 160, the weight at 164 and the two flags at 166; no tail padding is added.
void SizeAvatarMemory(const AvatarMemory&, BlobSizePass& pass)
{
    SizeXform(pass);
    SizeXform(pass);
    SizeXform(pass);
    SizeXformField(pass);
    SizeMember(pass, sizeof(float), 4);
    SizeMember(pass, 1, 1);
    SizeMember(pass, 1, 1);
}

void WriteFloat4(const float4& value, BlobBuildTransfer& transfer)
{
    // Matches the 16-byte alignment SizeXformField counts; without it the written data could
    // outgrow the computed size.
    transfer.AlignTo(16);
    transfer.TransferValue(value.x);
    transfer.TransferValue(value.y);
    transfer.TransferValue(value.z);
    transfer.TransferValue(value.w);
}

void WriteXform(const xform& value, BlobBuildTransfer& transfer)
{
    // A pending block means this value has to open its own, sized beforehand; otherwise its fields
    // go inline into the enclosing one. The answer is kept because the closing PopBlock must pair
    // with the push.
    const bool ownBlock = transfer.IsBlockPending();
    if (ownBlock)
    {
        BlobSizePass pass;
        pass.label = "Base";
        SizeXform(pass);
        transfer.PushBlock(pass.size, &value, 16);
    }
    WriteFloat4(value.t, transfer);
    WriteFloat4(value.q, transfer);
    WriteFloat4(value.s, transfer);
    if (ownBlock)
        transfer.PopBlock();
}

void WriteAvatarMemory(const AvatarMemory& memory, BlobBuildTransfer& transfer)
{
    const bool ownBlock = transfer.IsBlockPending();
    if (ownBlock)
    {
        BlobSizePass pass;
        pass.label = "Base";
        SizeAvatarMemory(memory, pass);
        transfer.PushBlock(pass.size, &memory, 16);
    }
    WriteXform(memory.m_AvatarX, transfer);
    WriteXform(memory.m_LeftFootX, transfer);
    WriteXform(memory.m_RightFootX, transfer);
    WriteFloat4(memory.m_Pivot, transfer);
    transfer.TransferValue(memory.m_PivotWeight);
    // Flags are written as one byte holding 0 or 1, the size SizeAvatarMemory counts for each.
    transfer.TransferValue(uint8_t(memory.m_FirstEval ? 1 : 0));
    transfer.TransferValue(uint8_t(memory.m_SkeletonPoseOutputReady ? 1 : 0));
    if (ownBlock)
        transfer.PopBlock();
}

void WriteUInt32Array(const uint32_t* values, uint32_t count, BlobBuildTransfer& transfer)
{
    // An empty array opens no block, and values is not touched.
    if (count == 0)
        return;
    // Widening before the multiplication matters with a 64-bit size_t: 0x40000000 elements times 4
    // would wrap to 0 in 32 bits.
    transfer.PushBlock(size_t(count) * 4, values, 4);
    for (uint32_t i = 0; i < count; ++i)
        transfer.TransferValue(values[i]);
    transfer.PopBlock();
}
}
