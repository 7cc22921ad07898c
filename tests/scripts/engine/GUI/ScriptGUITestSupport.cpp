/*
 * Runs a small scripted GUI panel inside the tests and records what it does, so a test can send
 * input or ask for a redraw and then read the results from g_Panel. ScriptGUIEnvironment brings
 * the engine up and down for the process, StartScripting registers the panel's class and picks the
 * skin once, and ScriptGUIFixture builds a fresh panel object for each test. Send and Draw call
 * the player loop's GUI hooks, which lead to Panel_OnGUI and, through the window delegate,
 * Panel_Window. Both write their rectangles, clicks and values into g_Panel. The choice of skin
 * has to be made before StartScripting first runs.
 */
#include "tests/scripts/engine/GUI/ScriptGUITestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/Module/IMGUIModuleImpl.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectModelBindings.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/Textures/Texture2D.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Startup/EngineTestEnvironment.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace KovexEngine
{
namespace
{
void RegisterClassesForGUI()
{
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterTextClasses();
    RegisterShaderRuntimeClasses(); // the GUI's materials and their shaders
}

// Handles to script objects, 0 while there is none. g_Skin stays 0 when the built-in skin is used,
// which is why TestSkin can return null.
uint32_t g_WindowFunction = 0;
uint32_t g_Skin = 0;
::MonoBehaviour* g_SkinObject = nullptr;
// Constant-initialised, so a value set by another file's static initialiser is not overwritten
// later in start-up.
bool g_UseBuiltinSkin = false;
// Owned here and kept until TearDownFirst, because every reload opens the resource file in it
// again.
TemporaryFolder* g_BuiltinFolder = nullptr;

// The file under the player's path for it, its table filled.
void OpenBuiltinResources()
{
    InitPersistentManager();
    // The path is mapped on each call, since ReloadBuiltinResources discards the persistent
    // manager before coming here.
    GetPersistentManager().SetPathRemap("library/kovex default resources",
                                        (*g_BuiltinFolder / "kovex default resources").c_str());
    GetBuiltinResourceManager().InitializeResources();
}

// The built-in resource file as the engine's data writer writes it, found
// by the player's path for it.
void InstallBuiltinResources()
{
    EngineDataFiles files;
    std::string error;
    ASSERT_TRUE(BuildEngineDataFiles(EngineDataDescription(), files, error)) << error;
    g_BuiltinFolder = new TemporaryFolder("velora-gui-skin");
    const std::string path = *g_BuiltinFolder / "kovex default resources";
    const dynamic_array<uint8_t>& bytes = files["kovex default resources"];
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    // Closing writes out what stdio still buffers, so the file is complete before it is opened for
    // reading below.
    std::fclose(file);
    // The file system and the read manager come up before the persistent manager; TearDownFirst
    // takes them down in the reverse order and deletes the folder last.
    CreateFileSystem();
    AsyncReadManager::Initialize();
    OpenBuiltinResources();
}

class ScriptGUIEnvironment : public EngineTestEnvironment
{
public:
    ScriptGUIEnvironment() : EngineTestEnvironment(kInitCallbacks | kEngineModulesAfterClasses, &RegisterClassesForGUI)
    {
    }

protected:
    void SetUpFirst() override { RegisterIMGUIModule(); }
    void TearDownFirst() override
    {
        if (g_UseBuiltinSkin)
        {
            GetBuiltinResourceManager().DestroyAllResources();
            CleanupPersistentManager();
            AsyncReadManager::Cleanup();
            DestroyFileSystem();
            delete std::exchange(g_BuiltinFolder, nullptr);
        }
        if (g_SkinObject != nullptr)
            DestroySingleObject(g_SkinObject);
        dynamic_array<::Object*> scripts(MemLabel::TempLabels);
        ::Object::FindObjectsOfType(kClassMonoScript, scripts);
        // The scripts are gathered into a list first, so destroying them does not disturb the
        // search.
        for (::Object* script : scripts)
            DestroySingleObject(script);
        // Each handle is zeroed as it is freed, so TestSkin returns null from here on instead of
        // using a dead handle.
        for (uint32_t* handle : {&g_Skin, &g_WindowFunction})
            if (*handle != 0)
                zarvik_gchandle_free(std::exchange(*handle, 0));
        // What the GUI keeps for the process, let go and finalised.
        ReleaseGUIState();
        // Finalising one object can leave others unreachable that only a later collection finds,
        // hence several rounds of collecting and waiting.
        for (int i = 0; i < 3; ++i)
        {
            zarvik_gc_collect();
            zarvik_gc_wait_for_pending_finalizers(2000);
        }
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ScriptGUIEnvironment);

// Has no fields of its own: the panel's state lives in g_Panel, where the tests can reach it
// without going through the script object.
struct PanelScript : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

ZarvikString* Text(const char* text)
{
    return zarvik_string_new(text);
}

// Asks for the current skin each time, so the same panel code runs with MakeSkin's styles or the
// built-in ones.
GUIStyle* Slot(int slot)
{
    return GUISkin_Slot(GUI_get_skin(), slot);
}

// The window's function: a label and a close button, laid out.
void Panel_Window(ZarvikObject*, int32_t, const ZarvikMethod*)
{
    std::vector<Rect>& rects = g_Panel.windowRects;
    const bool layout = CurrentType() == kEventLayout;
    GUILayout_Label(nullptr, Text("Inside"), nullptr);
    // In the window's own coordinates. To find the button on the screen, add the window's
    // position, as ScriptGUIScreenTest does with Moved.
    const Rect close =
        GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text("Close")), Slot(kSlotButton), nullptr);
    if (GUI_Button(nullptr, close, Text("Close")))
        ++g_Panel.closeClicks;
    // The layout event is still gathering sizes, so its rectangle is not recorded.
    if (!layout)
        rects = {close};
    // The title bar (the window's top 20 points) drags the window: the
    // script moves the rectangle it passes to the next GUI.Window.
    const int32_t drag = GUIUtility_GetControlID(nullptr, 7007, kFocusPassive);
    // Asked for in every event, whatever its type, because the drag below relies on getting the
    // same ID from mouse down to mouse up.
    Event* event = CurrentEvent();
    const Rect title{0, 0, g_Panel.window.width, 20};
    switch (Event_GetTypeForControl(event, drag))
    {
    case kEventMouseDown:
        if (Rect_Contains(const_cast<Rect*>(&title), Event_get_mousePosition(event), nullptr))
        {
            // Being the hot control is what marks a drag as running. The later cases test only
            // this and not the position, so the window keeps following a pointer that has left the
            // title bar.
            GUIUtility_set_hotControl(nullptr, drag);
            Event_Use(event);
        }
        break;
    case kEventMouseDrag:
        if (GUIUtility_get_hotControl() == drag)
        {
            // Moves by the event's delta: a window at (50, 60) with a delta of (5, -3) goes to
            // (55, 57).
            const Vector2 delta = Event_get_delta(event);
            g_Panel.window.x += delta.x;
            g_Panel.window.y += delta.y;
            Event_Use(event);
        }
        break;
    case kEventMouseUp:
        if (GUIUtility_get_hotControl() == drag)
        {
            // 0 means that no control is hot, so later drags leave the window where it is.
            GUIUtility_set_hotControl(nullptr, 0);
            Event_Use(event);
        }
        break;
    default:
        break;
    }
}

// Runs once for each GUI event. g_OnGUI, when set, replaces the whole body and takes precedence
// over g_ClipMode; modes 1 and 2 replace it with an unbalanced group call, and any other mode
// draws the full panel.
void Panel_OnGUI(PanelScript*, const ZarvikMethod*)
{
    if (g_OnGUI)
    {
        g_OnGUI();
        return;
    }
    // Returns with the group still open.
    if (g_ClipMode == 1)
    {
        GUI_BeginGroup(nullptr, Rect{0, 0, 50, 50}, GUIContent_get_none(), GUIStyle_get_none());
        return;
    }
    // Ends a group that this call never began.
    if (g_ClipMode == 2)
    {
        GUI_EndGroup();
        return;
    }
    // Read before the controls run, because a control that uses the event changes its type. The
    // rectangles are thus filed under the type the event came in with: a click on the button is
    // recorded as the mouse event, not as a used one.
    const int type = CurrentType();
    std::vector<Rect> rects;
    // Rectangles inside the area are relative to its corner, so one at (4, 4) lies at (14, 24) on
    // the screen.
    GUILayout_BeginArea(nullptr, Rect{10, 20, 300, 200});
    GUILayout_BeginHorizontal(nullptr, nullptr);
    const Rect name =
        GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text("Name")), Slot(kSlotLabel), nullptr);
    GUI_LabelText(nullptr, name, Text("Name"));
    // Takes up the spare width of the row, pushing the button to the right end.
    GUILayout_FlexibleSpace(nullptr);
    const Rect ok = GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text("OK")), Slot(kSlotButton), nullptr);
    if (GUI_Button(nullptr, ok, Text("OK")))
        ++g_Panel.clicks;
    GUILayout_EndHorizontal(nullptr);
    const Rect toggle =
        GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text("Sound")), Slot(kSlotToggle), nullptr);
    g_Panel.toggle = GUI_ToggleText(nullptr, toggle, g_Panel.toggle, Text("Sound"), Slot(kSlotToggle));
    GUIStyle* sliderStyle = Slot(kSlotHorizontalSlider);
    // There is no content to measure, and MakeSkin's slider style neither fixes its width nor
    // stretches, so the width comes from the option alone.
    const Rect slider = GUILayoutUtility_GetRect(nullptr, GUIContent_get_none(), sliderStyle,
                                                 LayoutParams({GUILayout_Width(nullptr, 110)}));
    const int32_t sliderID = GUIUtility_GetControlIDRect(nullptr, GUIHint(kHintSlider), kFocusPassive, slider);
    // A range of 0 to 100 with a size of 0. With MakeSkin's thumb of 10 on the track of 110 there
    // are 100 points of travel, one for each unit of value.
    g_Panel.slider = GUI_Slider(nullptr, slider, g_Panel.slider, 0, 0, 100, sliderStyle,
                                Slot(kSlotHorizontalSliderThumb), true, sliderID);
    // The three labels are 20 high each in MakeSkin, so with their margins they need more than the
    // 60 points given and the view has something to scroll.
    g_Panel.scroll =
        GUILayout_BeginScrollView(nullptr, g_Panel.scroll, false, false, LayoutParams({GUILayout_Height(nullptr, 60)}));
    std::vector<Rect> inside;
    // Where the content's origin lies outside the clips. The labels' rectangles are relative to
    // it, so a test adds it to find them on the screen; the layout event leaves the last value in
    // place.
    if (type != kEventLayout)
        g_Panel.scrollOrigin = GUIClip_Unclip(nullptr, Vector2{0, 0});
    for (const char* line : {"A", "B", "C"})
    {
        inside.push_back(
            GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text(line)), Slot(kSlotLabel), nullptr));
        GUI_LabelText(nullptr, inside.back(), Text(line));
    }
    GUILayout_EndScrollView(nullptr);
    GUILayout_EndArea(nullptr);
    // Fetched through its handle on every call, so no raw pointer to the script object is held
    // between events.
    auto* function = reinterpret_cast<WindowFunction*>(zarvik_gchandle_get_target(g_WindowFunction));
    g_Panel.window = GUI_Window(nullptr, 7, g_Panel.window, function, Text("Panel"));
    if (type == kEventLayout || type == kEventUsed)
        return;
    // Tests index this order: 0 to 3 are the name, button, toggle and slider, and 4 to 6 the lines
    // A, B and C.
    rects = {name, ok, toggle, slider};
    rects.insert(rects.end(), inside.begin(), inside.end());
    // A later event of the same type replaces the record, so each entry describes the latest one.
    g_Panel.rects[type] = rects;
}

