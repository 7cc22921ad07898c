#include "scripts/ui/EventBinding.h"

#include <string>

#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/EventSystem.h"
#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/GraphicRaycaster.h"
#include "scripts/ui/StandaloneInputModule.h"

namespace KovexEngine::UI
{
namespace
{
// The stored fields, read on every enable.
void Fill(EventSystemObject& stored, EventSystem& logic)
{
    logic.set_sendNavigationEvents(stored.m_sendNavigationEvents);
    logic.set_pixelDragThreshold(stored.m_DragThreshold);
    logic.set_firstSelectedGameObject(MirrorOf(stored.m_FirstSelected));
}

void Fill(StandaloneInputModuleObject& stored, StandaloneInputModule& logic)
{
    logic.horizontalAxis = zarvik::Utf8Of(stored.m_HorizontalAxis);
    logic.verticalAxis = zarvik::Utf8Of(stored.m_VerticalAxis);
    logic.submitButton = zarvik::Utf8Of(stored.m_SubmitButton);
    logic.cancelButton = zarvik::Utf8Of(stored.m_CancelButton);
    logic.inputActionsPerSecond = stored.m_InputActionsPerSecond;
    logic.repeatDelay = stored.m_RepeatDelay;
    logic.forceModuleActive = stored.m_ForceModuleActive;
}

void Fill(TouchInputModuleObject& stored, TouchInputModule& logic)
{
    logic.forceModuleActive = stored.m_ForceModuleActive;
}

void Fill(GraphicRaycasterObject& stored, GraphicRaycaster& logic)
{
    logic.ignoreReversedGraphics = stored.m_IgnoreReversedGraphics;
    logic.blockingObjects = static_cast<BlockingObjects>(stored.m_BlockingObjects);
    logic.blockingMask = stored.m_BlockingMask.m_Mask;
}

template <class Logic, class Stored>
Logic* Bind(Stored* component)
{
    if (!Alive(component))
        return nullptr;
    return PeerLogic<Logic>(BindComponent(component, component->m_Peer,
                                          [](UIGameObject& mirror) { return std::make_unique<Logic>(mirror); }));
}

// The engine's hooks of one kind of component: enable fills and enables,
// disable disables, destroy destroys.
template <class Logic, class Stored, Logic* (*Of)(Stored*)>
struct Hooks
{
    static void OnEnable(Stored* self, const ZarvikMethod*)
    {
        if (Logic* logic = Of(self))
        {
            Fill(*self, *logic);
            EnableBound(self, self->m_Peer);
        }
    }
    static void OnDisable(Stored* self, const ZarvikMethod*) { DisableBound(self, self->m_Peer); }
    static void OnDestroy(Stored* self, const ZarvikMethod*) { DestroyBound(self->m_Peer); }
};

// A module finds its event system on its object when it is enabled: the
// event system there is bound first, whatever the engine's order.
template <class Logic, class Stored>
Logic* ModuleOf(Stored* component)
{
    if (!Alive(component))
        return nullptr;
    if (auto* eventSystem = Component_GetComponentT<EventSystemObject>(component))
        EventSystemOf(eventSystem);
    return Bind<Logic>(component);
}

StandaloneInputModule* StandaloneOf(StandaloneInputModuleObject* component)
{
    return ModuleOf<StandaloneInputModule>(component);
}

TouchInputModule* TouchOf(TouchInputModuleObject* component)
{
    return ModuleOf<TouchInputModule>(component);
}
}

void EventSystem_Update(EventSystemObject* self, const ZarvikMethod*)
{
    EventSystem* logic = PeerLogic<EventSystem>(self->m_Peer);
    if (logic == nullptr || EventSystem::current() != logic)
        return;
    SyncMirrors();
    logic->Update();
    FrameTasks::RunFrame();
}

EventSystem* EventSystemOf(EventSystemObject* component)
{
    return Bind<EventSystem>(component);
}

GraphicRaycaster* GraphicRaycasterOf(GraphicRaycasterObject* component)
{
    return Bind<GraphicRaycaster>(component);
}

namespace
{
// Each kind's engine hooks, as its table names them.
using EventSystemHooks = Hooks<EventSystem, EventSystemObject, &EventSystemOf>;
using StandaloneInputModuleHooks = Hooks<StandaloneInputModule, StandaloneInputModuleObject, &StandaloneOf>;
using TouchInputModuleHooks = Hooks<TouchInputModule, TouchInputModuleObject, &TouchOf>;
using GraphicRaycasterHooks = Hooks<GraphicRaycaster, GraphicRaycasterObject, &GraphicRaycasterOf>;
}

#include "scripts/ui/EventSystem.bindings.inc"
#include "scripts/ui/GraphicRaycaster.bindings.inc"
#include "scripts/ui/StandaloneInputModule.bindings.inc"
#include "scripts/ui/TouchInputModule.bindings.inc"
}
