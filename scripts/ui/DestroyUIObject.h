// DestroyUIObject: how the UI gets rid of an engine object it made for
// itself (a stencil material nobody holds any more). In the editor the
// object goes at once, since no frame end may come to collect it; in a
// playing application it goes with the ordinary destroy at the end of the
// frame. A dead or missing object is ignored.
#pragma once

#include <functional>

#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
void DestroyUIObject(Object* object);

// What DestroyUIObject asks of the engine; the engine's script API answers
// by default, tests put their own in its place.
struct UIObjectDestruction
{
    std::function<bool()> isEditor;
    std::function<void(Object* object)> destroyImmediate;
    std::function<void(Object* object)> destroyAtFrameEnd;
};
UIObjectDestruction& UIObjectDestructionHooks();
}