void Panel_ctor(PanelScript*, const ZarvikMethod*) {}

// Scripts see this size whatever is being drawn to, even the 576 x 576 target of
// ScriptGUIScreenTest.
int32_t Screen_width()
{
    return 640;
}
int32_t Screen_height()
{
    return 480;
}
// Gives the same skin whatever the argument asks for.
ZarvikObject* DefaultSkin(int32_t)
{
    return zarvik_gchandle_get_target(g_Skin);
}

// The test skin: fixed-size styles with margins of 4, so that every
// rectangle follows from the layout's rules alone (no font metrics).
GUISkin* MakeSkin()
{
    // Made as a script makes one: the constructor gives it its engine
    // object, destroyed when the tests end.
    auto* skin = reinterpret_cast<GUISkin*>(zarvik_object_new(GUISkin::zarvik_class));
    GUISkin_ctor(skin);
    g_SkinObject = ScriptingObjectToObject<::MonoBehaviour>(reinterpret_cast<ScriptingObjectPtr>(skin));
    GUISkin_BuildStyleCache(skin);
    // Sets the same margin on all four sides. A width or height of 0 leaves that direction
    // unfixed, as for the length of the scrollbars.
    auto fixed = [&](int slot, float width, float height, int margin)
    {
        GUIStyle* style = GUISkin_Slot(skin, slot);
        GUIStyle_set_fixedWidth(style, width);
        GUIStyle_set_fixedHeight(style, height);
        RectOffset* m = GUIStyle_get_margin(style);
        RectOffset_set_left(m, margin);
        RectOffset_set_right(m, margin);
        RectOffset_set_top(m, margin);
        RectOffset_set_bottom(m, margin);
    };
    fixed(kSlotLabel, 60, 20, 4);
    fixed(kSlotButton, 50, 24, 4);
    fixed(kSlotToggle, 70, 18, 4);
    fixed(kSlotHorizontalSlider, 0, 12, 0);
    GUIStyle_set_stretchWidth(GUISkin_Slot(skin, kSlotHorizontalSlider), false);
    fixed(kSlotHorizontalSliderThumb, 10, 12, 0);
    fixed(kSlotHorizontalScrollbar, 0, 15, 0);
    fixed(kSlotVerticalScrollbar, 15, 0, 0);
    // Has to follow the call to fixed, which sets this margin to 0. The bar and its gap then take
    // 15 + 2 = 17 points.
    RectOffset_set_left(GUIStyle_get_margin(GUISkin_Slot(skin, kSlotVerticalScrollbar)), 2);
    for (int slot : {12, 13, 14, 16, 17, 18})
        fixed(slot, 15, 15, 0);
    GUIStyle* window = GUISkin_Slot(skin, kSlotWindow);
    RectOffset* padding = GUIStyle_get_padding(window);
    RectOffset_set_left(padding, 6);
    RectOffset_set_right(padding, 6);
    // As high as the title bar in Panel_Window, so the laid-out controls start below the part that
    // drags the window.
    RectOffset_set_top(padding, 20);
    RectOffset_set_bottom(padding, 6);
    return skin;
}

} // namespace

