// The engine-wide first-in, first-out queue of GUI input events produced
// during a frame and not yet consumed. The touch-to-mouse emulation fills
// it; the GUI's input pass and the scripts' Event.PopEvent take from it;
// the player loop empties it at the end of every frame. Main thread only.
#pragma once

#include <deque>

#include "Runtime/Input/InputEvent.h"

struct GUIEventManager
{
    std::deque<InputEvent> events;
};

GUIEventManager& GetGUIEventManager();

// Records of type Ignore (11) and 16 are dropped.
void QueueGUIEvent(GUIEventManager& manager, const InputEvent& event);
// False on an empty queue (the target untouched); else the oldest record
// is moved out into target.
bool PopGUIEvent(GUIEventManager& manager, InputEvent& target);
void ClearGUIEvents(GUIEventManager& manager);
int GetGUIEventCount(const GUIEventManager& manager);
// Position 0 is the oldest; callers stay below the count.
InputEvent& GetGUIEventAt(GUIEventManager& manager, int position);
void RemoveGUIEventAt(GUIEventManager& manager, int position);
// The newest record for the display, or null.
const InputEvent* FindLastGUIEventForDisplay(const GUIEventManager& manager, int display);
