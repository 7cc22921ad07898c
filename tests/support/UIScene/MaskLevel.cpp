/*
 * Lists the entries of two panels, one clipped by its rect and one masked by its image, each with
 * a holder and an oversized button under it. Parents come before children, and a second entry of
 * the same name adds the Mask or the Button to an object whose Image is already described.
 * PlaceOut gives the buttons their overhang, and PressableLevel adds what is needed to tap them.
 */
#include "tests/support/UIScene/MaskLevel.h"

#include "tests/support/UIScene/LevelBuilding.h"

namespace MaskLevel
{
namespace
{
using namespace KovexEngine::UI::Testing;

// Stretched over the parent, its edges moved out by the offsets (left,
// bottom, right, top).
void PlaceOut(Kovex::GameObject& gameObject, float left, float bottom, float right, float top)
{
    ::UI::RectTransform* rect = RectOf(gameObject);
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(1, 1));
    // For offsets 20, 20, 20 and -12 the size delta is (40, 8) and the position (0, -16). About a
    // centred pivot the bottom edge lies at -16 - 4 = -20 and the top at -16 + 4 = -12, so a
    // negative offset pulls an edge inwards.
    rect->SetSizeDelta(Vector2f(left + right, bottom + top));
    rect->SetAnchoredPosition(Vector2f((right - left) / 2, (top - bottom) / 2));
}
}

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    LevelEntry clipPanel = Entry(kClipPanelName, "KovexEngine.UI", "RectClipMask");
    clipPanel.parent = "Canvas";
    // No CanvasRenderer, unlike the mask panel: this panel has no image to draw.
    clipPanel.components = {"RectTransform"};
    clipPanel.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kClipPanel); };

    // Between each panel and its child, a bare rect over the panel.
    LevelEntry clipHolder = StretchedRect(kClipHolderName, kClipPanelName);
    LevelEntry maskHolder = StretchedRect(kMaskHolderName, kMaskPanelName);

    const float out = kChildOverhang;
    LevelEntry clipChild = ColouredImage(kClipChildName, kClipHolderName, kClipChildColour);
    clipChild.componentFields = [out](Kovex::GameObject& gameObject) { PlaceOut(gameObject, out, out, out, out); };
    LevelEntry clipButton = Entry(kClipChildName, "KovexEngine.UI", "Button");

    LevelEntry maskPanel = PlacedImage(kMaskPanelName, "Canvas", kMaskPanel, kMaskPanelColour);
    LevelEntry mask = Entry(kMaskPanelName, "KovexEngine.UI", "Mask");

    LevelEntry maskChild = ColouredImage(kMaskChildName, kMaskHolderName, kMaskChildColour);
    // The negated band keeps the top edge 12 units inside the panel while the other three reach 20
    // beyond it.
    maskChild.componentFields = [out](Kovex::GameObject& gameObject)
    { PlaceOut(gameObject, out, out, out, -kMaskBand); };
    LevelEntry maskButton = Entry(kMaskChildName, "KovexEngine.UI", "Button");

    return PressableLevel(kBackground, {clipPanel, clipHolder, clipChild, clipButton, maskPanel, mask, maskHolder,
                                        maskChild, maskButton});
}
}
