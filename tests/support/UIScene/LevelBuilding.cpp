/*
 * Supplies the entries and rect helpers from which the level files assemble their scenes. The
 * entry functions fill in a description and return it; the lambdas they attach run only when the
 * level is written and the game object exists, so they capture their arguments by value. Callers
 * may replace a returned entry's lambdas or names before they list it. Place and PlaceInset both
 * go through Stretch, and PressableLevel joins the camera, event system and canvas entries to the
 * caller's own.
 */
#include "tests/support/UIScene/LevelBuilding.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// The anchors carry the area as fractions of the parent, and the size delta is what the rect gains
// or loses against that area. The pivot is not set here: a size delta other than zero is shared
// evenly between opposite sides only while the pivot is at the centre.
void Stretch(Kovex::GameObject& gameObject, Area area, Vector2f sizeDelta)
{
    ::UI::RectTransform* rect = RectOf(gameObject);
    rect->SetAnchorMin(Vector2f(area.xMin, area.yMin));
    rect->SetAnchorMax(Vector2f(area.xMax, area.yMax));
    rect->SetSizeDelta(sizeDelta);
    rect->SetAnchoredPosition(Vector2f(0, 0));
}
}

Color ColourOf(Rgb rgb)
{
    // Maps 0 to 255 onto 0 to 1, so 64 becomes about 0.251; alpha is fixed at opaque.
    return {rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f};
}

::UI::RectTransform* RectOf(Kovex::GameObject& gameObject)
{
    return AsRectTransform(static_cast<::Transform*>(gameObject.GetTransform()));
}

KovexEngine::RectTransform* ManagedRectOf(Kovex::GameObject& gameObject)
{
    return reinterpret_cast<KovexEngine::RectTransform*>(GetOrCreateScriptingWrapper(RectOf(gameObject)));
}

void Place(Kovex::GameObject& gameObject, Area area)
{
    Stretch(gameObject, area, Vector2f(0, 0));
}

void PlaceInset(Kovex::GameObject& gameObject, Area area, float margin)
{
    // Twice the margin, because the size delta covers both sides: a margin of 6 gives -12, which
    // is 6 off each edge.
    Stretch(gameObject, area, Vector2f(-2 * margin, -2 * margin));
}

// Leaves parent and components unset. Such an entry either adds a script to an object that another
// entry of the same name sets up, or has them filled in by the caller. The assembly is the same
// for the event system classes, though their namespace differs.
LevelEntry Entry(const char* name, const char* nameSpace, const char* className)
{
    LevelEntry entry;
    entry.name = name;
    entry.nameSpace = nameSpace;
    entry.className = className;
    entry.assembly = "KovexEngine.UI.dll";
    return entry;
}

LevelEntry ColouredImage(const char* name, const char* parent, Rgb colour)
{
    LevelEntry image = Entry(name, "KovexEngine.UI", "Image");
    image.parent = parent;
    image.components = {"RectTransform", "CanvasRenderer"};
    // A caller that assigns its own storedFields replaces this lambda and with it the colour.
    image.storedFields = [colour](::MonoBehaviour& behaviour)
    { reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = ColourOf(colour); };
    return image;
}

LevelEntry PlacedImage(const char* name, const char* parent, Area area, Rgb colour)
{
    LevelEntry image = ColouredImage(name, parent, colour);
    image.componentFields = [area](Kovex::GameObject& gameObject) { Place(gameObject, area); };
    return image;
}

LevelEntry StretchedRect(const char* name, const char* parent)
{
    LevelEntry rect;
    rect.name = name;
    rect.parent = parent;
    rect.components = {"RectTransform"};
    rect.componentFields = [](Kovex::GameObject& gameObject) { Place(gameObject, Area{0, 0, 1, 1}); };
    return rect;
}

KovexEngine::Object* BuiltinFont()
{
    dynamic_array<::Object*> fonts(MemLabel::DynamicArray);
    ::Object::FindObjectsOfType(kClassFont, fonts);
    // With no font in memory, or more than one, the result is null, so the level must be written
    // while exactly one is loaded.
    return fonts.size() == 1 ? reinterpret_cast<KovexEngine::Object*>(GetOrCreateScriptingWrapper(fonts[0])) : nullptr;
}

std::vector<std::string> UIScriptAssemblies()
{
    return {"KovexEngine.dll", "KovexEngine.UI.dll"};
}

LevelEntry ClearingCamera(Rgb background)
{
    LevelEntry camera;
    camera.name = "Camera";
    camera.components = {"Camera"};
    camera.componentFields = [background](Kovex::GameObject& gameObject)
    {
        // Relies on the Camera listed in the components above, as the lookup gives null without
        // one.
        auto* lens = On<::Camera>(gameObject);
        lens->SetClearFlags(kClearSolidColor);
        lens->SetBackgroundColor(ColorRGBAf(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1));
    };
    return camera;
}

// Names no script class; CanvasEntry in the layout level and PressableLevel each add one to the
// entry they get back.
LevelEntry OverlayCanvas()
{
    LevelEntry canvas;
    canvas.name = "Canvas";
    canvas.components = {"RectTransform", "Canvas"};
    canvas.componentFields = [](Kovex::GameObject& gameObject)
    { On<::UI::Canvas>(gameObject)->SetRenderMode(::UI::kScreenSpaceOverlay); };
    return canvas;
}

std::vector<LevelEntry> PressableLevel(Rgb background, const std::vector<LevelEntry>& objects)
{
    LevelEntry canvas = OverlayCanvas();
    canvas.nameSpace = "KovexEngine.UI";
    canvas.className = "GraphicRaycaster";
    canvas.assembly = "KovexEngine.UI.dll";
    // The two EventSystem entries share a name and so one game object. The canvas comes before the
    // caller's objects, which name "Canvas" as their parent.
    std::vector<LevelEntry> level = {ClearingCamera(background),
                                     Entry("EventSystem", "KovexEngine.EventSystems", "EventSystem"),
                                     Entry("EventSystem", "KovexEngine.EventSystems", "StandaloneInputModule"), canvas};
    level.insert(level.end(), objects.begin(), objects.end());
    return level;
}
}
