#include "scripts/ui/SelectableComponents.h"

#include <map>
#include <vector>
#include <string>

#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/ui/Button.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/EventBinding.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/ScriptAxisData.h"
#include "scripts/ui/Toggle.h"

namespace KovexEngine::UI
{
namespace
{
std::map<const ZarvikClass*, SelectableKind>& Kinds()
{
    static auto* kinds = new std::map<const ZarvikClass*, SelectableKind>();
    return *kinds;
}

const SelectableKind* KindOf(const ZarvikClass* klass)
{
    for (const ZarvikClass* at = klass; at != nullptr; at = at->parent)
    {
        auto found = Kinds().find(at);
        if (found != Kinds().end())
            return &found->second;
    }
    return nullptr;
}

Selectable* LinkOf(SelectableObject* link)
{
    return Alive(link) ? SelectableOf(link) : nullptr;
}

// The target graphic when none is stored: the graphic on the same object.
Graphic* TargetGraphicOf(SelectableObject& stored)
{
    if (Alive(stored.m_TargetGraphic))
        return GraphicOf(stored.m_TargetGraphic);
    return GraphicOf(Component_GetComponentT<GraphicObject>(&stored));
}

void FillSelectable(SelectableObject& stored, Selectable& logic)
{
    Navigation navigation;
    navigation.m_Mode = static_cast<NavigationMode>(stored.m_Navigation.m_Mode);
    navigation.m_SelectOnUp = LinkOf(stored.m_Navigation.m_SelectOnUp);
    navigation.m_SelectOnDown = LinkOf(stored.m_Navigation.m_SelectOnDown);
    navigation.m_SelectOnLeft = LinkOf(stored.m_Navigation.m_SelectOnLeft);
    navigation.m_SelectOnRight = LinkOf(stored.m_Navigation.m_SelectOnRight);
    logic.set_navigation(navigation);
    logic.set_transition(static_cast<Selectable::Transition>(stored.m_Transition));
    logic.set_colors(stored.m_Colors);
    logic.set_spriteState(stored.m_SpriteState);
    if (AnimationTriggersObject* triggers = stored.m_AnimationTriggers)
    {
        AnimationTriggers names;
        names.m_NormalTrigger = zarvik::Utf8Of(triggers->m_NormalTrigger);
        names.m_HighlightedTrigger = zarvik::Utf8Of(triggers->m_HighlightedTrigger);
        names.m_PressedTrigger = zarvik::Utf8Of(triggers->m_PressedTrigger);
        names.m_DisabledTrigger = zarvik::Utf8Of(triggers->m_DisabledTrigger);
        logic.set_animationTriggers(names);
    }
    logic.set_interactable(stored.m_Interactable);
    logic.set_targetGraphic(TargetGraphicOf(stored));
}
}

// The engine's hooks of the selectable class (its table), which the
// controls inherit.
void Selectable_OnEnable(SelectableObject* self, const ZarvikMethod*)
{
    Selectable* logic = SelectableOf(self);
    if (logic == nullptr)
        return;
    FillSelectable(*self, *logic);
    if (const SelectableKind* kind = KindOf(self->klass); kind != nullptr && kind->fill)
        kind->fill(*self, *logic);
    // The groups above as they are now: one that stopped interaction
    // before this control was bound or while it was disabled sent its
    // notice to nobody.
    SyncCanvasGroups(Component_get_gameObject(self, nullptr));
    logic->OnCanvasGroupChanged();
    EnableBound(self, self->m_Peer);
}

void Selectable_OnDisable(SelectableObject* self, const ZarvikMethod*)
{
    DisableBound(self, self->m_Peer);
}

void Selectable_OnDestroy(SelectableObject* self, const ZarvikMethod*)
{
    DestroyBound(self->m_Peer);
}

void Selectable_OnCanvasGroupChanged(SelectableObject* self, const ZarvikMethod*)
{
    if (self->m_Peer != nullptr)
    {
        SyncMirrors(); // the groups' flags as the engine has them now
        PeerLogic<Selectable>(self->m_Peer)->OnCanvasGroupChanged();
    }
}

void Selectable_OnDidApplyAnimationProperties(SelectableObject* self, const ZarvikMethod*)
{
    if (self->m_Peer != nullptr)
        PeerLogic<Selectable>(self->m_Peer)->OnDidApplyAnimationProperties();
}

namespace
{
// The component on the logic's game object whose logic it is; none for
// none, or when its object is gone.
SelectableObject* ComponentOfLogic(Selectable* logic)
{
    if (logic == nullptr)
        return nullptr;
    GameObject* engineObject = EngineObjectOf(&logic->gameObject());
    if (engineObject == nullptr)
        return nullptr;
    ZarvikArray* found = GameObject_GetComponentsT<SelectableObject>(engineObject);
    const int32_t count = found != nullptr ? zarvik_array_length32(found) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* component = zarvik::ArrayAt<SelectableObject*>(found, i);
        if (Alive(component) && component->m_Peer == static_cast<SceneComponent*>(logic))
            return component;
    }
    return nullptr;
}
}

// A script's move and neighbour queries: the control's logic, its own
// overrides included (a slide control steps its value along its axis).
void Selectable_OnMove(SelectableObject* self, AxisEventDataObject* eventData, const ZarvikMethod*)
{
    Selectable* logic = SelectableOf(zarvik::NullCheck(self));
    WithNativeAxis(eventData,
                   [logic](AxisEventData& native)
                   {
                       if (logic != nullptr)
                           logic->OnMove(native);
                   });
}

