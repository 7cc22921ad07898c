// Toggle: an on/off selectable whose check-mark graphic fades in or out,
// telling its listeners the new state. ToggleGroup makes its registered
// toggles exclusive: switching one on switches the others off, and unless
// the group allows it, the last one on cannot be switched off.
#pragma once

#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/Selectable.h"
#include "scripts/ui/UIEvent.h"

namespace KovexEngine::UI
{
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICanvasElement
{
public:
    enum class ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1,
    };
    using ToggleEvent = UIEvent<bool>;

    explicit Toggle(UIGameObject& gameObject) : Selectable(gameObject) {}

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Graphic* graphic = nullptr; // the check mark
    ToggleEvent onValueChanged;

    bool isOn() const { return m_IsOn; }
    void set_isOn(bool value) { Set(value, true); }
    ToggleGroup* group() const { return m_Group; }
    void set_group(ToggleGroup* value);
    void Set(bool value) { Set(value, true); }
    void Set(bool value, bool sendCallback);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    // The engine's start, once before the first frame: the check mark
    // shows the state at once, whatever changed it after the enabling.
    void Start() { PlayEffect(true); }
    void OnDidApplyAnimationProperties() override;

    // ICanvasElement: nothing to rebuild.
    void Rebuild(CanvasUpdate) override {}
    int TransformDepth() const override { return 0; }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return SceneComponent::IsDestroyed(); }
    bool IsAliveEngineObject() const override { return !SceneComponent::IsDestroyed(); }
    std::string Describe() const override { return gameObject().name; }

protected:
    // The state as an animation wrote it into the stored field, taken as
    // it is: the hook that follows compares it with the check mark.
    void TakeAnimatedState(bool isOn) { m_IsOn = isOn; }

private:
    void SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();

    ToggleGroup* m_Group = nullptr;
    bool m_IsOn = false;
};

class ToggleGroup : public SceneComponent
{
public:
    explicit ToggleGroup(UIGameObject& gameObject) : SceneComponent(gameObject) {}

    bool allowSwitchOff() const { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Switches every other registered toggle off; an unregistered toggle
    // is refused with an argument error and changes nothing.
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff();
    const std::vector<Toggle*>& toggles() const { return m_Toggles; }

private:
    bool m_AllowSwitchOff = false;
    std::vector<Toggle*> m_Toggles;
};
}
