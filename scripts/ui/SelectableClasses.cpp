// Registration of the selectable controls in the UI assembly: the records
// a selectable stores (navigation, colour block, sprite state, animation
// triggers), the Selectable, Button and Toggle classes with their stored
// fields (the click and value events among them) in declaration order, and the constructors that give the
// defaults and then run the behaviour base's.
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/SelectableComponents.h"
#include "scripts/ui/ValueEvents.h"

namespace KovexEngine::UI
{
namespace
{
constexpr uint32_t kSerializable = 0x2000;
constexpr const char* kNamespace = "KovexEngine.UI";

template <class T, class M, class Owner>
zarvik::ClassDef<T>& Stored(zarvik::ClassDef<T>& def, const char* name, M Owner::*member)
{
    return def.field(name, member, kZarvikFieldPrivate).field_attribute(GetAttributeClasses().serializeField);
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

template <class T>
T* New()
{
    T* object = reinterpret_cast<T*>(zarvik_object_new(T::zarvik_class));
    return object;
}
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

void RegisterSelectableClasses(ZarvikImage* image)
{
    zarvik::ClassDef<ColorBlock> colors(image, kNamespace, "ColorBlock");
    colors.flags(kSerializable);
    Stored(colors, "m_NormalColor", &ColorBlock::m_NormalColor);
    Stored(colors, "m_HighlightedColor", &ColorBlock::m_HighlightedColor);
    Stored(colors, "m_PressedColor", &ColorBlock::m_PressedColor);
    Stored(colors, "m_DisabledColor", &ColorBlock::m_DisabledColor);
    Stored(colors, "m_ColorMultiplier", &ColorBlock::m_ColorMultiplier);
    Stored(colors, "m_FadeDuration", &ColorBlock::m_FadeDuration);
    colors.done();

    zarvik::ClassDef<SpriteState> sprites(image, kNamespace, "SpriteState");
    sprites.flags(kSerializable);
    Stored(sprites, "m_HighlightedSprite", &SpriteState::m_HighlightedSprite);
    Stored(sprites, "m_PressedSprite", &SpriteState::m_PressedSprite);
    Stored(sprites, "m_DisabledSprite", &SpriteState::m_DisabledSprite);
    sprites.done();

    zarvik::ClassDef<AnimationTriggersObject> triggers(image, kNamespace, "AnimationTriggers");
    triggers.flags(kSerializable);
    Stored(triggers, "m_NormalTrigger", &AnimationTriggersObject::m_NormalTrigger);
    Stored(triggers, "m_HighlightedTrigger", &AnimationTriggersObject::m_HighlightedTrigger);
    Stored(triggers, "m_PressedTrigger", &AnimationTriggersObject::m_PressedTrigger);
    Stored(triggers, "m_DisabledTrigger", &AnimationTriggersObject::m_DisabledTrigger);
    triggers.method<&AnimationTriggers_ctor>(".ctor").done();

    // The navigation record and the selectable refer to each other: both
    // classes exist before either gets its fields.
    zarvik::ClassDef<NavigationObject> navigation(image, kNamespace, "Navigation");
    navigation.flags(kSerializable);
    zarvik::ClassDef<SelectableObject> selectable(image, kNamespace, "Selectable", UIBehaviourObject::zarvik_class);
    Stored(navigation, "m_Mode", &NavigationObject::m_Mode);
    Stored(navigation, "m_SelectOnUp", &NavigationObject::m_SelectOnUp);
    Stored(navigation, "m_SelectOnDown", &NavigationObject::m_SelectOnDown);
    Stored(navigation, "m_SelectOnLeft", &NavigationObject::m_SelectOnLeft);
    Stored(navigation, "m_SelectOnRight", &NavigationObject::m_SelectOnRight);
    navigation.done();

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

    zarvik::ClassDef<ButtonClickedEventObject>(image, kNamespace, "ButtonClickedEvent", ScriptEvent::zarvik_class)
        .flags(kSerializable)
        .method<&ButtonClickedEvent_ctor>(".ctor")
        .done();
    zarvik::ClassDef<ButtonObject> button(image, kNamespace, "Button", SelectableObject::zarvik_class);
    Stored(button, "m_OnClick", &ButtonObject::m_OnClick);
    button.method<&ButtonObject_ctor>(".ctor").done();

    RegisterValueEvent<ToggleEventObject>(image, "ToggleEvent");
    zarvik::ClassDef<ToggleObject> toggle(image, kNamespace, "Toggle", SelectableObject::zarvik_class);
    toggle.field("toggleTransition", &ToggleObject::toggleTransition).field("graphic", &ToggleObject::graphic);
    Stored(toggle, "m_Group", &ToggleObject::m_Group);
    toggle.field("onValueChanged", &ToggleObject::onValueChanged);
    Stored(toggle, "m_IsOn", &ToggleObject::m_IsOn);
    toggle.method<&ToggleObject_ctor>(".ctor").done();
    RegisterButtonAndToggleKinds();
}
}
