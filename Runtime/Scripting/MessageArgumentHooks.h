// The managed arguments of the messages whose data is a record of a library
// above the scripting bridge: a 3D contact record ("Collision") and a 2D
// collision report ("Collision2D"). The physics libraries install these when
// their modules are created and take them back at clean-up; with none
// installed, a script method that takes such an argument receives null.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct MessageArgumentHooks
{
    ScriptingObjectPtr (*collision)(void* contactRecord) = nullptr;
    ScriptingObjectPtr (*collision2D)(void* collisionReport) = nullptr;
};

MessageArgumentHooks& GetMessageArgumentHooks();
