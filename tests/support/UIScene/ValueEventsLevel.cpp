/*
 * Builds two controls that each drive another object: a slider that sets an image's fill amount
 * and a toggle that switches a game object on and off. The wiring is stored in the controls' own
 * events as persistent calls, which CallWithTheValue adds while the control is being written. The
 * targets are looked up by name at that moment, so the gauge and the marker come before their
 * controls in the list. The fill comes after the slider, since it links itself into it.
 */
#include "tests/support/UIScene/ValueEventsLevel.h"

#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Events.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/SliderObjects.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/LevelBuilding.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace ValueEventsLevel
{
namespace
{
using namespace KovexEngine;
using namespace KovexEngine::UI;
using namespace KovexEngine::UI::Testing;

// A persistent call that passes the event's own argument to the method.
void CallWithTheValue(GenericScriptEvent* event, KovexEngine::Object* target, const char* method)
{
    PersistentCall* call = NewPersistentCall();
    call->m_Target = target;
    call->m_MethodName = zarvik_string_new(method);
    call->m_Mode = static_cast<int32_t>(PersistentListenerMode::EventDefined);
    call->m_CallState = static_cast<int32_t>(ScriptEventCallState::On);
    PersistentCallGroup_Add(event->m_PersistentCalls, call);
}
}

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    // Written before the slider, so that the slider's call can refer to it.
    LevelEntry gauge = PlacedImage(kGaugeName, "Canvas", kGauge, kGaugeColour);
    // Takes the place of the callback from PlacedImage, so the colour has to be stored here again.
    gauge.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
        image->m_Color = ColourOf(kGaugeColour);
        image->m_RaycastTarget = false;
        image->m_Type = ImageType::Filled;
        image->m_FillMethod = FillMethod::Horizontal;
        image->m_FillOrigin = 0;
        // Full while the slider stands at 0, so a first raised value below 1 shows as a change.
        image->m_FillAmount = 1;
    };

    LevelEntry bar = PlacedImage(kSliderName, "Canvas", kBar, kBarColour);
    LevelEntry slider = Entry(kSliderName, "KovexEngine.UI", "Slider");
    slider.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<SliderObject*>(behaviour.GetInstance());
        stored->m_Value = 0;
        // The method name is that of the fillAmount property's setter. A raised value of 0.25
        // leaves the gauge drawn from 0.25 to 0.25 + 0.25 * 0.5 = 0.375 of the screen's width.
        CallWithTheValue(stored->m_OnValueChanged, Stored<ImageObject>(kGaugeName), "set_fillAmount");
    };
    LevelEntry fillArea = StretchedRect(kFillAreaName, kSliderName);
    // It makes its rect the slider's fill rect, the slider being written
    // before it.
    LevelEntry fill = PlacedImage(kFillName, kFillAreaName, Area{0, 0, 0, 1}, kFillColour);
    fill.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
        image->m_Color = ColourOf(kFillColour);
        image->m_RaycastTarget = false;
        if (auto* owner = Stored<SliderObject>(kSliderName))
            owner->m_FillRect = ManagedRectOf(behaviour.GetGameObject());
    };

    LevelEntry marker = PlacedImage(kMarkerName, "Canvas", kMarker, kMarkerColour);
    LevelEntry toggleImage = PlacedImage(kToggleName, "Canvas", kToggle, kToggleColour);
    LevelEntry toggle = Entry(kToggleName, "KovexEngine.UI", "Toggle");
    toggle.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ToggleObject*>(behaviour.GetInstance());
        // Agrees with the marker being shown at the start: the first tap raises false and hides
        // it, the next raises true and shows it again.
        stored->m_IsOn = true;
        Kovex::GameObject* shown = Named(kMarkerName);
        // SetActive belongs to the game object, so the target is its wrapper and not the marker's
        // Image. If the marker is not found, the call is still added, with a null target.
        CallWithTheValue(stored->onValueChanged,
                         shown != nullptr ? reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(shown)) : nullptr,
                         "SetActive");
    };
    return PressableLevel(kBackground, {gauge, bar, slider, fillArea, fill, marker, toggleImage, toggle});
}
}
