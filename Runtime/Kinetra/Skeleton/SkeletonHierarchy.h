// Moving skeleton poses between local space (each node relative to its
// parent) and global space (relative to the skeleton's root space): over the
// whole skeleton or along one chain of ancestors, on transforms, on
// rotations alone or on affine matrices; and the copies between poses.
// Source comes before destination; a chain "from a up to b" is a,
// parent(a), ... ending at b (or at the root when b is not an ancestor).
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Skeleton/Skeleton.h"

namespace kinetra
{
// The first min(count) entries.
void CopyPose(const SkeletonPose& source, SkeletonPose& destination);
void PoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination);
// destination[indices[i]] = source[i] for i < count; negative indices skipped.
void CopyPoseByIndex(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* indices);
void PoseToMatricesByIndex(const SkeletonPose& source, SkeletonMatrixPose& destination, uint32_t count,
                           const int32_t* indices);

affineX XformToMatrix(const xform& x);
// Translation from the fourth column, scale from the lengths of the first
// three, rotation from the columns divided by them (lengths of at most 1e-6
// are not divided by: that column counts as unit length).
xform MatrixToXform(const affineX& m);
// Parent p, child c: the child's global matrix.
affineX ComposeMatrix(const affineX& p, const affineX& c);
// The child's local matrix under parent p from its global g; a parent whose
// 3x3 part is singular (|det| < 1e-6) counts as the identity.
affineX RelativeMatrix(const affineX& p, const affineX& g);
// The local transform of global g under parent p, scale included.
xform RelativeX(const xform& p, const xform& g);

void LocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// Nodes 0..last only (their ancestors come before them, so their globals
// are complete); later nodes are not written.
void LocalToGlobalUpTo(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t last);
void LocalToGlobalMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global);
void LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                        int32_t b);
void LocalToGlobalChainMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global,
                                int32_t a, int32_t b);
void GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                        int32_t b);
void GlobalToLocalChainMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& global, SkeletonMatrixPose& local,
                                int32_t a, int32_t b);
// The same chains on the rotations only; t and s of the written pose stay.
void LocalToGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                                int32_t b);
void GlobalToLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                                int32_t b);

// The node's parent, or -1 for the root and for a parent link that does not
// point at an earlier node (so no walk can loop).
inline int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    const int32_t parent = skeleton.m_Nodes.Get()[node].m_ParentIndex;
    return parent >= 0 && parent < node ? parent : -1;
}
}
