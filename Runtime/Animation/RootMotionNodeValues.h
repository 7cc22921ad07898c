// A generic avatar's root-motion node as a clip's values leave it: the
// node's animation still carries the motion that the Animator's own
// transform takes as root motion. Re-rooted under the clip's motion
// transform, the node keeps its place in the skeleton while the root
// stands at that transform, so the character does not move twice.
#pragma once

#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Kinetra/Values/ValueArray.h"

struct AnimationBindingConstant;

// Whether the constant's avatar is generic and names a root-motion node.
bool HasGenericRootMotionNode(const AnimationBindingConstant& constant);
// The node's local values rebuilt as they are under the skeleton's root
// placed at motionX (its ancestors and itself taken from the values, or
// from the avatar's default pose where the values have none).
void ReRootMotionNodeValues(const AnimationBindingConstant& constant, const kinetra::xform& motionX,
                            kinetra::ValueArray& values);
