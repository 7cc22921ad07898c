// What the engine asks of the immediate-mode GUI module through its slot
// (GetIIMGUI): the module publishes an implementation at start-up.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // KovexEngine.GUIStyle as the module found it; null when it has none.
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
};
