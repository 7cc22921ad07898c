/*
 * Builds the entries of a level with a slider bar and a filled image inside it. The bar's object
 * carries both the Image and the Slider; the fill, written later, finds the slider by name and
 * hands it its rect. The camera and canvas are listed directly, not through PressableLevel.
 */
#include "tests/support/UIScene/FilledSliderLevel.h"

#include "Runtime/Scripting/MonoBehaviour.h"
#include "scripts/ui/SliderObjects.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/LevelBuilding.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace FilledSliderLevel
{
using namespace KovexEngine::UI;
using namespace KovexEngine::UI::Testing;

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    LevelEntry bar = PlacedImage(kSliderName, "Canvas", kBar, kBarColour);
    LevelEntry slider = Entry(kSliderName, "KovexEngine.UI", "Slider");
    slider.storedFields = [](::MonoBehaviour& behaviour)
    { reinterpret_cast<SliderObject*>(behaviour.GetInstance())->m_Value = kStartValue; };

    LevelEntry fillArea = StretchedRect(kFillAreaName, kSliderName);

    // Filled horizontally from the left, all of it until the slider's
    // enable gives it the stored value. It makes its rect the slider's fill
    // rect, the slider being written before it.
    LevelEntry fill = Entry(kFillName, "KovexEngine.UI", "Image");
    fill.parent = kFillAreaName;
    fill.components = {"RectTransform", "CanvasRenderer"};
    // Both horizontal anchors are 0, so the rect has no width of its own at first.
    fill.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 0, 1}); };
    fill.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* image = reinterpret_cast<ImageObject*>(behaviour.GetInstance());
        image->m_Color = ColourOf(kFillColour);
        image->m_RaycastTarget = false;
        image->m_Type = ImageType::Filled;
        image->m_FillMethod = FillMethod::Horizontal;
        image->m_FillOrigin = 0;
        image->m_FillAmount = 1;
        // The lookup can give null, and then no fill rect is set.
        if (SliderObject* owner = Stored<SliderObject>(kSliderName))
            owner->m_FillRect = ManagedRectOf(behaviour.GetGameObject());
    };
    // The slider must stay before the fill. At the start value of 0.25, a bar 192 pixels wide has
    // 48 pixels to fill.
    return {ClearingCamera(kBackground), OverlayCanvas(), bar, slider, fillArea, fill};
}
}
