// The value records the binding code shares with the evaluation core: the
// description that numbers a set of blended values, the values themselves,
// and what the binding code reads of an avatar. The values are plain arrays
// here; the evaluation core fills and blends them.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"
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

// What the binding code asks of an avatar constant. A constant without an
// avatar skeleton has no nodes.
size_t AvatarNodeCount(const AvatarConstant& avatar);
int32_t AvatarParentOf(const AvatarConstant& avatar, size_t node);
// The avatar node with that identifier, -1 when absent.
int IndexOfAvatarNode(const AvatarConstant& avatar, uint32_t id);
// The avatar node a human bone sits on, -1 for none.
int AvatarNodeOfHumanBone(const AvatarConstant& avatar, int bone);
// Whether the node carries one of the human bones.
bool IsAvatarHumanBone(const AvatarConstant& avatar, int node);
// The node's pose in the avatar's reference pose; false past it.
bool AvatarDefaultNodePose(const AvatarConstant& avatar, size_t node, SkeletonNodePose& out);
}
