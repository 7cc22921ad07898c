// What the Animator's frame steps share across their files (the batches,
// the pose evaluation, match target and the recorder).
#pragma once

#include <cmath>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Math/QuaternionConversions.h"
#include "Runtime/Kinetra/Avatar/AvatarEvaluation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace AnimatorFrame
{
inline Transform& TransformOf(const Animator& animator)
{
    return *static_cast<Transform*>(animator.GetGameObject().GetTransform());
}

// The unit quaternion of a rotation vector.
inline Quaternionf QuaternionOfRotationVector(const Vector3f& v)
{
    const float angle = Magnitude(v);
    if (angle < 1e-12f)
        return Quaternionf(0, 0, 0, 1);
    const Vector3f axis = v / angle;
    const float s = std::sin(angle * 0.5f);
    return NormalizeForWrite(Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)));
}

// The human scale of a human avatar's description, 1 for any other.
inline float HumanScaleOf(const kinetra::AvatarConstant* avatar)
{
    const kinetra::Human* human = avatar != nullptr ? avatar->m_HumanConstant.Get() : nullptr;
    return human != nullptr ? human->m_HumanScale : 1.0f;
}

// Immediate destruction is not allowed while script callbacks run.
struct DisallowImmediateDestruction
{
    bool previous = IsDestroyImmediateDisallowed();
    DisallowImmediateDestruction() { SetDisallowDestroyImmediate(true); }
    ~DisallowImmediateDestruction() { SetDisallowDestroyImmediate(previous); }
};
}
