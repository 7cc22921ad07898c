// Registration of the event system's components in the UI assembly:
// stored fields private with SerializeField, in declaration order, and
// constructors that give the defaults and then run the behaviour base's.
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/DropdownComponents.h"
#include "scripts/ui/EventBinding.h"
#include "scripts/ui/EventObjects.h"
#include "scripts/ui/InputFieldComponents.h"
#include "scripts/ui/ScrollRectComponents.h"
#include "scripts/ui/ScrollbarComponents.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/SliderComponents.h"

namespace KovexEngine::UI
{
void EventSystemObject_ctor(EventSystemObject* self, const ZarvikMethod*)
{
    self->m_sendNavigationEvents = true;
    self->m_DragThreshold = 5;
    MonoBehaviour_ctor(self, nullptr);
}

void StandaloneInputModuleObject_ctor(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    self->m_HorizontalAxis = zarvik_string_new("Horizontal");
    self->m_VerticalAxis = zarvik_string_new("Vertical");
    self->m_SubmitButton = zarvik_string_new("Submit");
    self->m_CancelButton = zarvik_string_new("Cancel");
    self->m_InputActionsPerSecond = 10;
    self->m_RepeatDelay = 0.5f;
    MonoBehaviour_ctor(self, nullptr);
}

void TouchInputModuleObject_ctor(TouchInputModuleObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
}

void PhysicsRaycasterObject_ctor(PhysicsRaycasterObject* self, const ZarvikMethod*)
{
    self->m_EventMask.m_Mask = -1;
    MonoBehaviour_ctor(self, nullptr);
}

void GraphicRaycasterObject_ctor(GraphicRaycasterObject* self, const ZarvikMethod*)
{
    self->m_IgnoreReversedGraphics = true;
    self->m_BlockingMask.m_Mask = -1;
    MonoBehaviour_ctor(self, nullptr);
}

void ToggleGroupObject_ctor(ToggleGroupObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
}

namespace
{
void Base_ctor(UIBehaviourObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
}

template <class T, class M, class Owner>
zarvik::ClassDef<T>& Stored(zarvik::ClassDef<T>& def, const char* name, M Owner::*member)
{
    return def.field(name, member, kZarvikFieldPrivate).field_attribute(GetAttributeClasses().serializeField);
}

constexpr const char* kEvents = "KovexEngine.EventSystems";
}

void RegisterEventClasses(ZarvikImage* image)
{
    zarvik::ClassDef<EventSystemObject> eventSystem(image, kEvents, "EventSystem", UIBehaviourObject::zarvik_class);
    Stored(eventSystem, "m_FirstSelected", &EventSystemObject::m_FirstSelected);
    Stored(eventSystem, "m_sendNavigationEvents", &EventSystemObject::m_sendNavigationEvents);
    Stored(eventSystem, "m_DragThreshold", &EventSystemObject::m_DragThreshold);
    eventSystem.field("m_Peer", &EventSystemObject::m_Peer, kZarvikFieldPrivate)
        .method<&EventSystemObject_ctor>(".ctor");
    RegisterEventSystemHooks(eventSystem);
    eventSystem.done();

    zarvik::ClassDef<BaseInputModuleObject>(image, kEvents, "BaseInputModule", UIBehaviourObject::zarvik_class)
        .flags(kZarvikClassAbstract)
        .field("m_Peer", &BaseInputModuleObject::m_Peer, kZarvikFieldPrivate)
        .method<&Base_ctor>(".ctor")
        .done();
    zarvik::ClassDef<PointerInputModuleObject>(image, kEvents, "PointerInputModule",
                                               BaseInputModuleObject::zarvik_class)
        .flags(kZarvikClassAbstract)
        .method<&Base_ctor>(".ctor")
        .done();
    zarvik::ClassDef<StandaloneInputModuleObject> standalone(image, kEvents, "StandaloneInputModule",
                                                             PointerInputModuleObject::zarvik_class);
    Stored(standalone, "m_HorizontalAxis", &StandaloneInputModuleObject::m_HorizontalAxis);
    Stored(standalone, "m_VerticalAxis", &StandaloneInputModuleObject::m_VerticalAxis);
    Stored(standalone, "m_SubmitButton", &StandaloneInputModuleObject::m_SubmitButton);
    Stored(standalone, "m_CancelButton", &StandaloneInputModuleObject::m_CancelButton);
    Stored(standalone, "m_InputActionsPerSecond", &StandaloneInputModuleObject::m_InputActionsPerSecond);
    Stored(standalone, "m_RepeatDelay", &StandaloneInputModuleObject::m_RepeatDelay);
    Stored(standalone, "m_ForceModuleActive", &StandaloneInputModuleObject::m_ForceModuleActive);
    standalone.method<&StandaloneInputModuleObject_ctor>(".ctor");
    RegisterStandaloneInputModuleHooks(standalone);
    standalone.done();
    zarvik::ClassDef<TouchInputModuleObject> touch(image, kEvents, "TouchInputModule",
                                                   PointerInputModuleObject::zarvik_class);
    Stored(touch, "m_ForceModuleActive", &TouchInputModuleObject::m_ForceModuleActive);
    touch.method<&TouchInputModuleObject_ctor>(".ctor");
    RegisterTouchInputModuleHooks(touch);
    touch.done();

    zarvik::ClassDef<BaseRaycasterObject>(image, kEvents, "BaseRaycaster", UIBehaviourObject::zarvik_class)
        .flags(kZarvikClassAbstract)
        .field("m_Peer", &BaseRaycasterObject::m_Peer, kZarvikFieldPrivate)
        .method<&Base_ctor>(".ctor")
        .done();
    zarvik::ClassDef<PhysicsRaycasterObject> physics(image, kEvents, "PhysicsRaycaster",
                                                     BaseRaycasterObject::zarvik_class);
    Stored(physics, "m_EventMask", &PhysicsRaycasterObject::m_EventMask);
    physics.method<&PhysicsRaycasterObject_ctor>(".ctor").done();
    zarvik::ClassDef<Physics2DRaycasterObject>(image, kEvents, "Physics2DRaycaster",
                                               PhysicsRaycasterObject::zarvik_class)
        .method<&PhysicsRaycasterObject_ctor>(".ctor")
        .done();

    zarvik::ClassDef<GraphicRaycasterObject> graphic(image, "KovexEngine.UI", "GraphicRaycaster",
                                                     BaseRaycasterObject::zarvik_class);
    Stored(graphic, "m_IgnoreReversedGraphics", &GraphicRaycasterObject::m_IgnoreReversedGraphics);
    Stored(graphic, "m_BlockingObjects", &GraphicRaycasterObject::m_BlockingObjects);
    Stored(graphic, "m_BlockingMask", &GraphicRaycasterObject::m_BlockingMask);
    graphic.method<&GraphicRaycasterObject_ctor>(".ctor");
    RegisterGraphicRaycasterHooks(graphic);
    graphic.done();

    zarvik::ClassDef<ToggleGroupObject> group(image, "KovexEngine.UI", "ToggleGroup", UIBehaviourObject::zarvik_class);
    Stored(group, "m_AllowSwitchOff", &ToggleGroupObject::m_AllowSwitchOff);
    group.field("m_Peer", &ToggleGroupObject::m_Peer, kZarvikFieldPrivate)
        .method<&ToggleGroupObject_ctor>(".ctor")
        .attribute(GetAttributeClasses().disallowMultipleComponent);
    RegisterToggleGroupHooks(group);
    group.done();
    RegisterSelectableClasses(image);
    RegisterInputFieldClass(image);
    RegisterSliderClass(image);
    RegisterScrollbarClass(image);
    RegisterScrollRectClass(image);
    RegisterDropdownClass(image);
}
}
