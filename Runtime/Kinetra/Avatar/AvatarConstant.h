// The shared description of a character's animated hierarchy: the avatar
// skeleton and its reference pose, the human body placed on it (or none for
// a generic rig) with the maps between human and avatar nodes, and the node
// whose motion is a generic rig's root motion. A relocatable constant: the
// state of each Animator evaluating it lives in its own records.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Kinetra/Human/HumanDescription.h"
#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Kinetra/Skeleton/Skeleton.h"

namespace kinetra
{
struct AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_AlternatePose;
    BlobArray<uint32_t> m_NodeNameIDs;
    // Null for a generic avatar.
    OffsetPtr<Human> m_HumanConstant;
    // Per human skeleton node the avatar node with its identifier, or -1.
    BlobArray<int32_t> m_HumanToAvatarNode;
    // Per avatar node the human node mapped to it, or -1.
    BlobArray<int32_t> m_AvatarToHumanNode;
    int32_t m_RootMotionNodeIndex = -1;
    xform m_RootMotionNodeX;
    OffsetPtr<Skeleton> m_RootMotionChain;
    OffsetPtr<SkeletonPose> m_RootMotionChainPose;
    // Per root-motion chain node the avatar node, or -1.
    BlobArray<int32_t> m_RootMotionChainToAvatarNode;

    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Pointer(m_AvatarSkeleton);
        v.Pointer(m_AvatarSkeletonPose);
        v.Pointer(m_AlternatePose);
        v.Array(m_NodeNameIDs);
        v.Pointer(m_HumanConstant);
        v.Array(m_HumanToAvatarNode);
        v.Array(m_AvatarToHumanNode);
        v.Value(m_RootMotionNodeIndex);
        v.Value(m_RootMotionNodeX);
        v.Pointer(m_RootMotionChain);
        v.Pointer(m_RootMotionChainPose);
        v.Array(m_RootMotionChainToAvatarNode);
    }
};

// Data naming the avatar skeleton and its pose "m_Skeleton" and
// "m_SkeletonPose" is read into the current fields. Called once when the
// Animator class starts up, before any avatar data is read.
void RegisterAvatarConstantRenames();

// A constant pointing at the caller's records (every pointer may be null;
// the skeletons, poses and human stay the caller's). With a human, the
// human-to-avatar and avatar-to-human node maps are built; otherwise, with
// a root-motion node, the root-motion chain's map. With every pointer null,
// node -1 and the identity this is the default constant of an Animator
// without an avatar. Null when the allocator has no room.
AvatarConstant* CreateAvatarConstant(const Skeleton* skeleton, const SkeletonPose* skeletonPose,
                                     const SkeletonPose* defaultPose, const Human* human,
                                     const Skeleton* rootMotionSkeleton, int32_t rootMotionNodeIndex,
                                     const xform& rootMotionNodeX, memory::Allocator& allocator);
// The three maps, then the record; null is accepted.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

// A human is set and its skeleton has a node.
bool IsHuman(const AvatarConstant& constant);

// A loaded constant: skeletons whose parents come before their children and
// whose axes exist, poses as long as their skeletons, node maps of their
// skeletons' lengths pointing at existing nodes, bone and finger indices
// inside the human skeleton, the root-motion node inside the avatar.
bool ValidateBlobContent(const AvatarConstant& constant, std::string& error);
}
