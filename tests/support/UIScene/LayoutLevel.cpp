/*
 * Builds a flat list of entries for two canvases and the layout components on them. An object that
 * needs several behaviours gets several entries of the same name: the first brings the rect and
 * the renderer, the later ones add a layout group, a layout element or a fitter. Each parent is
 * listed before its children, and children keep the order in which a group is to arrange them.
 * Nothing is arranged here: the lambdas only store settings and starting rects while the level is
 * written, and the layout components work from those.
 */
#include "tests/support/UIScene/LayoutLevel.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/LevelBuilding.h"

namespace LayoutLevel
{
namespace
{
using namespace KovexEngine;
using namespace KovexEngine::UI;
using namespace KovexEngine::UI::Testing;
using Entry = LevelEntry;

// The cast is unchecked, so T must be the object type of the class that the entry names.
template <class T>
T* StoredOf(::MonoBehaviour& behaviour)
{
    return reinterpret_cast<T*>(behaviour.GetInstance());
}

// Both anchors and the pivot at the parent's bottom left.
void Place(Kovex::GameObject& gameObject, Placement placement)
{
    ::UI::RectTransform* rect = AsRectTransform(static_cast<::Transform*>(gameObject.GetTransform()));
    // With both anchors on one point the size delta is the size itself, and with the pivot at the
    // bottom left the anchored position is that corner. The column {10, 180, 100, 170} so covers x
    // 10 to 110 and y 180 to 350.
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(0, 0));
    rect->SetPivot(Vector2f(0, 0));
    rect->SetSizeDelta(Vector2f(placement.width, placement.height));
    rect->SetAnchoredPosition(Vector2f(placement.x, placement.y));
}

Entry UIEntry(const char* name, const char* className)
{
    // Qualified because the alias Entry above names the type in this namespace and hides the
    // function of the same name.
    return Testing::Entry(name, "KovexEngine.UI", className);
}

// Takes a std::string so that the result of CellName can be passed as well as the constant names.
Entry ImageEntry(const std::string& name, const char* parent, Rgb colour)
{
    return ColouredImage(name.c_str(), parent, colour);
}

Entry PanelEntry(const char* name, const char* parent, Placement placement)
{
    Entry panel = ImageEntry(name, parent, kPanelColour);
    // The placement is captured by value, since the lambda runs after this function has returned.
    panel.componentFields = [placement](Kovex::GameObject& gameObject) { Place(gameObject, placement); };
    return panel;
}

// A layout element preferring the size on one axis (-1 leaves it unset).
Entry ElementEntry(const char* name, float preferredWidth, float preferredHeight, float flexibleHeight = -1,
                   float minWidth = -1)
{
    // The values are captured by copy for the later write. Both trailing parameters default to -1,
    // so an element that needs only a minimum width still passes -1 for the flexible height, as
    // the magenta one does.
    Entry element = UIEntry(name, "LayoutElement");
    element.storedFields = [=](::MonoBehaviour& behaviour)
    {
        auto* stored = StoredOf<LayoutElementObject>(behaviour);
        stored->m_PreferredWidth = preferredWidth;
        stored->m_PreferredHeight = preferredHeight;
        stored->m_FlexibleHeight = flexibleHeight;
        stored->m_MinWidth = minWidth;
    };
    return element;
}

// Takes the base group, so the column, the row and the grid share it. The order is left, right,
// top, bottom.
void SetPadding(LayoutGroupObject& group, int left, int right, int top, int bottom)
{
    KovexEngine::RectOffset_set_left(group.m_Padding, left);
    KovexEngine::RectOffset_set_right(group.m_Padding, right);
    KovexEngine::RectOffset_set_top(group.m_Padding, top);
    KovexEngine::RectOffset_set_bottom(group.m_Padding, bottom);
}

// Turns the plain overlay canvas into one that also carries a script. The name replaces the
// default "Canvas", and children must give this same name as their parent.
Entry CanvasEntry(const char* name, const char* className)
{
    Entry canvas = OverlayCanvas();
    canvas.name = name;
    canvas.nameSpace = "KovexEngine.UI";
    canvas.className = className;
    canvas.assembly = "KovexEngine.UI.dll";
    return canvas;
}
}

std::string CellName(int index)
{
    return "Cell " + std::to_string(index);
}

std::vector<std::string> ScriptAssemblies()
{
    return UIScriptAssemblies();
}

