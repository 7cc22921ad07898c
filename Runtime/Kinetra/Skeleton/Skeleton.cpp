/*
 * Allocates and frees poses sized to a skeleton, and matches the nodes of two skeletons by
 * identifier. A pose is two blocks, a header and its entry array, and both must go back to the
 * allocator they came from. The forward map comes from comparing identifiers; the reverse map is
 * then derived from that map alone.
 */
#include "Runtime/Kinetra/Skeleton/Skeleton.h"

#include <new>

namespace kinetra
{
namespace
{
template <class Pose, class Entry>
Pose* AllocPose(const Skeleton& skeleton, memory::Allocator& allocator, OffsetPtr<Entry> Pose::*array)
{
    void* header = allocator.Allocate(sizeof(Pose), 8);
    if (header == nullptr)
        return nullptr;
    Pose* pose = new (header) Pose();
    if (skeleton.m_NodeCount == 0)
        return pose;
    void* memory = allocator.Allocate(sizeof(Entry) * skeleton.m_NodeCount, 16);
    if (memory == nullptr)
    {
        // Both blocks or neither: a null result leaves the caller nothing to free.
        allocator.Deallocate(header);
        return nullptr;
    }
    Entry* entries = static_cast<Entry*>(memory);
    for (uint32_t i = 0; i < skeleton.m_NodeCount; ++i)
        new (entries + i) Entry();
    pose->m_Count = skeleton.m_NodeCount;
    (pose->*array).Set(entries);
    return pose;
}
}

SkeletonPose* AllocSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return AllocPose(skeleton, allocator, &SkeletonPose::m_Transforms);
}

SkeletonMatrixPose* AllocSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return AllocPose(skeleton, allocator, &SkeletonMatrixPose::m_Matrices);
}

void FreeSkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    // The array's address is stored in the header, so it has to be read before the header is
    // released.
    allocator.Deallocate(pose->m_Transforms.Get());
    allocator.Deallocate(pose);
}

void FreeSkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->m_Matrices.Get());
    allocator.Deallocate(pose);
}

int32_t IndexOfSkeletonNode(const Skeleton& skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton.m_NodeIDs.Get();
    if (ids == nullptr)
        return -1;
    for (uint32_t i = 0; i < skeleton.m_NodeCount; ++i)
        if (ids[i] == id)
            return int32_t(i);
    return -1;
}

void BuildNodeIndexMap(int32_t* out, const Skeleton& from, const Skeleton& to)
{
    const uint32_t* ids = from.m_NodeIDs.Get();
    // Each lookup scans `to` from its start, so the cost grows with the product of the two node
    // counts.
    for (uint32_t i = 0; i < from.m_NodeCount; ++i)
        out[i] = ids != nullptr ? IndexOfSkeletonNode(to, ids[i]) : -1;
}

void BuildReverseIndexMap(int32_t* out, const int32_t* map, const Skeleton& from, const Skeleton& to)
{
    for (uint32_t i = 0; i < to.m_NodeCount; ++i)
        out[i] = -1;
    // With map {2, -1, 2} and three nodes in `to`, out ends as {-1, -1, 2}.
    for (uint32_t i = 0; i < from.m_NodeCount; ++i)
        if (map[i] >= 0 && uint32_t(map[i]) < to.m_NodeCount)
            out[map[i]] = int32_t(i);
}
}
