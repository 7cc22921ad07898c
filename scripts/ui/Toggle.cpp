/*
 * Moves a toggle between on and off and keeps its group consistent. Clicks and submits go through
 * InternalToggle to Set, which stores the state, lets the group overrule it or switch off the
 * others, then fades the graphic and calls the listeners. Enabling and disabling join and leave
 * the group through SetToggleGroup. NotifyToggleOn calls Set on the other toggles, so the two
 * classes re-enter each other.
 */
#include "scripts/ui/Toggle.h"

#include <algorithm>
#include <stdexcept>

#include "scripts/ui/Approximately.h"
#include "scripts/ui/ColorCrossFade.h"

namespace KovexEngine::UI
{
void Toggle::set_group(ToggleGroup* value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

// Leaves the current group, then joins m_Group if the toggle is active. With setMemberValue false
// m_Group is kept: OnDisable passes null only to leave, and OnEnable can rejoin the same group.
void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue)
{
    ToggleGroup* oldGroup = m_Group;
    if (Alive(m_Group))
        m_Group->UnregisterToggle(this);
    if (setMemberValue)
        m_Group = newGroup;
    if (Alive(m_Group) && IsActive())
        m_Group->RegisterToggle(this);
    if (Alive(newGroup) && newGroup != oldGroup && m_IsOn && IsActive())
        m_Group->NotifyToggleOn(this);
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    m_IsOn = value;
    if (Alive(m_Group) && IsActive())
    {
        // The new state is already stored, so AnyTogglesOn sees it. If the only toggle on is set
        // to false and the group forbids that, it returns to true, and the listeners are still
        // called, with true.
        if (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->allowSwitchOff()))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(this);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback)
        onValueChanged.Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant)
{
    if (graphic == nullptr)
        return;
    CrossFadeAlpha(*graphic, m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
        return;
    Set(!m_IsOn, true);
}

void Toggle::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&)
{
    InternalToggle();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::OnDidApplyAnimationProperties()
{
    if (graphic != nullptr && graphic->host.renderer != nullptr)
    {
        const bool shown = !Approximately(graphic->host.renderer->GetColor().a, 0);
        if (m_IsOn != shown)
        {
            // The field already holds the animated value, so Set alone would return early.
            // Animated true with alpha 0 gives shown false: the field goes back to false, then
            // Set(true) runs the group, fade and listeners.
            m_IsOn = shown;
            Set(!shown);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    if (std::find(m_Toggles.begin(), m_Toggles.end(), toggle) == m_Toggles.end())
        m_Toggles.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    std::erase(m_Toggles, toggle);
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle)
{
    if (toggle == nullptr || std::find(m_Toggles.begin(), m_Toggles.end(), toggle) == m_Toggles.end())
        throw std::invalid_argument("Toggle " + (toggle != nullptr ? toggle->gameObject().name : std::string("none")) +
                                    " is not part of ToggleGroup " + gameObject().name);
    // A copy: each switched-off toggle's callback may change the group.
    const std::vector<Toggle*> others = m_Toggles;
    // The notifying toggle must already be on: otherwise AnyTogglesOn could be false inside
    // another toggle's Set, which would then turn itself back on.
    for (Toggle* other : others)
        if (other != toggle)
            other->set_isOn(false);
}

bool ToggleGroup::AnyTogglesOn() const
{
    return std::any_of(m_Toggles.begin(), m_Toggles.end(), [](const Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> on;
    std::copy_if(m_Toggles.begin(), m_Toggles.end(), std::back_inserter(on), [](const Toggle* t) { return t->isOn(); });
    return on;
}

void ToggleGroup::SetAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    // Without this the last toggle on would turn itself back on in Set.
    m_AllowSwitchOff = true;
    const std::vector<Toggle*> toggles = m_Toggles;
    for (Toggle* toggle : toggles)
        toggle->set_isOn(false);
    m_AllowSwitchOff = oldAllowSwitchOff;
}
}
