/*
 * Decides which script methods count as state machine behaviour messages, and registers the seven
 * messages with their finders. A finder receives a candidate method, looks its name up again in
 * the classes below StateMachineBehaviour, and checks the parameters against the expected list.
 * The two public finders differ only in that list, whose order matches the arguments
 * AnimatorControllerPlayable::Invoke adds.
 */
#include "Runtime/Animation/StateMachineMessages.h"

#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// The method of that name declared by the class or one of its bases below
// StateMachineBehaviour: the base's own declarations are never messages.
ScriptingMethodPtr FindBelowStateMachineBehaviour(ScriptingClassPtr scriptClass, const char* name)
{
    ScriptingClassPtr stop = GetCoreScriptingClasses().stateMachineBehaviour;
    // The walk runs from the most derived class upwards, so an override wins over the method it
    // replaces. A class that does not derive from StateMachineBehaviour ends the walk at null.
    for (ScriptingClassPtr walk = scriptClass; walk != nullptr && walk != stop; walk = scripting_class_get_parent(walk))
    {
        // Base classes are excluded from each lookup; otherwise the search would reach past the
        // stop class and return the base's own declaration.
        if (ScriptingMethodPtr method = scripting_class_find_method(walk, name, -1, kScriptingMethodNoBaseClasses))
            return method;
    }
    return nullptr;
}

// `longForm` lists the parameters of the form with the playable, the
// shorter form drops it; methods of other parameter counts pass unchecked.
ScriptingMethodPtr FindMessageMethod(ScriptingMethodPtr found, uint8_t flag, ScriptingClassPtr scriptClass,
                                     Object* behaviour, const ScriptingClassPtr* longForm, int longCount)
{
    if (found == nullptr)
        return nullptr;
    // Only the name of the candidate is used, as the candidate itself may be the base's
    // declaration.
    ScriptingMethodPtr method = FindBelowStateMachineBehaviour(scriptClass, scripting_method_get_name(found));
    if (method == nullptr)
        return nullptr;
    const int count = static_cast<int>(scripting_method_get_param_count(method));
    if (count != longCount && count != longCount - 1)
        return method;
    // The playable is last in the list, so one array serves both forms: with a longCount of 4, a
    // method of 3 parameters is checked against the first 3 entries. One with 2 has already been
    // returned above.
    return CheckMessageParameters(method, flag, scriptClass, longForm, count, behaviour) ? method : nullptr;
}
} // namespace

ScriptingMethodPtr FindStateMessageMethod(ScriptingMethodPtr found, uint8_t flag, ScriptingClassPtr scriptClass,
                                          Object* behaviour)
{
    const AnimationScriptingClasses& classes = GetAnimationScriptingClasses();
    const ScriptingClassPtr form[4] = {classes.animator, classes.animatorStateInfo,
                                       GetScriptingManager().GetCommonClasses().int32,
                                       classes.animatorControllerPlayable};
    return FindMessageMethod(found, flag, scriptClass, behaviour, form, 4);
}

ScriptingMethodPtr FindStateMachineMessageMethod(ScriptingMethodPtr found, uint8_t flag, ScriptingClassPtr scriptClass,
                                                 Object* behaviour)
{
    // In place of the state information and layer, this form has a single integer, the state
    // machine's path ID.
    const AnimationScriptingClasses& classes = GetAnimationScriptingClasses();
    const ScriptingClassPtr form[3] = {classes.animator, GetScriptingManager().GetCommonClasses().int32,
                                       classes.animatorControllerPlayable};
    return FindMessageMethod(found, flag, scriptClass, behaviour, form, 3);
}

// The finder given for a slot must agree with IsStateMessageSlot, which picks the arguments at
// call time. A state slot registered with the other finder would have its parameters checked
// against the wrong list.
void RegisterStateMachineMessages()
{
    RegisterScriptMessage(kStateEnterMessage, &FindStateMessageMethod, "OnStateEnter");
    RegisterScriptMessage(kStateExitMessage, &FindStateMessageMethod, "OnStateExit");
    RegisterScriptMessage(kStateUpdateMessage, &FindStateMessageMethod, "OnStateUpdate");
    RegisterScriptMessage(kStateMoveMessage, &FindStateMessageMethod, "OnStateMove");
    RegisterScriptMessage(kStateIKMessage, &FindStateMessageMethod, "OnStateIK");
    RegisterScriptMessage(kStateMachineEnterMessage, &FindStateMachineMessageMethod, "OnStateMachineEnter");
    RegisterScriptMessage(kStateMachineExitMessage, &FindStateMachineMessageMethod, "OnStateMachineExit");
}
