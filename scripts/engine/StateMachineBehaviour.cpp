#include "scripts/engine/StateMachineBehaviour.h"

#include "platform/zarvik/ClassDef.h"

namespace KovexEngine
{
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

void RegisterStateMachineBehaviour(ZarvikImage* image)
{
    zarvik::ClassDef<AnimatorControllerPlayable>(image, "KovexEngine.Experimental.Director",
                                                 "AnimatorControllerPlayable", Playable::zarvik_class)
        .done();
    zarvik::ClassDef<StateMachineBehaviour> behaviour(image, "KovexEngine", "StateMachineBehaviour",
                                                      ScriptableObject::zarvik_class);
    behaviour.flags(kZarvikClassAbstract);
    for (const char* name : kStateMessageNames)
        behaviour.virtual_method<&StateMachineBehaviour_OnState>(name)
            .virtual_method<&StateMachineBehaviour_OnStateWithController>(name);
    for (const char* name : kStateMachineMessageNames)
        behaviour.virtual_method<&StateMachineBehaviour_OnStateMachine>(name)
            .virtual_method<&StateMachineBehaviour_OnStateMachineWithController>(name);
    behaviour.done();
}
}
