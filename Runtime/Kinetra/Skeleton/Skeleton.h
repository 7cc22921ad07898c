// A node hierarchy as the humanoid core sees it: parent links (a parent's
// index is below its child's, node 0 is the root), one identifier per node
// (the hash of its path) and the joint frames muscles are measured in.
// Poses of it are arrays of xform, one per node, local or global.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Kinetra/Memory/Allocator.h"

namespace kinetra
{
struct SkeletonNode
{
    int32_t m_ParentIndex = -1;
    int32_t m_AxesIndex = -1;

    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Value(m_ParentIndex);
        v.Value(m_AxesIndex);
    }
};

// One joint's muscle frame: local rotation = pre . muscle rotation .
// conjugate(post); the limits are radians per axis (x twist, y, z).
struct Axes
{
    float4 m_PreRotation{0, 0, 0, 1};
    float4 m_PostRotation{0, 0, 0, 1};
    float4 m_Sign{1, 1, 1, 1};
    float4 m_LimitMin;
    float4 m_LimitMax;
    float m_Length = 0;
    int32_t m_Type = 0;

    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.Value(m_PreRotation);
        v.Value(m_PostRotation);
        v.Value(m_Sign);
        v.Value(m_LimitMin);
        v.Value(m_LimitMax);
        v.Value(m_Length);
        v.Value(m_Type);
    }
};

struct Skeleton
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<SkeletonNode> m_Nodes;
    OffsetPtr<uint32_t> m_NodeIDs;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_JointAxes;

    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.ArrayPair(m_NodeCount, m_Nodes);
        v.SharedArray(m_NodeCount, m_NodeIDs);
        v.ArrayPair(m_AxesCount, m_JointAxes);
    }
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_Transforms;

    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.ArrayPair(m_Count, m_Transforms);
    }
};

// Four float4 columns: the images of x, y and z (rotation times scale) and
// the translation; every w lane 0.
struct alignas(16) affineX
{
    float4 x{1, 0, 0, 0};
    float4 y{0, 1, 0, 0};
    float4 z{0, 0, 1, 0};
    float4 t{0, 0, 0, 0};
};

struct SkeletonMatrixPose
{
    uint32_t m_Count = 0;
    OffsetPtr<affineX> m_Matrices;
};

// One identity entry per node of the skeleton; a skeleton of no nodes gives
// a pose of none. Null when the allocator has no room.
SkeletonPose* AllocSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
SkeletonMatrixPose* AllocSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator);
// A null pose is ignored; the array goes back before the header.
void FreeSkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
void FreeSkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator);

// The first node with that identifier, -1 for none.
int32_t IndexOfSkeletonNode(const Skeleton& skeleton, uint32_t id);
// out[i] (from's node count entries): the node of `to` with node i's
// identifier, or -1.
void BuildNodeIndexMap(int32_t* out, const Skeleton& from, const Skeleton& to);
// out (to's node count entries): -1 each, then out[map[i]] = i for every
// node i of `from` that maps somewhere; a later i wins.
void BuildReverseIndexMap(int32_t* out, const int32_t* map, const Skeleton& from, const Skeleton& to);
}
