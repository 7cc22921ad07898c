/*
 * Computes the bone matrices for skinned meshes straight from the Animator's evaluated skeleton
 * pose, for Animators without a transform hierarchy. GetSkeletonNodeIndices first resolves bone
 * hashes to avatar node indices. SkinPoseJob then takes a record holding such indices, has
 * ComputeSkinPose fill its output array, and disposes of the record. Where the pose is not ready
 * yet, the avatar's default pose stands in for it.
 */
#include "Runtime/Animation/AnimatorSkinning.h"

#include <cmath>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Core/Text/FormatString.h"

namespace
{
// The inverse of a global matrix's rotation, from its first axis
// normalised and its second made orthogonal to it, with the translation
// carried through with its sign reversed.
Matrix4x4f InverseRootMatrix(const Matrix4x4f& root)
{
    Matrix4x4f inverse;
    Vector3f x = root.GetAxisX(), y = root.GetAxisY();
    const float lx = Magnitude(x);
    if (lx > 1e-6f)
    {
        // Only directions are kept, so the root's scale is not undone and remains in the result. A
        // first or second axis of almost no length leaves the rotation as constructed.
        x = x / lx;
        y = y - x * Dot(x, y);
        const float ly = Magnitude(y);
        if (ly > 1e-6f)
        {
            y = y / ly;
            const Vector3f z = Cross(x, y);
            inverse.SetBasisTransposed(x, y, z);
        }
    }
    // Must follow the basis, because the translation is rotated by the matrix just set.
    inverse.SetPosition(-inverse.MultiplyVector3(root.GetPosition()));
    return inverse;
}

// Local to global, parents first.
void DefaultGlobalPose(const kinetra::AvatarConstant& avatar, dynamic_array<Matrix4x4f>& pose)
{
    const size_t nodes = kinetra::AvatarNodeCount(avatar);
    pose.resize_initialized(nodes, Matrix4x4f());
    for (size_t i = 0; i < nodes; ++i)
    {
        kinetra::SkeletonNodePose local;
        kinetra::AvatarDefaultNodePose(avatar, i, local);
        Matrix4x4f matrix;
        matrix.SetTRS(local.position, local.rotation, local.scale);
        const int32_t parent = kinetra::AvatarParentOf(avatar, i);
        // A parent's matrix is usable only if it was filled earlier in this loop; a node whose
        // parent index is not lower than its own is treated as a root.
        if (parent >= 0 && size_t(parent) < i)
            MultiplyMatrices3x4(pose[size_t(parent)], matrix, pose[i]);
        else
            pose[i] = matrix;
    }
}
} // namespace

bool GetSkeletonNodeIndices(Animator& animator, const uint32_t* hashes, int count, uint16_t* indices)
{
    if (animator.GetHasTransformHierarchy())
        return false;
    // The avatar is read from the evaluation set, so the bindings are built before it is looked
    // at.
    if (!animator.IsInitialized())
        animator.RebuildBindings();
    const kinetra::AvatarConstant* avatar = animator.GetEvaluationSet().avatar;
    if (avatar == nullptr)
        return false;
    int i = 0;
    for (; i < count; ++i)
    {
        const int index = kinetra::IndexOfAvatarNode(*avatar, hashes[i]);
        // The bone that is not there is answered with -1 too.
        indices[i] = uint16_t(index);
        // Stops at the first unknown bone: its entry becomes 65535 and the entries after it are
        // left unwritten.
        if (index == -1)
            break;
    }
    if (i == count)
        return true;
    Avatar* asset = animator.GetAvatar();
    ErrorStringObject(FormatString("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the "
                                   "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                                   "SkinnedMeshRenderer.",
                                   asset != nullptr ? asset->GetName() : "NULL")
                          .c_str(),
                      asset);
    return false;
}

JobFence& GetAnimatorFence(Animator& animator)
{
    return animator.GetJobFence();
}

void ComputeSkinPose(const SkinPoseJobRecord& record)
{
    const AvatarEvaluationSet& set = record.animator->GetEvaluationSet();
    const dynamic_array<Matrix4x4f>* pose = nullptr;
    // Declared out here because pose may point to it until the function ends.
    dynamic_array<Matrix4x4f> temporary(MemLabel::TempAlloc);
    if (set.memory.hasSkeletonPose && set.avatar != nullptr)
    {
        if (set.workspace.poseReady)
            pose = &set.memory.skeletonPose;
        else
        {
            DefaultGlobalPose(*set.avatar, temporary);
            pose = &temporary;
        }
    }
    if (pose == nullptr)
    {
        // The output is still filled on failure, so the caller does not read unset matrices.
        ErrorString("no animated pose. thread failure.");
        for (int32_t i = 0; i < record.boneCount; ++i)
            record.output[i].SetIdentity();
        return;
    }
    auto node = [&](int32_t index) -> Matrix4x4f
    { return index >= 0 && size_t(index) < pose->size() ? (*pose)[size_t(index)] : Matrix4x4f(); };
    // Global mode hands out the node matrices as they are, with neither the root's inverse nor the
    // bind poses applied.
    if (record.globalPose != 0)
    {
        for (int32_t i = 0; i < record.boneCount; ++i)
        {
            record.output[i] = node(record.boneNodeIndices[i]);
            record.output[i][3] = record.output[i][7] = record.output[i][11] = 0;
        }
        return;
    }
    const Matrix4x4f inverseRoot = InverseRootMatrix(node(record.rootNodeIndex));
    const dynamic_array<Matrix4x4f>* bindPoses =
        record.sharedMeshData != nullptr ? &record.sharedMeshData->m_BindPose : nullptr;
    for (int32_t i = 0; i < record.boneCount; ++i)
    {
        Matrix4x4f relative;
        // Read from right to left, a vertex goes through the bind pose into the bone's space,
        // through the node's global matrix, then into the root's frame.
        MultiplyMatrices3x4(inverseRoot, node(record.boneNodeIndices[i]), relative);
        // Bones beyond the mesh's bind poses, or without mesh data, get the root-relative matrix
        // alone.
        if (bindPoses != nullptr && size_t(i) < bindPoses->size())
            MultiplyMatrices3x4(relative, (*bindPoses)[size_t(i)], record.output[i]);
        else
            record.output[i] = relative;
    }
}

// The job owns its record, which must not be touched once it has run. The mesh data is released
// only after the computation, which reads its bind poses, and before the record holding the
// pointer is deleted.
void SkinPoseJob(void* pointer)
{
    auto* record = static_cast<SkinPoseJobRecord*>(pointer);
    ComputeSkinPose(*record);
    if (record->sharedMeshData != nullptr)
        record->sharedMeshData->Release(MemLabel::VertexData);
    KOVEX_DELETE(record, MemLabel::TempJobAlloc);
}
