/*
 * Routes the destruction of one engine object through a replaceable table of three functions,
 * asking on each call whether to destroy at once or at frame end.
 */
#include "scripts/ui/DestroyUIObject.h"

#include "scripts/engine/Logging.h" // the Application class
#include "scripts/engine/Object.h"

namespace KovexEngine::UI
{
UIObjectDestruction& UIObjectDestructionHooks()
{
    // Made on first use and never deleted, so it outlasts other statics.
    static auto* hooks = new UIObjectDestruction{
        [] { return Application_get_isEditor(nullptr, nullptr); },
        [](Object* object) { Object_DestroyImmediate(nullptr, object, false, nullptr); },
        [](Object* object) { Object_Destroy(nullptr, object, 0.0f, nullptr); },
    };
    return *hooks;
}

void DestroyUIObject(Object* object)
{
    if (!Alive(object))
        return;
    const UIObjectDestruction& hooks = UIObjectDestructionHooks();
    if (hooks.isEditor())
        hooks.destroyImmediate(object);
    else
        hooks.destroyAtFrameEnd(object);
}
}
