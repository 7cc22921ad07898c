#include "scripts/ui/Button.h"

#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/UIInput.h"

namespace KovexEngine::UI
{
Button::~Button()
{
    FrameTasks::StopAll(this);
}

void Button::Press()
{
    if (!IsActive() || !IsInteractable())
        return;
    m_OnClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left)
        return;
    Press();
}

void Button::OnSubmit(BaseEventData&)
{
    Press();
    // A click listener may have disabled the button.
    if (!IsActive() || !IsInteractable())
        return;
    ApplyStateVisuals(InteractionState::Pressed, false);
    StartFinishSubmit();
}

// The pressed look's wait ends with the button's object deactivated; shown
// again, the button shows its state at once.
void Button::StopCoroutines()
{
    FrameTasks::StopAll(this);
}

void Button::StartFinishSubmit()
{
    const float fadeTime = m_Colors.fadeDuration();
    float elapsed = 0;
    FrameTasks::Start(this,
                      [this, fadeTime, elapsed]() mutable
                      {
                          if (elapsed < fadeTime)
                          {
                              elapsed += UIInput::current().unscaledDeltaTime();
                              return true;
                          }
                          ApplyCurrentState(false);
                          return false;
                      });
}
}