PanelRecord g_Panel;
// 0 draws the full panel, 1 leaves a group open, 2 ends one too many; SetUp puts it back to 0.
int g_ClipMode = 0;
std::function<void()> g_OnGUI;

// Null before StartScripting has run and whenever the built-in skin is in use.
GUISkin* TestSkin()
{
    return g_Skin != 0 ? reinterpret_cast<GUISkin*>(zarvik_gchandle_get_target(g_Skin)) : nullptr;
}

// Has to be called before the first StartScripting, which reads the flag only once.
// ScriptGUIScreen_test.cpp does so from a static initialiser, ahead of any test.
void UseBuiltinSkin()
{
    g_UseBuiltinSkin = true;
}

// Needs the built-in skin to have been installed, as OpenBuiltinResources dereferences
// g_BuiltinFolder. The loaded resources are destroyed before the manager they were read through.
void ReloadBuiltinResources()
{
    // A fresh persistent manager: the file is read again from the start.
    GetBuiltinResourceManager().DestroyAllResources();
    CleanupPersistentManager();
    OpenBuiltinResources();
}

void StartScripting()
{
    // Every suite calls this, but the initialiser of a static local runs once, so the classes,
    // internal calls and handles are made a single time for the process.
    static const bool started = []
    {
        RegisterKovexEngineAssembly();
        ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
        zarvik::ClassDef<PanelScript> panel(image, "", "GUIPanel", MonoBehaviour::zarvik_class);
        panel.method<&Panel_ctor>(".ctor").method<&Panel_OnGUI>("OnGUI").static_method<&Panel_Window>("DoWindow");
        // The method registered last, which must remain DoWindow: adding another after it in the
        // chain would make the window delegate call that one instead.
        const ZarvikMethod* window = panel.last_method();
        panel.done();
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            InitializeZarvik("", "", 1, argv);
        }
        PublishObjectScripting();
        // An existing manager is reused, and its list is cleared so that it names just these two
        // assemblies.
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            manager = static_cast<MonoManager*>(
                ::Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
        std::vector<EngineString>& names = manager->GetAssemblyNames();
        names.clear();
        names.push_back(EngineString("KovexEngine.dll"));
        names.push_back(EngineString("Assembly-CSharp.dll"));
        manager->AwakeFromLoad(0);
        // Bodies this machine lacks: a 640 x 480 screen and the skin above
        // in place of the built-in one (unless the built-in one is asked for).
        zarvik_add_internal_call("KovexEngine.Screen::get_width", reinterpret_cast<const void*>(&Screen_width));
        zarvik_add_internal_call("KovexEngine.Screen::get_height", reinterpret_cast<const void*>(&Screen_height));
        if (g_UseBuiltinSkin)
            InstallBuiltinResources();
        else
        {
            zarvik_add_internal_call("KovexEngine.GUIUtility::Internal_GetDefaultSkin",
                                     reinterpret_cast<const void*>(&DefaultSkin));
            g_Skin = zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(MakeSkin()), false);
        }
        // DoWindow is static, so the delegate has no target object.
        g_WindowFunction = zarvik_gchandle_new(
            reinterpret_cast<ZarvikObject*>(zarvik::NewDelegate(WindowFunction::zarvik_class, nullptr, window)), false);
        return true;
    }();
    (void)started;
}

