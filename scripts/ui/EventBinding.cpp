/*
 * Connects the engine's stored UI event components to the C++ logic objects that do their work.
 * Enabling a component binds a logic object to its m_Peer, fills it from the stored fields and
 * only then enables it; disabling and destroying act on that same peer. Property setters write the
 * stored field first and then refill the logic object if there is one, so the stored component
 * remains the source of every setting. The binding tables included at the end come last because
 * they rely on the functions and hook aliases declared before them.
 */
#include "scripts/ui/EventBinding.h"

#include <cstdint>
#include <string>

#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/EventSystem.h"
#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/GraphicRaycaster.h"
#include "scripts/ui/StandaloneInputModule.h"

// This file binds the obsolete touch module and the obsolete properties
// that scenes may still use.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace KovexEngine::UI
{
namespace
{
// The stored fields, read on every enable.
void Fill(EventSystemObject& stored, EventSystem& logic)
{
    logic.set_sendNavigationEvents(stored.m_sendNavigationEvents);
    logic.set_pixelDragThreshold(stored.m_DragThreshold);
    // The stored reference is an engine GameObject, while the logic works on mirrors, so it has to
    // be translated rather than assigned.
    logic.set_firstSelectedGameObject(MirrorOf(stored.m_FirstSelected));
}

// Writes every setting, not just a changed one, because StoreSetting calls this after any single
// property change as well as on enable.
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
    // The field is stored as a plain int32_t, so it becomes the enum only here.
    logic.blockingObjects = static_cast<BlockingObjects>(stored.m_BlockingObjects);
    // The setters below cover the other two fields but not the mask: it reaches the logic object
    // on enable, or along with a change to one of the others.
    logic.blockingMask = stored.m_BlockingMask.m_Mask;
}

template <class Logic, class Stored>
Logic* Bind(Stored* component)
{
    // A null or destroyed component gives null instead of a new logic object, so callers have to
    // test the result.
    if (!Alive(component))
        return nullptr;
    // BindComponent gets the peer slot and a factory that builds the Logic on the mirror handed to
    // it; PeerLogic then gives the result its type.
    return PeerLogic<Logic>(BindComponent(component, component->m_Peer,
                                          [](UIGameObject& mirror) { return std::make_unique<Logic>(mirror); }));
}

// The engine's hooks of one kind of component: enable fills and enables,
// disable disables, destroy destroys.
template <class Logic, class Stored, Logic* (*Of)(Stored*)>
struct Hooks
{
    // Of may make the logic object here. Filling comes before enabling so that the logic's own
    // enable code already sees the stored settings. The types of self and logic choose the Fill
    // overload, so a new kind of component needs its own.
    static void OnEnable(Stored* self, const ZarvikMethod*)
    {
        if (Logic* logic = Of(self))
        {
            Fill(*self, *logic);
            EnableBound(self, self->m_Peer);
        }
    }
    // Works from m_Peer and does not call Of, so disabling never goes through the binding step.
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
    // Called for its effect only, and the result is dropped. A module whose object has no
    // EventSystem component is still bound below.
    if (auto* eventSystem = Component_GetComponentT<EventSystemObject>(component))
        EventSystemOf(eventSystem);
    return Bind<Logic>(component);
}

// Gives Hooks a plain function to take as its Of argument, with the event system bound ahead of
// the module.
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
    // Looks the peer up without binding, so an Update that arrives before the first enable does
    // nothing.
    EventSystem* logic = PeerLogic<EventSystem>(self->m_Peer);
    // Only the current event system gets past this test. With two enabled, one returns here, and
    // the mirrors are synchronised and the frame tasks run once for that frame, not twice.
    if (logic == nullptr || EventSystem::current() != logic)
        return;
    SyncMirrors();
    logic->Update();
    FrameTasks::RunFrame();
}

// Binds but does not fill: a logic object first made through this call keeps its constructor's
// values until OnEnable reads the stored fields.
EventSystem* EventSystemOf(EventSystemObject* component)
{
    return Bind<EventSystem>(component);
}

