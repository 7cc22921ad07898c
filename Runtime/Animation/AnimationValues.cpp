/*
 * Sizes the arrays of blended values from their description and answers lookups on an avatar's
 * skeleton data. The avatar lookups deal with three numberings (human bone, human skeleton node,
 * avatar skeleton node) and go between them through index tables in the constant. A miss gives -1,
 * false or a count of 0.
 */
#include "Runtime/Animation/AnimationValues.h"

#include <algorithm>

namespace kinetra
{
int IndexOfValueId(const ValueDescription* description, uint32_t id)
{
    if (description == nullptr)
        return -1;
    for (size_t i = 0; i < description->entries.size(); ++i)
        if (description->entries[i].m_ID == id)
            return int(i);
    return -1;
}

void AllocateValues(const ValueDescription& description, BoundValueArray& values)
{
    size_t counts[11] = {};
    // An array must reach its type's highest index, whatever the number of entries: float entries
    // with indices 0 and 4 give 5 floats. The type check keeps the write inside counts.
    for (const ValueConstant& entry : description.entries)
        if (entry.m_Type < 11)
            counts[entry.m_Type] = std::max<size_t>(counts[entry.m_Type], size_t(entry.m_Index) + 1);
    values.floats.resize_initialized(counts[kFloatValue], 0.0f);
    values.ints.resize_initialized(counts[kIntValue], 0);
    values.positions.resize_initialized(counts[kPositionValue], Vector3f(0, 0, 0));
    values.rotations.resize_initialized(counts[kQuaternionValue], Quaternionf(0, 0, 0, 1));
    values.scales.resize_initialized(counts[kScaleValue], Vector3f(1, 1, 1));
}

size_t AvatarNodeCount(const AvatarConstant& avatar)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    return skeleton != nullptr ? skeleton->m_NodeCount : 0;
}

int32_t AvatarParentOf(const AvatarConstant& avatar, size_t node)
{
    // A missing skeleton counts 0 nodes, so this one comparison also covers the null case.
    return node < AvatarNodeCount(avatar) ? avatar.m_AvatarSkeleton->m_Nodes.Get()[node].m_ParentIndex : -1;
}

int IndexOfAvatarNode(const AvatarConstant& avatar, uint32_t id)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    return skeleton != nullptr ? IndexOfSkeletonNode(*skeleton, id) : -1;
}

int AvatarNodeOfHumanBone(const AvatarConstant& avatar, int bone)
{
    if (!IsHuman(avatar) || bone < 0 || bone >= kHumanBoneCount)
        return -1;
    // Goes in two steps: from the bone to its node in the human skeleton, then from that node to
    // the avatar skeleton. A negative first index means the bone is not mapped.
    const int32_t humanNode = avatar.m_HumanConstant->m_BoneNodeIndex[bone];
    if (humanNode < 0 || uint32_t(humanNode) >= avatar.m_HumanToAvatarNode.count)
        return -1;
    return avatar.m_HumanToAvatarNode[size_t(humanNode)];
}

bool IsAvatarHumanBone(const AvatarConstant& avatar, int node)
{
    if (!IsHuman(avatar) || node < 0 || uint32_t(node) >= avatar.m_AvatarToHumanNode.count)
        return false;
    const int32_t humanNode = avatar.m_AvatarToHumanNode[size_t(node)];
    if (humanNode < 0)
        return false;
    // Having a human node is not enough, since that node need not be a bone; it must also appear
    // in the bone table.
    for (int32_t boneNode : avatar.m_HumanConstant->m_BoneNodeIndex)
        if (boneNode == humanNode)
            return true;
    return false;
}

bool AvatarDefaultNodePose(const AvatarConstant& avatar, size_t node, SkeletonNodePose& out)
{
    const SkeletonPose* pose = avatar.m_AvatarSkeletonPose.Get();
    // On failure out keeps whatever the caller put there.
    if (pose == nullptr || node >= pose->m_Count)
        return false;
    const xform& x = pose->m_Transforms.Get()[node];
    out.position = Vector3f(x.t.x, x.t.y, x.t.z);
    out.rotation = Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w);
    out.scale = Vector3f(x.s.x, x.s.y, x.s.z);
    return true;
}
}
