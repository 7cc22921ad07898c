/*
 * Declares the playable class and then the behaviour class on the given image, registering each
 * one's methods straight after its own declaration.
 */
#include "scripts/engine/StateMachineBehaviour.h"

#include "platform/zarvik/ClassDef.h"

namespace KovexEngine
{

#include "scripts/engine/AnimatorControllerPlayable.bindings.inc"
#include "scripts/engine/StateMachineBehaviour.bindings.inc"

void RegisterStateMachineBehaviour(ZarvikImage* image)
{
    DeclareAnimatorControllerPlayableClass(image);
    RegisterAnimatorControllerPlayableMethods();
    DeclareStateMachineBehaviourClass(image);
    RegisterStateMachineBehaviourMethods();
}
}
