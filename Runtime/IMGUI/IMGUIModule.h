// What the engine asks of the immediate-mode GUI module through its slot
// (GetIIMGUI): the module publishes an implementation at start-up.
#pragma once

#include "platform/zarvik/Zarvik.h"

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // KovexEngine.GUIStyle as the module found it (a scripting class
    // handle); null when it has none.
    virtual ZarvikClass* GetGUIStyleClass() = 0;
};
