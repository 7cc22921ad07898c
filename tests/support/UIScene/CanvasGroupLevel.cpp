#include "tests/support/UIScene/CanvasGroupLevel.h"

#include "Runtime/UI/CanvasGroup.h"
#include "tests/support/UIScene/LevelBuilding.h"

namespace CanvasGroupLevel
{
namespace
{
using namespace KovexEngine::UI::Testing;

// A button: an Image of the colour over the area of its parent, and the
// Button on the same object.
std::vector<LevelEntry> ButtonOf(const char* name, const char* parent, Area area, Rgb colour)
{
    return {PlacedImage(name, parent, area, colour), Entry(name, "KovexEngine.UI", "Button")};
}

// A bare rect with a canvas group, its switches set.
LevelEntry GroupOf(const char* name, const char* parent, Area area, bool interactable, bool ignoreParentGroups)
{
    LevelEntry group;
    group.name = name;
    group.parent = parent;
    group.components = {"RectTransform", "CanvasGroup"};
    group.componentFields = [area, interactable, ignoreParentGroups](Kovex::GameObject& gameObject)
    {
        Place(gameObject, area);
        auto* canvasGroup = On<::UI::CanvasGroup>(gameObject);
        canvasGroup->SetInteractable(interactable);
        canvasGroup->SetIgnoreParentGroups(ignoreParentGroups);
    };
    return group;
}
}

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    std::vector<LevelEntry> objects;
    const auto add = [&objects](std::vector<LevelEntry> more)
    { objects.insert(objects.end(), more.begin(), more.end()); };
    // The backdrop first, so that the group's front button is drawn over it.
    add(ButtonOf(kBackdropName, "Canvas", kBackdrop, kBackdropColour));
    add({GroupOf(kBlockingGroupName, "Canvas", kBackdrop, true, false)});
    add(ButtonOf(kFrontName, kBlockingGroupName, Area{0.25f, 0.25f, 0.75f, 0.75f}, kFrontColour));
    add({GroupOf(kOuterGroupName, "Canvas", kOuterGroup, false, false)});
    add(ButtonOf(kHeldName, kOuterGroupName, Area{0.05f, 0.55f, 0.95f, 0.95f}, kHeldColour));
    add({GroupOf(kInnerGroupName, kOuterGroupName, Area{0.05f, 0.05f, 0.95f, 0.45f}, true, true)});
    add(ButtonOf(kFreeName, kInnerGroupName, Area{0, 0, 1, 1}, kFreeColour));
    return PressableLevel(kBackground, objects);
}
}
