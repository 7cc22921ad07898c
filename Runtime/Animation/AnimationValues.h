// The value records the binding code shares with the evaluation core: the
// description that numbers a set of blended values, the values themselves,
// and the avatar's skeleton with its default pose. They are plain arrays
// here; the evaluation core fills and blends them.
#pragma once

#include <cstdint>

#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace kinetra
{
// Entries {m_ID, m_TypeID, m_Type, m_Index} naming every value.
struct ValueDescription
{
    dynamic_array<ValueConstant> entries{MemLabel::Animation};
};
// The entry with that ID, -1 when absent or without a description.
int IndexOfValueId(const ValueDescription* description, uint32_t id);

// The bound values of an animator, kept in plain arrays until the Animator
// evaluates through the core's packed kinetra::ValueArray.
struct BoundValueArray
{
    dynamic_array<float> floats{MemLabel::Animation};
    dynamic_array<int32_t> ints{MemLabel::Animation};
    dynamic_array<Vector3f> positions{MemLabel::Animation};
    dynamic_array<Quaternionf> rotations{MemLabel::Animation};
    dynamic_array<Vector3f> scales{MemLabel::Animation};
};
// Sized for description, every value zero (rotations identity, scales one).
void AllocateValues(const ValueDescription& description, BoundValueArray& values);

struct SkeletonNodePose
{
    Vector3f position;
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    Vector3f scale = Vector3f(1, 1, 1);
};

struct Skeleton
{
    dynamic_array<int32_t> parents{MemLabel::Animation};
    dynamic_array<uint32_t> nodeIDs{MemLabel::Animation};
    size_t NodeCount() const { return nodeIDs.size(); }
};
// The node with that ID, -1 when absent.
int IndexOfSkeletonNode(const Skeleton* skeleton, uint32_t id);

struct Human
{
    // Per human bone the avatar skeleton node, -1 for none.
    dynamic_array<int32_t> boneToSkeletonNode{MemLabel::Animation};
    // Per avatar skeleton node its human bone, -1 for none.
    dynamic_array<int32_t> skeletonNodeToBone{MemLabel::Animation};
};

struct AvatarConstant
{
    Skeleton skeleton;
    dynamic_array<SkeletonNodePose> defaultPose{MemLabel::Animation};
    // Path hashes of the exposed transforms' names.
    dynamic_array<uint32_t> nodeNames{MemLabel::Animation};
    // Null for a generic avatar.
    const Human* human = nullptr;
    int32_t rootMotionNodeIndex = -1;

    bool IsHumanoid() const { return human != nullptr && !human->boneToSkeletonNode.empty(); }
    bool IsHumanBone(int node) const
    {
        return IsHumanoid() && node >= 0 && size_t(node) < human->skeletonNodeToBone.size() &&
               human->skeletonNodeToBone[size_t(node)] != -1;
    }
};
}
