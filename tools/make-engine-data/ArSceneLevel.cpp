/*
 * Describes the objects of an AR scene as a list of entries, and writes the data set holding the
 * picture its target is matched with. Building the list creates no objects: each entry names an
 * object and a class and carries callbacks that fill in fields once the behaviour or game object
 * they receive exists. Callbacks that need each other's behaviours meet in one shared record,
 * which ArSceneLevelObjects clears before it builds a list. The order of the entries matters,
 * because some behaviours must run before others within a frame. The data set and the scene's
 * target entry take the target's name from the same function.
 */
#include "tools/make-engine-data/ArSceneLevel.h"

#include <filesystem>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/UIRegistration.h"
#include "platform/ar/DataSet.h"
#include "platform/ar/TargetPicture.h"
#include "scripts/app/AppAssembly.h"
#include "scripts/app/ArScreenComponents.h"
#include "scripts/engine/Events.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/UIObjects.h"

namespace
{
using namespace AppScripts;

// The behaviours whose fields refer to the player, and the screen manager
// and its menu, bound in any order: the references are set once all of a
// kind are.
struct Bound
{
    TargetVideoPlaybackObject* player = nullptr;
    VideoTrackableHandlerObject* handler = nullptr;
    ArSceneStateObject* controller = nullptr;
    ArScreenManagerObject* screens = nullptr;
    ArOptionsMenuObject* menu = nullptr;
    // Called after each of the five pointers is set, so whichever comes last completes its group.
    // The screens pair comes first because the early return for an incomplete player group would
    // otherwise skip it. Calling it again once a group is complete only stores the same
    // references.
    void Link()
    {
        if (screens != nullptr && menu != nullptr)
            screens->menuHandler = menu;
        if (player == nullptr || handler == nullptr || controller == nullptr)
            return;
        handler->videoPlayback = player;
        controller->videoPlayback = player;
    }
};

// There is one record for the whole process, and callbacks read it when they run, not when they
// are made. A level's callbacks should therefore run before the next list is built, since building
// it clears the record.
Bound& Bindings()
{
    static Bound bound;
    return bound;
}

// The cast is unchecked: T must be the layout of the class that the entry names, so change the two
// together.
template <class T>
T* InstanceOf(::MonoBehaviour& behaviour)
{
    return reinterpret_cast<T*>(behaviour.GetInstance());
}

EngineDataDescription::ScriptedObject Entry(const char* object, const char* className,
                                            std::function<void(::MonoBehaviour&)> fields)
{
    EngineDataDescription::ScriptedObject entry;
    entry.name = object;
    entry.className = className;
    entry.assembly = "Assembly-CSharp.dll";
    entry.storedFields = std::move(fields);
    return entry;
}

using KovexEngine::Color;
using Entries = std::vector<EngineDataDescription::ScriptedObject>;

// Leaves both callbacks unset; callers add the ones they need. The two event system entries are
// used as they are.
EngineDataDescription::ScriptedObject UIEntry(const char* object, const char* nameSpace, const char* className)
{
    EngineDataDescription::ScriptedObject entry;
    entry.name = object;
    entry.nameSpace = nameSpace;
    entry.className = className;
    entry.assembly = "KovexEngine.UI.dll";
    return entry;
}

// A rect between two corners given as fractions of its parent (from the
// bottom left), so that it fits any screen.
struct ScreenFraction
{
    float xMin, yMin, xMax, yMax;
};
// The corners become the anchors, and a zero size delta and position leave the rect exactly on
// them. In a parent of 1000 by 2000 units, {0.02, 0.9, 0.06, 0.925} covers x from 20 to 60 and y
// from 1800 to 1850.
void AnchorBetween(Kovex::GameObject& gameObject, ScreenFraction area)
{
    ::UI::RectTransform* rect = AsRectTransform(static_cast<::Transform*>(gameObject.GetTransform()));
    rect->SetAnchorMin(Vector2f(area.xMin, area.yMin));
    rect->SetAnchorMax(Vector2f(area.xMax, area.yMax));
    rect->SetSizeDelta(Vector2f(0, 0));
    rect->SetAnchoredPosition(Vector2f(0, 0));
}

// Layout is set through the game object and colour through the behaviour, hence two callbacks.
// Both capture by value because they run after this function has returned. takesTouches is false
// for a square that only shows something, so that it doesn't intercept touches.
EngineDataDescription::ScriptedObject ColouredRect(const char* object, const char* parent, ScreenFraction area,
                                                   Color colour, bool takesTouches)
{
    auto image = UIEntry(object, "KovexEngine.UI", "Image");
    image.parent = parent;
    image.components = {"RectTransform", "CanvasRenderer"};
    image.componentFields = [area](Kovex::GameObject& gameObject) { AnchorBetween(gameObject, area); };
    image.storedFields = [colour, takesTouches](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<KovexEngine::UI::ImageObject*>(behaviour.GetInstance());
        stored->m_Color = colour;
        stored->m_RaycastTarget = takesTouches;
    };
    return image;
}

// Takes the first font found, or null when there is none. It is called from the caption's
// callback, so the search happens when the fields are filled, not while the list is being built.
KovexEngine::Object* LevelFont()
{
    dynamic_array<::Object*> fonts(MemLabel::DynamicArray);
    ::Object::FindObjectsOfType(kClassFont, fonts);
    return fonts.empty() ? nullptr : reinterpret_cast<KovexEngine::Object*>(GetOrCreateScriptingWrapper(fonts[0]));
}

EngineDataDescription::ScriptedObject ButtonCaption(const char* object, const char* parent, const char* text)
{
    auto caption = UIEntry(object, "KovexEngine.UI", "Text");
    caption.parent = parent;
    caption.components = {"RectTransform", "CanvasRenderer"};
    caption.componentFields = [](Kovex::GameObject& gameObject) { AnchorBetween(gameObject, {0, 0, 1, 1}); };
    // The callback keeps its own copy, since the text behind the pointer need not exist any more
    // when it runs.
    std::string shown = text;
    caption.storedFields = [shown](::MonoBehaviour& behaviour)
    {
        auto* stored = reinterpret_cast<KovexEngine::UI::TextObject*>(behaviour.GetInstance());
        stored->m_Color = {1, 1, 1, 1};
        // The caption covers its whole button; taking no touches leaves them to the coloured rect
        // underneath.
        stored->m_RaycastTarget = false;
        stored->m_Text = zarvik_string_new(shown.c_str());
        stored->m_FontData->m_Font = LevelFont();
        stored->m_FontData->m_FontSize = 26;
        stored->m_FontData->m_Alignment = 4; // middle centre
    };
    return caption;
}

// A button of the scene whose click calls the controller's operation of
// that name, with its caption.
Entries ControllerButton(const char* object, const char* label, ScreenFraction area, const char* operation)
{
    // Both entries name the same object: the image gives the button its visible, touchable area
    // and the Button behaviour reacts to the click. back() below is the Button entry, so its
    // callback does not replace the image's colour callback.
    Entries button = {ColouredRect(object, "Buttons", area, {0.1f, 0.1f, 0.14f, 0.75f}, true),
                      UIEntry(object, "KovexEngine.UI", "Button")};
    std::string method = operation;
    button.back().storedFields = [method](::MonoBehaviour& behaviour)
    {
        using namespace KovexEngine;
        auto* stored = reinterpret_cast<KovexEngine::UI::ButtonObject*>(behaviour.GetInstance());
        PersistentCall* call = NewPersistentCall();
        // Read when this callback runs, so the controller must be bound by then; its entry stands
        // ahead of the buttons in the level's list.
        call->m_Target = Bindings().controller;
        // The operation is found by name, so renaming a method of the controller means changing
        // the button table in ControllerCanvas too; the compiler does not check it.
        call->m_MethodName = zarvik_string_new(method.c_str());
        call->m_Mode = static_cast<int32_t>(PersistentListenerMode::Void);
        call->m_CallState = static_cast<int32_t>(ScriptEventCallState::On);
        PersistentCallGroup_Add(stored->m_OnClick->m_PersistentCalls, call);
    };
    button.push_back(ButtonCaption((std::string(object) + "Caption").c_str(), object, label));
    return button;
}

// A coloured square the controller shows while the player is in a state.
EngineDataDescription::ScriptedObject Indicator(const char* object, ScreenFraction area, Color colour,
                                                GameObject* ArSceneStateObject::*field)
{
    auto indicator = ColouredRect(object, "Buttons", area, colour, false);
    // An entry holds a single storedFields callback, so the one that sets the colour is kept and
    // called from the new one; simply replacing it would lose the colour.
    auto colourIt = indicator.storedFields;
    indicator.storedFields = [colourIt, field](::MonoBehaviour& behaviour)
    {
        colourIt(behaviour);
        // With no controller bound the square still gets its colour, but nothing refers to it. The
        // member pointer picks which of the controller's fields receives the object, so one
        // function serves both indicators.
        if (Bindings().controller != nullptr)
            Bindings().controller->*field =
                reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(behaviour.GetGameObjectPtr()));
    };
    return indicator;
}