std::vector<EngineDataDescription::ScriptedObject> Objects()
{
    std::vector<Entry> objects{ClearingCamera(kBackground), CanvasEntry("Canvas", "GraphicRaycaster")};

    objects.push_back(PanelEntry(kColumnName, "Canvas", kColumn));
    Entry column = UIEntry(kColumnName, "VerticalLayoutGroup");
    column.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = StoredOf<VerticalLayoutGroupObject>(behaviour);
        // Along the column, padding 20, two gaps of 5 and preferred heights 30 + 40 + 20 come to
        // 120 of the panel's 170. The 50 left over are for green, the only child given a flexible
        // height. Across, 100 less 10 of padding leaves 90.
        SetPadding(*stored, 5, 5, 10, 10);
        stored->m_Spacing = 5;
        stored->m_ChildForceExpandWidth = true;
        stored->m_ChildForceExpandHeight = false;
    };
    objects.push_back(column);
    objects.push_back(ImageEntry(kRedName, kColumnName, kRed));
    objects.push_back(ElementEntry(kRedName, -1, 30));
    objects.push_back(ImageEntry(kGreenName, kColumnName, kGreen));
    objects.push_back(ElementEntry(kGreenName, -1, 40, 1));
    objects.push_back(ImageEntry(kBlueName, kColumnName, kBlue));
    objects.push_back(ElementEntry(kBlueName, -1, 20));

    objects.push_back(PanelEntry(kRowName, "Canvas", kRow));
    Entry row = UIEntry(kRowName, "HorizontalLayoutGroup");
    row.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = StoredOf<HorizontalLayoutGroupObject>(behaviour);
        // Padding 10, two gaps of 3 and preferred widths 30 + 50 + 20 make a preferred width of
        // 116, which the fitter below puts in place of the 10 in kRow. Down the row, 50 less 10 of
        // padding leaves 40.
        SetPadding(*stored, 4, 6, 5, 5);
        stored->m_Spacing = 3;
        stored->m_ChildForceExpandWidth = false;
        stored->m_ChildForceExpandHeight = true;
    };
    objects.push_back(row);
    Entry fitter = UIEntry(kRowName, "ContentSizeFitter");
    fitter.storedFields = [](::MonoBehaviour& behaviour)
    { StoredOf<ContentSizeFitterObject>(behaviour)->m_HorizontalFit = 2; }; // preferred
    objects.push_back(fitter);
    objects.push_back(ImageEntry(kYellowName, kRowName, kYellow));
    objects.push_back(ElementEntry(kYellowName, 30, -1));
    objects.push_back(ImageEntry(kCyanName, kRowName, kCyan));
    objects.push_back(ElementEntry(kCyanName, 50, -1));
    objects.push_back(ImageEntry(kMagentaName, kRowName, kMagenta));
    objects.push_back(ElementEntry(kMagentaName, 20, -1, -1, 10));

    objects.push_back(PanelEntry(kGridName, "Canvas", kGrid));
    Entry grid = UIEntry(kGridName, "GridLayoutGroup");
    grid.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = StoredOf<GridLayoutGroupObject>(behaviour);
        // Three columns need 3 * 30 + 2 * 5 + 10 = 110 units and the two rows of six cells need 2
        // * 40 + 10 + 10 = 100, exactly the size of kGrid. Change the cell size, the spacing or
        // kCellCount and the panel no longer fits its cells.
        SetPadding(*stored, 5, 5, 5, 5);
        stored->m_CellSize = {30, 40};
        stored->m_Spacing = {5, 10};
        stored->m_Constraint = 1; // a fixed column count
        stored->m_ConstraintCount = 3;
    };
    objects.push_back(grid);
    for (int i = 0; i < kCellCount; ++i)
        objects.push_back(ImageEntry(CellName(i), kGridName, kCellColour));

    // The text hangs directly from the canvas with no panel image, so this entry has to list the
    // rect and the renderer itself.
    Entry label = UIEntry(kLabelName, "Text");
    label.parent = "Canvas";
    label.components = {"RectTransform", "CanvasRenderer"};
    label.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kLabel); };
    label.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* text = StoredOf<TextObject>(behaviour);
        text->m_Color = ColourOf(kLabelColour);
        text->m_FontData->m_Font = BuiltinFont();
        text->m_FontData->m_FontSize = 16;
        text->m_FontData->m_Alignment = 3; // middle left
        text->m_Text = zarvik_string_new(kLabelText);
    };
    objects.push_back(label);
    Entry labelFitter = UIEntry(kLabelName, "ContentSizeFitter");
    // Only the horizontal fit is set, so the height of 30 from kLabel stays.
    labelFitter.storedFields = [](::MonoBehaviour& behaviour)
    { StoredOf<ContentSizeFitterObject>(behaviour)->m_HorizontalFit = 2; }; // preferred
    objects.push_back(labelFitter);

    Entry scaled = CanvasEntry(kScaledCanvasName, "CanvasScaler");
    scaled.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = StoredOf<CanvasScalerObject>(behaviour);
        stored->m_ScaleMode = 1; // scale with the screen's size
        // On a screen of exactly this size both axes have a ratio of 1, so a canvas unit is a
        // pixel there whatever the match value.
        stored->m_ReferenceResolution = {kScalerReferenceWidth, kScalerReferenceHeight};
        stored->m_MatchWidthOrHeight = kScalerMatch;
    };
    objects.push_back(scaled);
    Entry badge = ImageEntry(kBadgeName, kScaledCanvasName, kBadgeColour);
    badge.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kBadge); };
    objects.push_back(badge);
    Entry aspect = ImageEntry(kAspectName, kScaledCanvasName, kAspectColour);
    aspect.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, kAspect); };
    objects.push_back(aspect);
    Entry aspectFitter = UIEntry(kAspectName, "AspectRatioFitter");
    aspectFitter.storedFields = [](::MonoBehaviour& behaviour)
    {
        auto* stored = StoredOf<AspectRatioFitterObject>(behaviour);
        // The width of 80 divided by the ratio of 2 gives a height of 40 in place of the 10 in
        // kAspect. The pivot at the bottom left keeps that corner at (20, 120).
        stored->m_AspectMode = 1; // the width gives the height
        stored->m_AspectRatio = kAspectRatio;
    };
    objects.push_back(aspectFitter);
    return objects;
}
}
