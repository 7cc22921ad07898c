/*
 * Describes a level as a list of entries, where entries sharing a name add to one game object. An
 * entry's componentFields callback sets up the object's native components, and its storedFields
 * callback fills the managed instance of its behaviour. References are looked up by object name
 * inside these callbacks, so the names in the entries and in the lookups must agree.
 */
#include "tests/support/UIScene/CanvasButtonLevel.h"

#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Events.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/LevelBuilding.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace CanvasButtonLevel
{
namespace
{
using namespace KovexEngine;
using namespace KovexEngine::UI;
using namespace KovexEngine::UI::Testing;

// Gives no parent or components of its own: the behaviour joins the object that another entry of
// that name places.
LevelEntry UIEntry(const char* name, const char* className)
{
    return Entry(name, "KovexEngine.UI", className);
}

// The managed game object of the level's object of that name.
GameObject* ManagedGameObjectNamed(const char* name)
{
    Kovex::GameObject* object = Named(name);
    return object != nullptr ? reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(object)) : nullptr;
}
}

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    LevelEntry marker = PlacedImage("Marker", "Canvas", kMarker, kMarkerColour);
    // Copied before the assignment below replaces it; without the call to it the marker would not
    // get its area.
    auto place = marker.componentFields;
    marker.componentFields = [place](Kovex::GameObject& gameObject)
    {
        place(gameObject);
        gameObject.SetActive(false);
    };

    LevelEntry image = PlacedImage("Button", "Canvas", kButton, kButtonColour);
    LevelEntry button = UIEntry("Button", "Button");
    button.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ButtonObject*>(behaviour.GetInstance());
        PersistentCall* call = NewPersistentCall();
        call->m_Target = ManagedGameObjectNamed("Marker");
        call->m_MethodName = zarvik_string_new("SetActive");
        // The mode selects which stored argument the call passes, so it has to match
        // m_BoolArgument below.
        call->m_Mode = static_cast<int32_t>(PersistentListenerMode::Bool);
        call->m_Arguments->m_BoolArgument = true;
        call->m_CallState = static_cast<int32_t>(ScriptEventCallState::On);
        PersistentCallGroup_Add(stored->m_OnClick->m_PersistentCalls, call);
    };

    // Bound while the level is written (it has stored fields), so that the
    // toggle can refer to it.
    LevelEntry group = UIEntry("Canvas", "ToggleGroup");
    group.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<ToggleGroupObject*>(behaviour.GetInstance())->m_AllowSwitchOff = false; };
    LevelEntry toggleImage = PlacedImage("Toggle", "Canvas", kToggle, kToggleColour);
    LevelEntry check = PlacedImage("Check", "Toggle", kCheck, kCheckColour);
    LevelEntry toggle = UIEntry("Toggle", "Toggle");
    toggle.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<ToggleObject*>(behaviour.GetInstance());
        stored->m_Group = Stored<ToggleGroupObject>("Canvas");
        stored->graphic = Stored<ImageObject>("Check");
        stored->m_IsOn = false;
    };
    // The toggle comes last, after the group and the check image that its stored fields look up.
    return PressableLevel(kBackground, {group, marker, image, button, toggleImage, check, toggle});
}
}