// The controller's buttons in a row along the top of the screen, where
// the scene's own pages show only their title bars, and its two
// indicators below them at the left.
Entries ControllerCanvas()
{
    EngineDataDescription::ScriptedObject canvas = UIEntry("Buttons", "KovexEngine.UI", "GraphicRaycaster");
    canvas.components = {"RectTransform", "Canvas"};
    // The render mode belongs to the native Canvas component, not to the raycaster behaviour this
    // entry describes, so it is set through the game object.
    canvas.componentFields = [](Kovex::GameObject& gameObject)
    {
        dynamic_cast<::UI::Canvas*>(gameObject.QueryComponentExactClassID(::UI::Canvas::kClassID))
            ->SetRenderMode(::UI::kScreenSpaceOverlay);
    };
    Entries entries = {canvas};
    const struct
    {
        const char* object;
        const char* label;
        const char* operation;
    } buttons[] = {
        {"ZoomInButton", "Zoom +", "ZoomIn"},
        {"ZoomOutButton", "Zoom -", "ZoomOut"},
        {"ScreenshotButton", "Photo", "SaveScreenshot"},
        {"SkipButton", "Skip", "SkipToNearEnd"},
        {"BackButton", "Back", "BackToApp"},
    };
    // Each step is 0.19 + 0.01 = 0.2, so five buttons fill the width: they start at 0.005, 0.205,
    // 0.405, 0.605 and 0.805, and the last ends at 0.995. A sixth needs a smaller kWidth. They
    // span 0.94 to 0.995 in height, clear of the indicators, whose top is at 0.925.
    constexpr float kWidth = 0.19f, kGap = 0.01f, kTop = 0.995f, kHeight = 0.055f;
    float x = kGap / 2;
    for (const auto& button : buttons)
    {
        // Each button adds three entries (rect, Button, caption), so with the canvas and two
        // indicators the function returns 1 + 5 * 3 + 2 = 18.
        for (auto& entry :
             ControllerButton(button.object, button.label, {x, kTop - kHeight, x + kWidth, kTop}, button.operation))
            entries.push_back(std::move(entry));
        x += kWidth + kGap;
    }
    entries.push_back(Indicator("PlayingIndicator", {0.02f, 0.9f, 0.06f, 0.925f}, {0.2f, 0.8f, 0.3f, 1},
                                &ArSceneStateObject::playingIndicator));
    entries.push_back(Indicator("PausedIndicator", {0.08f, 0.9f, 0.12f, 0.925f}, {0.95f, 0.6f, 0.1f, 1},
                                &ArSceneStateObject::pausedIndicator));
    return entries;
}
}

