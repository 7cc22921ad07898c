// The event system's components bound to engine objects: an EventSystem,
// an input module or a GraphicRaycaster keeps its logic object in its
// m_Peer, made when the engine first enables it, on the mirror of its game
// object (EngineScene.h), with the stored fields read into it on every
// enable. The current event system's Update, which the engine calls as a
// behaviour's, reads the mirrors from the engine, runs the event system's
// frame and then the frame's tasks.
#pragma once

#include "platform/zarvik/ClassDef.h"
#include "scripts/ui/EventObjects.h"

namespace KovexEngine::UI
{
class EventSystem;
class GraphicRaycaster;

// The component's logic object, made on first use; null when it is gone.
EventSystem* EventSystemOf(EventSystemObject* component);
GraphicRaycaster* GraphicRaycasterOf(GraphicRaycasterObject* component);
}
