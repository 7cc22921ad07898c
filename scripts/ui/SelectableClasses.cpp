// Registration of the selectable controls in the UI assembly: the records
// a selectable stores (navigation, colour block, sprite state, animation
// triggers) and the Button and Toggle classes from their tables
// (<Class>.bindings), the Selectable class with its stored fields in
// declaration order, and the constructors that give the defaults and then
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
constexpr const char* kNamespace = "KovexEngine.UI";

template <class T, class M, class Owner>
zarvik::ClassDef<T>& Stored(zarvik::ClassDef<T>& def, const char* name, M Owner::*member)
{
    return def.field(name, member, kZarvikFieldPrivate).field_attribute(GetAttributeClasses().serializeField);
}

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
    // So the selectable is registered here rather than from a table.
    zarvik::ClassDef<SelectableObject> selectable(image, kNamespace, "Selectable", UIBehaviourObject::zarvik_class);
    DeclareNavigationClass(image);

    Stored(selectable, "m_Navigation", &SelectableObject::m_Navigation);
    Stored(selectable, "m_Transition", &SelectableObject::m_Transition);
    Stored(selectable, "m_Colors", &SelectableObject::m_Colors);
    Stored(selectable, "m_SpriteState", &SelectableObject::m_SpriteState);
    Stored(selectable, "m_AnimationTriggers", &SelectableObject::m_AnimationTriggers);
    Stored(selectable, "m_Interactable", &SelectableObject::m_Interactable);
    Stored(selectable, "m_TargetGraphic", &SelectableObject::m_TargetGraphic);
    selectable.field("m_Peer", &SelectableObject::m_Peer, kZarvikFieldPrivate).method<&SelectableObject_ctor>(".ctor");
    RegisterSelectableHooks(selectable);
    selectable.done();

    DeclareButtonClickedEventClass(image);
    DeclareButtonClass(image);
    DeclareToggleEventClass(image);
    DeclareToggleClass(image);
    RegisterButtonAndToggleKinds();
}
}