void RegisterArSceneLevelClasses()
{
    RegisterTextClasses();
    RegisterUIClasses();
}

// Entry and UIEntry write two of these names into their entries; an entry from another assembly
// needs its name added here.
std::vector<std::string> ArSceneScriptAssemblies()
{
    return {"KovexEngine.dll", "KovexEngine.UI.dll", "Assembly-CSharp.dll"};
}

// The name ties the scene to its data set: StarCard's trackableName, the target's name and the
// picture's file name all come from here. A seed of 7 would give "target7" and "target7.png".
std::string ArSceneTargetName()
{
    return "target" + std::to_string(ar::kBuiltInTargetSeed);
}

namespace
{
// The kit's main behaviour on the scene's main camera (tag "MainCamera"),
// the one the controller's screenshot renders.
EngineDataDescription::ScriptedObject ArCameraEntry(const std::string& dataSetPath)
{
    auto entry = Entry("ARCamera", "ArCameraBehaviour",
                       [dataSetPath](::MonoBehaviour& b)
                       {
                           auto* camera = InstanceOf<ArCameraBehaviourObject>(b);
                           camera->dataSets = zarvik_string_new(dataSetPath.c_str());
                           camera->cameraDirection = 1;
                       });
    constexpr uint16_t kMainCameraTag = 5;
    // The tag is a property of the game object, so it is set here and not with the behaviour's
    // fields above.
    entry.componentFields = [](Kovex::GameObject& gameObject) { gameObject.SetTag(kMainCameraTag); };
    return entry;
}
}

