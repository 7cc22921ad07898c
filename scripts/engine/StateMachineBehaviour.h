// KovexEngine.StateMachineBehaviour: the script base class of behaviours on
// an animator's states and sub-machines. It declares the seven messages the
// animator sends, each in a short form and in a form that also takes the
// controller playable, all virtual and doing nothing; scripts override the
// ones they want. They are listed in StateMachineBehaviour.bindings.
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

// After RegisterAnimation and RegisterPlayable, whose classes the messages'
// parameters name.
void RegisterStateMachineBehaviour(ZarvikImage* image);
}

#include "scripts/engine/AnimatorControllerPlayable.bindings.h"
#include "scripts/engine/StateMachineBehaviour.bindings.h"
