// Registration of the selectable controls in the UI assembly: the records
// a selectable stores (navigation, colour block, sprite state, animation
// triggers) and the Selectable, Button and Toggle classes from their tables
// (<Class>.bindings), and the constructors that give the defaults and then
// run the behaviour base's.
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/ValueEvents.h"

namespace KovexEngine::UI
{
namespace
{
template <class T>
T* New()
{
    T* object = reinterpret_cast<T*>(zarvik_object_new(T::zarvik_class));
    return object;
}
}

void AnimationTriggers_ctor(AnimationTriggersObject* self, const ZarvikMethod*)
{
    const AnimationTriggers defaults;
    self->m_NormalTrigger = zarvik_string_new(defaults.m_NormalTrigger.c_str());
    self->m_HighlightedTrigger = zarvik_string_new(defaults.m_HighlightedTrigger.c_str());
    self->m_PressedTrigger = zarvik_string_new(defaults.m_PressedTrigger.c_str());
    self->m_DisabledTrigger = zarvik_string_new(defaults.m_DisabledTrigger.c_str());
}

void ButtonClickedEvent_ctor(ButtonClickedEventObject* self, const ZarvikMethod*)
{
    ScriptEvent_ctor(self, nullptr);
}

void SelectableObject_ctor(SelectableObject* self, const ZarvikMethod*)
{
    self->m_Navigation = NavigationObject{};
    self->m_Navigation.m_Mode = static_cast<int32_t>(NavigationMode::Automatic);
    self->m_Transition = static_cast<int32_t>(Selectable::Transition::ColorTint);
    self->m_Colors = ColorBlock::defaultColorBlock();
    self->m_SpriteState = SpriteState{};
    self->m_AnimationTriggers = New<AnimationTriggersObject>();
    AnimationTriggers_ctor(self->m_AnimationTriggers, nullptr);
    self->m_Interactable = true;
    self->m_TargetGraphic = nullptr;
    MonoBehaviour_ctor(self, nullptr);
}

void ButtonObject_ctor(ButtonObject* self, const ZarvikMethod*)
{
    self->m_OnClick = New<ButtonClickedEventObject>();
    ButtonClickedEvent_ctor(self->m_OnClick, nullptr);
    SelectableObject_ctor(self, nullptr);
}

void ToggleObject_ctor(ToggleObject* self, const ZarvikMethod*)
{
    self->toggleTransition = 1; // fade
    self->onValueChanged = NewValueEvent<ToggleEventObject>();
    SelectableObject_ctor(self, nullptr);
}

#include "scripts/ui/AnimationTriggers.bindings.inc"
#include "scripts/ui/Button.bindings.inc"
#include "scripts/ui/ButtonClickedEvent.bindings.inc"
#include "scripts/ui/ColorBlock.bindings.inc"
#include "scripts/ui/Navigation.bindings.inc"
#include "scripts/ui/Selectable.bindings.inc"
#include "scripts/ui/SpriteState.bindings.inc"
#include "scripts/ui/Toggle.bindings.inc"
#include "scripts/ui/ToggleEvent.bindings.inc"

void RegisterSelectableClasses(ZarvikImage* image)
{
    DeclareColorBlockClass(image);
    DeclareSpriteStateClass(image);
    DeclareAnimationTriggersClass(image);

    // The navigation record and the selectable refer to each other: the
    // selectable's class exists before the record's fields name it, and it
    // gets its own fields, the record among them, once the record is done.
    DeclareSelectableClassAhead(image);
    DeclareNavigationClass(image);
    DeclareSelectableClass(image);

    DeclareButtonClickedEventClass(image);
    DeclareButtonClass(image);
    DeclareToggleEventClass(image);
    DeclareToggleClass(image);
    RegisterSelectableKinds();
}
}
