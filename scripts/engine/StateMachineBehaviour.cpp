#include "scripts/engine/StateMachineBehaviour.h"

#include "platform/zarvik/ClassDef.h"

namespace KovexEngine
{
// The messages' defaults: a behaviour that does not override one ignores it.
void StateMachineBehaviour_OnState(StateMachineBehaviour*, Animator*, AnimatorStateInfo, int32_t, const ZarvikMethod*)
{
}

void StateMachineBehaviour_OnStateWithController(StateMachineBehaviour*, Animator*, AnimatorStateInfo, int32_t,
                                                 AnimatorControllerPlayable*, const ZarvikMethod*)
{
}

void StateMachineBehaviour_OnStateMachine(StateMachineBehaviour*, Animator*, int32_t, const ZarvikMethod*) {}

void StateMachineBehaviour_OnStateMachineWithController(StateMachineBehaviour*, Animator*, int32_t,
                                                        AnimatorControllerPlayable*, const ZarvikMethod*)
{
}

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