void ScriptGUIFixture::SetUpTestSuite()
{
    StartScripting();
}

void ScriptGUIFixture::SetUp()
{
    // One device for the whole run, installed again before each test because a derived fixture may
    // have switched to another, as ScriptGUIScreenTest does.
    static RecordingGfxDevice* device = new RecordingGfxDevice();
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    m_Time =
        dynamic_cast<TimeManager*>(::Object::Produce(kClassTimeManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    m_Time->Reset();
    SetGlobalManager(kTimeManager, m_Time);
    ClearGUIEvents(GetGUIEventManager());
    // Reset here, so a test sets its own starting values after SetUp, as the screen test does with
    // the toggle.
    g_Panel = PanelRecord();
    g_ClipMode = 0;
    g_OnGUI = nullptr;
    AddPanel();
}

void ScriptGUIFixture::TearDown()
{
    // Dropped first, since the function may hold references to locals of the test that has just
    // ended.
    g_OnGUI = nullptr;
    DestroyObjectImmediateChecked(m_GameObject, false);
    ClearGUIEvents(GetGUIEventManager());
    // Unregistered before it is destroyed, so the global table never points at a dead manager.
    SetGlobalManager(kTimeManager, nullptr);
    DestroySingleObject(m_Time);
}

void ScriptGUIFixture::AddPanel()
{
    m_GameObject = dynamic_cast<Kovex::GameObject*>(
        ::Object::Produce(kClassGameObject, 0, MemLabel::BaseObject, kCreateObjectDefault));
    m_GameObject->Reset();
    m_GameObject->SetName("Panel");
    auto* transform =
        dynamic_cast<::Transform*>(::Object::Produce(kClassTransform, 0, MemLabel::BaseObject, kCreateObjectDefault));
    transform->Reset();
    m_GameObject->AddComponentInternal(transform);
    m_GameObject->AwakeAfterLoad(0);
    m_GameObject->Activate();
    // The script goes on last, when the object already has its transform and is active.
    AddComponentByScriptingType(*m_GameObject, scripting_class_get_type_object(PanelScript::zarvik_class));
}

// A single click of button 0 without modifiers or movement. The delta is zero, so a test that
// drags the window has to fill it in.
InputEvent ScriptGUIFixture::Mouse(int type, float x, float y)
{
    InputEvent event(0);
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(0, 0);
    event.button = 0;
    event.modifiers = 0;
    event.pressure = 0;
    event.clickCount = 1;
    event.character = 0;
    event.keyCode = 0;
    return event;
}

// Handles one event completely before returning. The queue is emptied afterwards so that the next
// Send does not deliver this event again.
void ScriptGUIFixture::Send(const InputEvent& event)
{
    QueueGUIEvent(GetGUIEventManager(), event);
    CallPlayerLoopHook(kIMGUIInputHook, 0);
    ClearGUIEvents(GetGUIEventManager());
}

void ScriptGUIFixture::Draw()
{
    CallPlayerLoopHook(kIMGUIRedrawHook, 0);
}

// Compares exactly, without a tolerance; the whole-number sizes in MakeSkin are exact as floats.
bool Same(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// std::to_string prints six decimals, as in (10.000000, 20.000000, 300.000000, 200.000000), so two
// rectangles that Same tells apart by less than that can print alike.
std::string Show(const Rect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}
} // namespace KovexEngine
