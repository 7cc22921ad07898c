// The state-machine behaviour messages in the script message table: each
// with a lookup that finds the script's method below StateMachineBehaviour
// and checks the parameter types of its known forms.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

enum StateMachineMessageSlot
{
    kStateEnterMessage = 21,
    kStateExitMessage = 22,
    kStateUpdateMessage = 23,
    kStateMoveMessage = 24,
    kStateIKMessage = 25,
    kStateMachineEnterMessage = 26,
    kStateMachineExitMessage = 27,
};

// Fills the table's entries 21-27, in slot order.
void RegisterStateMachineMessages();

// (Animator, AnimatorStateInfo, Int32[, AnimatorControllerPlayable]).
ScriptingMethodPtr FindStateMessageMethod(ScriptingMethodPtr found, uint8_t flag, ScriptingClassPtr scriptClass,
                                          Object* behaviour);
// (Animator, Int32[, AnimatorControllerPlayable]).
ScriptingMethodPtr FindStateMachineMessageMethod(ScriptingMethodPtr found, uint8_t flag, ScriptingClassPtr scriptClass,
                                                 Object* behaviour);
