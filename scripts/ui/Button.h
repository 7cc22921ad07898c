// Button: the simplest selectable. A left click or a submit raises its
// click event; after a submit it shows the pressed look for the colour
// block's fade duration of unscaled time, then returns to its state.
#pragma once

#include "scripts/ui/Selectable.h"
#include "scripts/ui/UIEvent.h"

namespace KovexEngine::UI
{
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
public:
    using ButtonClickedEvent = UIEvent<>;

    explicit Button(UIGameObject& gameObject) : Selectable(gameObject) {}
    ~Button() override;

    ButtonClickedEvent& onClick() { return m_OnClick; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void StopCoroutines() override;

private:
    void Press();
    void StartFinishSubmit();
    ButtonClickedEvent m_OnClick;
};
}
