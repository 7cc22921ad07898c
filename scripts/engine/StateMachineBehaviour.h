// KovexEngine.StateMachineBehaviour: the script base class of behaviours on
// an animator's states and sub-machines. It declares the seven messages the
// animator sends, each in a short form and in a form that also takes the
// controller playable, all virtual and doing nothing; scripts override the
// ones they want.
#pragma once

#include <cstdint>

#include "scripts/engine/Animation.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Playable.h"

namespace KovexEngine
{
struct StateMachineBehaviour : ScriptableObject
{
    static inline ZarvikClass* zarvik_class;
};

// KovexEngine.Experimental.Director.AnimatorControllerPlayable: the playable
// of an animator's controller, as the messages' long form receives it.
struct AnimatorControllerPlayable : Playable
{
    static inline ZarvikClass* zarvik_class;
};

// The names of the messages, in the animator's message order.
inline constexpr const char* kStateMessageNames[] = {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove",
                                                     "OnStateIK"};
inline constexpr const char* kStateMachineMessageNames[] = {"OnStateMachineEnter", "OnStateMachineExit"};

void StateMachineBehaviour_OnState(StateMachineBehaviour* self, Animator* animator, AnimatorStateInfo stateInfo,
                                   int32_t layerIndex, const ZarvikMethod*);
void StateMachineBehaviour_OnStateWithController(StateMachineBehaviour* self, Animator* animator,
                                                 AnimatorStateInfo stateInfo, int32_t layerIndex,
                                                 AnimatorControllerPlayable* controller, const ZarvikMethod*);
void StateMachineBehaviour_OnStateMachine(StateMachineBehaviour* self, Animator* animator, int32_t stateMachinePathHash,
                                          const ZarvikMethod*);
void StateMachineBehaviour_OnStateMachineWithController(StateMachineBehaviour* self, Animator* animator,
                                                        int32_t stateMachinePathHash,
                                                        AnimatorControllerPlayable* controller, const ZarvikMethod*);

// After RegisterAnimation and RegisterPlayable, whose classes the messages'
// parameters name.
void RegisterStateMachineBehaviour(ZarvikImage* image);
}
