/*
 * Re-expresses a generic avatar's root-motion node relative to a root standing at the clip's
 * motion transform, in place in the clip's value array. ReRootMotionNodeValues climbs from the
 * node to the root, reading each local transform through LocalOf, which uses the values ValuesOf
 * finds and the default pose elsewhere. The reads come before the writes, and a second call on the
 * same array would apply motionX again.
 */
#include "Runtime/Animation/RootMotionNodeValues.h"

#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/AnimationValues.h"
#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Kinetra/Skeleton/SkeletonHierarchy.h"

namespace
{
// The value indexes of a node's position, rotation and scale (-1 none).
struct NodeValues
{
    int32_t position = -1, rotation = -1, scale = -1;
};

NodeValues ValuesOf(const AnimationBindingConstant& constant, int32_t node, const kinetra::ValueArray& values)
{
    NodeValues found;
    const dynamic_array<int32_t>& map = *constant.nodeValueMap;
    auto at = [&](int which, uint32_t count)
    {
        // The map has three slots per node, so the rotation of node 4 is at 4 * 3 + 1 = 13. A slot
        // past the map or an index past the array's count becomes -1, which keeps later accesses
        // in range.
        const size_t slot = size_t(node) * 3 + size_t(which);
        const int32_t index = slot < map.size() ? map[slot] : -1;
        return index >= 0 && uint32_t(index) < count ? index : -1;
    };
    found.position = at(0, values.m_PositionCount);
    found.rotation = at(1, values.m_QuaternionCount);
    found.scale = at(2, values.m_ScaleCount);
    return found;
}

kinetra::xform LocalOf(const AnimationBindingConstant& constant, int32_t node, const kinetra::ValueArray& values)
{
    kinetra::SkeletonNodePose rest;
    kinetra::AvatarDefaultNodePose(*constant.avatar, size_t(node), rest);
    kinetra::xform x;
    x.t = kinetra::float4{rest.position.x, rest.position.y, rest.position.z, 0};
    x.q = kinetra::float4{rest.rotation.x, rest.rotation.y, rest.rotation.z, rest.rotation.w};
    x.s = kinetra::float4{rest.scale.x, rest.scale.y, rest.scale.z, 1};
    const NodeValues v = ValuesOf(constant, node, values);
    if (v.position >= 0)
        x.t = values.m_PositionValues.Get()[v.position];
    if (v.rotation >= 0)
        x.q = kinetra::QuatNormalize(values.m_QuaternionValues.Get()[v.rotation]);
    if (v.scale >= 0)
        x.s = values.m_ScaleValues.Get()[v.scale];
    return x;
}
} // namespace

bool HasGenericRootMotionNode(const AnimationBindingConstant& constant)
{
    // An index of 0, the root itself, or below does not qualify. The map is tested here because
    // ValuesOf dereferences it without a check.
    return !constant.humanoid && constant.avatar != nullptr && constant.avatar->m_RootMotionNodeIndex > 0 &&
           size_t(constant.avatar->m_RootMotionNodeIndex) < kinetra::AvatarNodeCount(*constant.avatar) &&
           constant.nodeValueMap != nullptr;
}

void ReRootMotionNodeValues(const AnimationBindingConstant& constant, const kinetra::xform& motionX,
                            kinetra::ValueArray& values)
{
    if (!HasGenericRootMotionNode(constant))
        return;
    const kinetra::AvatarConstant& avatar = *constant.avatar;
    const int32_t node = avatar.m_RootMotionNodeIndex;
    // The node's ancestors below the root, the root at the identity.
    kinetra::xform parent;
    int32_t child = node;
    // Each farther ancestor becomes the outer transform: for node 5 with parents 3, 1, 0 the
    // result is local(1) composed with local(3). Requiring indexes to fall at every step ends the
    // walk even on a cyclic parent chain.
    for (int32_t n = kinetra::AvatarParentOf(avatar, size_t(node)); n > 0 && n < child;
         child = n, n = kinetra::AvatarParentOf(avatar, size_t(n)))
        parent = kinetra::ComposeX(LocalOf(constant, n, values), parent);
    const kinetra::xform global = kinetra::ComposeX(parent, LocalOf(constant, node, values));
    // The same place under the root standing at the motion transform.
    const kinetra::xform local = kinetra::RelativeX(kinetra::ComposeX(motionX, parent), global);
    const NodeValues v = ValuesOf(constant, node, values);
    // Only channels the clip animates have a place to be stored; the other parts of the result are
    // dropped.
    if (v.position >= 0)
        values.m_PositionValues.Get()[v.position] = kinetra::float4{local.t.x, local.t.y, local.t.z, 0};
    if (v.rotation >= 0)
        values.m_QuaternionValues.Get()[v.rotation] = local.q;
    if (v.scale >= 0)
        values.m_ScaleValues.Get()[v.scale] = kinetra::float4{local.s.x, local.s.y, local.s.z, 1};
}
