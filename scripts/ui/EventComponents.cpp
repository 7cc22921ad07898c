// Registration of the event system's components in the UI assembly, from
// their tables (<Class>.bindings): the constructors here give the defaults
// and then run the behaviour base's.
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/DropdownComponents.h"
#include "scripts/ui/EventBinding.h"
#include "scripts/ui/EventObjects.h"
#include "scripts/ui/EventTriggerComponent.h"
#include "scripts/ui/InputFieldComponents.h"
#include "scripts/ui/ScrollRectComponents.h"
#include "scripts/ui/ScrollbarComponents.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/SliderComponents.h"

namespace KovexEngine::UI
{
// Sets only the defaults that differ from zero or null; the first selected object and the peer are
// not written here.
void EventSystemObject_ctor(EventSystemObject* self, const ZarvikMethod*)
{
    self->m_sendNavigationEvents = true;
    // Reaches the logic object as its pixel drag threshold when Fill runs on enable.
    self->m_DragThreshold = 5;
    MonoBehaviour_ctor(self, nullptr);
}

void StandaloneInputModuleObject_ctor(StandaloneInputModuleObject* self, const ZarvikMethod*)
{
    // The names are runtime strings because the fields are stored by the engine; Fill converts
    // them to UTF-8 for the logic object.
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
    // All 32 bits of -1 are set, so the default mask includes every layer.
    self->m_EventMask.m_Mask = -1;
    MonoBehaviour_ctor(self, nullptr);
}

void GraphicRaycasterObject_ctor(GraphicRaycasterObject* self, const ZarvikMethod*)
{
    self->m_IgnoreReversedGraphics = true;
    // Every layer again. m_BlockingObjects is not written here.
    self->m_BlockingMask.m_Mask = -1;
    MonoBehaviour_ctor(self, nullptr);
}

void ToggleGroupObject_ctor(ToggleGroupObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
}

#include "scripts/ui/BaseInputModule.bindings.inc"
#include "scripts/ui/InputMode.bindings.inc"
#include "scripts/ui/BaseRaycaster.bindings.inc"
#include "scripts/ui/Physics2DRaycaster.bindings.inc"
#include "scripts/ui/PhysicsRaycaster.bindings.inc"
#include "scripts/ui/PointerInputModule.bindings.inc"
#include "scripts/ui/ToggleGroup.bindings.inc"

// The order follows inheritance: BaseInputModule comes before PointerInputModule, which comes
// before the standalone and touch modules, and BaseRaycaster comes before the raycasters built on
// it. A new class belongs after its base.
void RegisterEventClasses(ZarvikImage* image)
{
    DeclareEventSystemClass(image);
    RegisterEventSystemMethods();
    RegisterEventDataClasses(image);
    DeclareBaseInputModuleClass(image);
    DeclarePointerInputModuleClass(image);
    DeclareStandaloneInputModuleClass(image);
    // Declared between the standalone module's class and its methods, so the enum class is there
    // by the time those methods are registered.
    DeclareInputModeClass(image);
    RegisterStandaloneInputModuleMethods();
    DeclareTouchInputModuleClass(image);
    RegisterTouchInputModuleMethods();
    DeclareBaseRaycasterClass(image);
    DeclarePhysicsRaycasterClass(image);
    // Physics2DRaycasterObject derives from PhysicsRaycasterObject, so it has to follow it.
    DeclarePhysics2DRaycasterClass(image);
    DeclareGraphicRaycasterClass(image);
    DeclareToggleGroupClass(image);
    RegisterSelectableClasses(image);
    RegisterInputFieldClass(image);
    RegisterSliderClass(image);
    RegisterScrollbarClass(image);
    RegisterScrollRectClass(image);
    RegisterDropdownClass(image);
}
}
