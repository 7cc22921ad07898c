// What the engine asks of the immediate-mode GUI module through its slot
// (GetIIMGUI): the module publishes an implementation at start-up. The
// scripting layer below it links behaviours with OnGUI in and runs one
// behaviour's OnGUI through it.
#pragma once

#include <cstdint>

#include "platform/zarvik/Zarvik.h"

struct BehaviourListNode;
struct IDList;

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // Runs one behaviour's OnGUI for the current event of the display;
    // true when the event ended up used.
    virtual bool DoGUI(int /*display*/, IDList& /*idList*/, int /*layoutFlag*/, int /*skinMode*/,
                       const ZarvikMethod* /*method*/, ZarvikClass* /*klass*/, int32_t /*instanceID*/)
    {
        return false;
    }
    // Links a behaviour's list node at the end of the GUI behaviours.
    virtual void AddGUIBehaviour(BehaviourListNode& /*node*/) {}
    // KovexEngine.GUIStyle as the module found it (a scripting class
    // handle); null when it has none.
    virtual ZarvikClass* GetGUIStyleClass() = 0;
    // The bit mask of displays on which the class's OnGUI runs.
    virtual int32_t GetGUITargetDisplays(ZarvikClass* /*klass*/) { return 1; }
};