#define VELORA_SELECTABLE_NEIGHBOUR(Name)                                                                              \
    SelectableObject* Selectable_##Name(SelectableObject* self, const ZarvikMethod*)                                   \
    {                                                                                                                  \
        Selectable* logic = SelectableOf(zarvik::NullCheck(self));                                                     \
        return logic != nullptr ? ComponentOfLogic(logic->Name()) : nullptr;                                           \
    }
VELORA_SELECTABLE_NEIGHBOUR(FindNeighbourLeft)
VELORA_SELECTABLE_NEIGHBOUR(FindNeighbourRight)
VELORA_SELECTABLE_NEIGHBOUR(FindNeighbourUp)
VELORA_SELECTABLE_NEIGHBOUR(FindNeighbourDown)
#undef VELORA_SELECTABLE_NEIGHBOUR

void Toggle_Start(ToggleObject* self, const ZarvikMethod*)
{
    if (self->m_Peer != nullptr)
        PeerLogic<Toggle>(self->m_Peer)->Start();
}

void ToggleGroup_OnEnable(ToggleGroupObject* self, const ZarvikMethod*)
{
    if (ToggleGroup* logic = ToggleGroupOf(self))
    {
        logic->set_allowSwitchOff(self->m_AllowSwitchOff);
        EnableBound(self, self->m_Peer);
    }
}

void ToggleGroup_OnDisable(ToggleGroupObject* self, const ZarvikMethod*)
{
    DisableBound(self, self->m_Peer);
}

void ToggleGroup_OnDestroy(ToggleGroupObject* self, const ZarvikMethod*)
{
    DestroyBound(self->m_Peer);
}

namespace
{
// A click raises the stored event, persistent calls first.
std::unique_ptr<Selectable> MakeButton(UIGameObject& mirror, SelectableObject& stored)
{
    auto button = std::make_unique<Button>(mirror);
    auto* object = static_cast<ButtonObject*>(&stored);
    button->onClick().AddListener(
        [object]
        {
            if (object->m_OnClick != nullptr)
                ScriptEvent_Invoke(object->m_OnClick, nullptr);
        });
    return button;
}

// A toggle over its stored component: an animation writes the stored
// state, which the hook after it reads before comparing.
class BoundToggle : public Toggle
{
public:
    BoundToggle(UIGameObject& mirror, ToggleObject& stored) : Toggle(mirror), m_Stored(&stored) {}
    void OnDidApplyAnimationProperties() override
    {
        TakeAnimatedState(m_Stored->m_IsOn);
        Toggle::OnDidApplyAnimationProperties();
    }

private:
    ToggleObject* m_Stored;
};

// The new state goes back into the stored field and out through the
// stored event.
std::unique_ptr<Selectable> MakeToggle(UIGameObject& mirror, SelectableObject& stored)
{
    auto* object = static_cast<ToggleObject*>(&stored);
    auto toggle = std::make_unique<BoundToggle>(mirror, *object);
    toggle->Set(object->m_IsOn, false);
    toggle->onValueChanged.AddListener(
        [object](bool isOn)
        {
            object->m_IsOn = isOn;
            if (object->onValueChanged == nullptr)
                return;
            ZarvikObject* boxed = zarvik_value_box(zarvik::corlib().boolean, &isOn);
            GenericScriptEvent_Invoke(object->onValueChanged, &boxed, 1);
        });
    return toggle;
}

void FillToggle(SelectableObject& stored, Selectable& logic)
{
    auto& object = static_cast<ToggleObject&>(stored);
    auto& toggle = static_cast<Toggle&>(logic);
    toggle.toggleTransition = static_cast<Toggle::ToggleTransition>(object.toggleTransition);
    toggle.graphic = Alive(object.graphic) ? GraphicOf(object.graphic) : nullptr;
    toggle.set_group(Alive(object.m_Group) ? ToggleGroupOf(object.m_Group) : nullptr);
    toggle.Set(object.m_IsOn, false);
}
}

void ForgetGraphicInControls(const Graphic* graphic)
{
    for (Selectable* selectable : std::vector<Selectable*>(Selectable::AllSelectables()))
    {
        if (selectable->targetGraphic() == graphic)
            selectable->set_targetGraphic(nullptr);
        if (auto* toggle = dynamic_cast<Toggle*>(selectable); toggle != nullptr && toggle->graphic == graphic)
            toggle->graphic = nullptr;
    }
}

void RegisterSelectableKind(ZarvikClass* klass, SelectableKind kind)
{
    Kinds()[klass] = std::move(kind);
}

Selectable* SelectableOf(SelectableObject* component)
{
    if (!Alive(component))
        return nullptr;
    if (component->m_Peer != nullptr)
        return PeerLogic<Selectable>(component->m_Peer);
    const SelectableKind* kind = KindOf(component->klass);
    if (kind == nullptr)
        return nullptr;
    return PeerLogic<Selectable>(
        BindComponent(component, component->m_Peer,
                      [kind, component](UIGameObject& mirror)
                      { return std::unique_ptr<SceneComponent>(kind->make(mirror, *component)); }));
}

ToggleGroup* ToggleGroupOf(ToggleGroupObject* component)
{
    if (!Alive(component))
        return nullptr;
    return PeerLogic<ToggleGroup>(BindComponent(
        component, component->m_Peer, [](UIGameObject& mirror) { return std::make_unique<ToggleGroup>(mirror); }));
}

// The kinds of the controls registered with the classes.
void RegisterSelectableKinds()
{
    RegisterSelectableKind(
        SelectableObject::zarvik_class,
        {[](UIGameObject& mirror, SelectableObject&) { return std::make_unique<Selectable>(mirror); }, {}});
    RegisterSelectableKind(ButtonObject::zarvik_class, {&MakeButton, {}});
    RegisterSelectableKind(ToggleObject::zarvik_class, {&MakeToggle, &FillToggle});
}
}
