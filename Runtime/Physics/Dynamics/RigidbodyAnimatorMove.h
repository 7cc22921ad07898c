// A rigid body takes an Animator's root motion itself, so that the
// animation moves it through the simulation: a kinematic body by its
// position and rotation, a dynamic one through its velocity.
#pragma once

struct AnimatorMoveMessage;
class Rigidbody;

// Nothing when the motion was already handled or the body has no actor;
// otherwise applies it and marks it handled. `deltaTime` turns a dynamic
// body's displacement into a velocity (nothing of it moves without time).
void ApplyAnimatorMove(Rigidbody& body, AnimatorMoveMessage& move, float deltaTime);
// The "OnAnimatorMoveBuiltin" handler of the class.
void RegisterRigidbodyAnimatorMove();