// Also used by the camera and priority getters below, which can therefore make the logic object
// before the component is first enabled.
GraphicRaycaster* GraphicRaycasterOf(GraphicRaycasterObject* component)
{
    return Bind<GraphicRaycaster>(component);
}

namespace
{
// A setting changed through its property: stored, and read into the logic
// object when there is one, so that it counts from the next frame.
template <class Logic, class Stored, class Value>
void StoreSetting(Stored* self, Value Stored::*field, Value value)
{
    // The null check comes with the first use of self; the lines after it use self directly.
    zarvik::NullCheck(self)->*field = value;
    // Looks up the peer without making one. Setting repeatDelay to 0.25 on a component that was
    // never enabled just stores 0.25, and the Fill in OnEnable passes it on later. When a peer
    // exists, Fill rewrites all its settings, so a value changed on the logic object alone is lost
    // here.
    if (Logic* logic = PeerLogic<Logic>(self->m_Peer))
        Fill(*self, *logic);
}

// Fixes the logic type for the setters below. Value is deduced from both the field and the
// argument, so the two types must match exactly.
template <class Value>
void StoreStandalone(StandaloneInputModuleObject* self, Value StandaloneInputModuleObject::*field, Value value)
{
    StoreSetting<StandaloneInputModule>(self, field, value);
}
}

ZarvikString* StandaloneInputModule_get_horizontalAxis(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    // The getters of stored settings read the component and not the logic object, so they answer
    // the same before the first enable and after it.
    return zarvik::NullCheck(self)->m_HorizontalAxis;
}
void StandaloneInputModule_set_horizontalAxis(StandaloneInputModuleObject* self, ZarvikString* value,
                                              const ZarvikMethod*)
{
    StoreStandalone(self, &StandaloneInputModuleObject::m_HorizontalAxis, value);
}
ZarvikString* StandaloneInputModule_get_verticalAxis(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_VerticalAxis;
}
void StandaloneInputModule_set_verticalAxis(StandaloneInputModuleObject* self, ZarvikString* value, const ZarvikMethod*)
{
    StoreStandalone(self, &StandaloneInputModuleObject::m_VerticalAxis, value);
}
ZarvikString* StandaloneInputModule_get_submitButton(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_SubmitButton;
}
void StandaloneInputModule_set_submitButton(StandaloneInputModuleObject* self, ZarvikString* value, const ZarvikMethod*)
{
    StoreStandalone(self, &StandaloneInputModuleObject::m_SubmitButton, value);
}
ZarvikString* StandaloneInputModule_get_cancelButton(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_CancelButton;
}
void StandaloneInputModule_set_cancelButton(StandaloneInputModuleObject* self, ZarvikString* value, const ZarvikMethod*)
{
    StoreStandalone(self, &StandaloneInputModuleObject::m_CancelButton, value);
}
float StandaloneInputModule_get_inputActionsPerSecond(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_InputActionsPerSecond;
}
void StandaloneInputModule_set_inputActionsPerSecond(StandaloneInputModuleObject* self, float value,
                                                     const ZarvikMethod*)
{
    // The refill that follows also converts the four strings again, even though only a number
    // changed.
    StoreStandalone(self, &StandaloneInputModuleObject::m_InputActionsPerSecond, value);
}
float StandaloneInputModule_get_repeatDelay(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_RepeatDelay;
}
void StandaloneInputModule_set_repeatDelay(StandaloneInputModuleObject* self, float value, const ZarvikMethod*)
{
    StoreStandalone(self, &StandaloneInputModuleObject::m_RepeatDelay, value);
}
bool StandaloneInputModule_get_forceModuleActive(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_ForceModuleActive;
}
void StandaloneInputModule_set_forceModuleActive(StandaloneInputModuleObject* self, bool value, const ZarvikMethod*)
{
    StoreStandalone(self, &StandaloneInputModuleObject::m_ForceModuleActive, value);
}
// The obsolete names of forceModuleActive, and the obsolete input mode.
bool StandaloneInputModule_get_allowActivationOnMobileDevice(StandaloneInputModuleObject* self,
                                                             const ZarvikMethod* method)
{
    // Forwards to the current name, so both names share one stored field and cannot disagree.
    return StandaloneInputModule_get_forceModuleActive(self, method);
}
void StandaloneInputModule_set_allowActivationOnMobileDevice(StandaloneInputModuleObject* self, bool value,
                                                             const ZarvikMethod* method)
{
    StandaloneInputModule_set_forceModuleActive(self, value, method);
}
int32_t StandaloneInputModule_get_inputMode(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    // Called only for the check; the mode returned is the constant 0, whatever the component
    // holds.
    zarvik::NullCheck(self);
    return 0;
}

