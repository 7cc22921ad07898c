// The parameter of "OnAnimatorMoveBuiltin": an Animator's root motion of
// the frame, offered to the components of its GameObject (a rigid body)
// before the Animator moves the transform itself.
#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct AnimatorMoveMessage
{
    Vector3f deltaPosition = Vector3f(0, 0, 0);
    // The root's rotation after the frame's motion.
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    // How much of the vertical motion is the animation's (1) rather than
    // gravity's (0).
    float gravityWeight = 0;
    // Set by a receiver that applied the motion itself.
    bool handled = false;
};