std::vector<EngineDataDescription::ScriptedObject> ArSceneLevelObjects(const std::string& dataSetPath)
{
    // Drops pointers left by an earlier level; otherwise Link could join a new behaviour to an old
    // one before all the bindings are replaced.
    Bindings() = {};
    Entries level = {
        Entry("Player", "TargetVideoPlayback",
              [](::MonoBehaviour& b)
              {
                  auto* player = InstanceOf<TargetVideoPlaybackObject>(b);
                  player->autoPlay = true;
                  player->loop = false;
                  Bindings().player = player;
                  Bindings().Link();
              }),
        ArCameraEntry(dataSetPath),
        Entry("StarCard", "ImageTargetBehaviour",
              [](::MonoBehaviour& b) {
                  InstanceOf<ImageTargetBehaviourObject>(b)->trackableName =
                      zarvik_string_new(ArSceneTargetName().c_str());
              }),
        Entry("StarCard", "TargetVideoTrackableHandler",
              [](::MonoBehaviour& b)
              {
                  auto* handler = InstanceOf<VideoTrackableHandlerObject>(b);
                  handler->videoName = zarvik_string_new(kArSceneTargetVideo);
                  Bindings().handler = handler;
                  Bindings().Link();
              }),
        Entry("StarCard", "TargetZoom", [](::MonoBehaviour&) {}),
        Entry("Controller", "ArSceneState",
              [](::MonoBehaviour& b)
              {
                  Bindings().controller = InstanceOf<ArSceneStateObject>(b);
                  Bindings().Link();
              }),
    };
    // The event system before the screens: a button's click comes before
    // the start-up screen reads the frame's taps, so that the click it
    // takes is no tap of the scene's.
    level.push_back(UIEntry("EventSystem", "KovexEngine.EventSystems", "EventSystem"));
    // Shares its object with the EventSystem entry above.
    level.push_back(UIEntry("EventSystem", "KovexEngine.EventSystems", "StandaloneInputModule"));
    for (auto& entry : ControllerCanvas())
        level.push_back(std::move(entry));
    Entries screens = {
        // The screens: the start-up screen runs the tap input before the
        // manager reads its taps; the menu is the manager's.
        Entry("Screens", "ArStartupScreen", [](::MonoBehaviour&) {}),
        Entry("Screens", "ArOptionsMenu",
              [](::MonoBehaviour& b)
              {
                  Bindings().menu = InstanceOf<ArOptionsMenuObject>(b);
                  Bindings().Link();
              }),
        Entry("Screens", "ArScreenManager",
              [](::MonoBehaviour& b)
              {
                  auto* screens = InstanceOf<ArScreenManagerObject>(b);
                  screens->aboutTitle = zarvik_string_new(kArSceneAboutTitle);
                  screens->splashSeconds = 4.0f;
                  Bindings().screens = screens;
                  Bindings().Link();
              }),
    };
    for (auto& entry : screens)
        level.push_back(std::move(entry));
    return level;
}

bool WriteArSceneDataSet(const std::string& path, std::string& error)
{
    std::error_code made;
    // This form reports failure through made instead of throwing, and an existing folder is no
    // error. The function's result and error text come from writeDataSetFile alone.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    ar::DataSetTarget target;
    target.name = ArSceneTargetName();
    target.width = 0.2f;
    target.extendedTrackingAllowed = true;
    target.pictureFile = target.name + ".png";
    target.picture = ar::makeTargetPicture();
    return ar::writeDataSetFile(path, {target}, error);
}