bool TouchInputModule_get_forceModuleActive(TouchInputModuleObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_ForceModuleActive;
}
void TouchInputModule_set_forceModuleActive(TouchInputModuleObject* self, bool value, const ZarvikMethod*)
{
    // Stored is deduced from both self and the member pointer, so the field must be declared in
    // TouchInputModuleObject itself and not in one of its bases.
    StoreSetting<TouchInputModule>(self, &TouchInputModuleObject::m_ForceModuleActive, value);
}
// The obsolete name of forceModuleActive.
bool TouchInputModule_get_allowActivationOnStandalone(TouchInputModuleObject* self, const ZarvikMethod* method)
{
    return TouchInputModule_get_forceModuleActive(self, method);
}
void TouchInputModule_set_allowActivationOnStandalone(TouchInputModuleObject* self, bool value,
                                                      const ZarvikMethod* method)
{
    TouchInputModule_set_forceModuleActive(self, value, method);
}

bool GraphicRaycaster_get_ignoreReversedGraphics(GraphicRaycasterObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_IgnoreReversedGraphics;
}
void GraphicRaycaster_set_ignoreReversedGraphics(GraphicRaycasterObject* self, bool value, const ZarvikMethod*)
{
    StoreSetting<GraphicRaycaster>(self, &GraphicRaycasterObject::m_IgnoreReversedGraphics, value);
}
int32_t GraphicRaycaster_get_blockingObjects(GraphicRaycasterObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_BlockingObjects;
}
void GraphicRaycaster_set_blockingObjects(GraphicRaycasterObject* self, int32_t value, const ZarvikMethod*)
{
    StoreSetting<GraphicRaycaster>(self, &GraphicRaycasterObject::m_BlockingObjects, value);
}
Canvas* GraphicRaycaster_get_canvas(GraphicRaycasterObject* self, const ZarvikMethod*)
{
    // Looked up on the engine object at each call, so it needs no logic object and nothing is
    // cached here.
    return Component_GetComponentT<Canvas>(zarvik::NullCheck(self));
}
Camera* GraphicRaycaster_get_eventCamera(GraphicRaycasterObject* self, const ZarvikMethod*)
{
    GraphicRaycaster* logic = GraphicRaycasterOf(zarvik::NullCheck(self));
    // The logic answers with the event system's own camera type, which is turned back into the
    // engine's Camera for the caller.
    return logic != nullptr ? EngineCameraOf(logic->eventCamera()) : nullptr;
}
// A raycaster whose native object is gone has no canvas: the lowest
// priorities.
int32_t GraphicRaycaster_get_sortOrderPriority(GraphicRaycasterObject* self, const ZarvikMethod*)
{
    GraphicRaycaster* logic = GraphicRaycasterOf(zarvik::NullCheck(self));
    // INT32_MIN is the smallest int32_t, so no other priority compares below it.
    return logic != nullptr ? logic->sortOrderPriority() : INT32_MIN;
}
int32_t GraphicRaycaster_get_renderOrderPriority(GraphicRaycasterObject* self, const ZarvikMethod*)
{
    GraphicRaycaster* logic = GraphicRaycasterOf(zarvik::NullCheck(self));
    return logic != nullptr ? logic->renderOrderPriority() : INT32_MIN;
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
