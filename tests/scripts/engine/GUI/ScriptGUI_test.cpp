// A scripted OnGUI over the engine's GUI module: an area holding a row
// (label, flexible space, button), a toggle, a slider and a scroll view of
// labels, plus a window with a label and a button. The rectangles each
// control receives are checked against values worked by hand from the
// layout's rules (fixed-size styles, margins 4, integer rounding), on every
// event that replays the layout; presses and drags arrive as queued input
// events through the player loop's GUI hooks.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/ModuleLifecycle.h"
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
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectModelBindings.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/Textures/Texture2D.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace KovexEngine
{
namespace
{
void RegisterClassesForGUI()
{
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterTextClasses();
}

uint32_t g_WindowFunction = 0;
uint32_t g_Skin = 0;
::MonoBehaviour* g_SkinObject = nullptr;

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
        if (g_SkinObject != nullptr)
            DestroySingleObject(g_SkinObject);
        dynamic_array<::Object*> scripts(MemLabel::TempLabels);
        ::Object::FindObjectsOfType(kClassMonoScript, scripts);
        for (::Object* script : scripts)
            DestroySingleObject(script);
        for (uint32_t* handle : {&g_Skin, &g_WindowFunction})
            if (*handle != 0)
                zarvik_gchandle_free(std::exchange(*handle, 0));
        // What the GUI keeps for the process, let go and finalised.
        ReleaseGUIState();
        for (int i = 0; i < 3; ++i)
        {
            zarvik_gc_collect();
            zarvik_gc_wait_for_pending_finalizers(2000);
        }
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ScriptGUIEnvironment);

// What the panel's OnGUI saw: the rectangles of its controls for each
// event, by event type, and the values its controls returned.
struct PanelRecord
{
    std::map<int, std::vector<Rect>> rects; // last non-layout pass of each type
    int clicks = 0;
    int closeClicks = 0;
    bool toggle = false;
    float slider = 20;
    Vector2 scroll{0, 0};
    Rect window{350, 40, 200, 120};
    std::vector<Rect> windowRects;
};
PanelRecord g_Panel;
int g_ClipMode = 0; // 1: BeginGroup without EndGroup; 2: EndGroup alone

struct PanelScript : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

ZarvikString* Text(const char* text)
{
    return zarvik_string_new(text);
}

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
    const Rect close = GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text("Close")), Slot(kSlotButton),
                                                nullptr);
    if (GUI_Button(nullptr, close, Text("Close")))
        ++g_Panel.closeClicks;
    if (!layout)
        rects = {close};
}

void Panel_OnGUI(PanelScript*, const ZarvikMethod*)
{
    if (g_ClipMode == 1)
    {
        GUI_BeginGroup(nullptr, Rect{0, 0, 50, 50}, GUIContent_get_none(), GUIStyle_get_none());
        return;
    }
    if (g_ClipMode == 2)
    {
        GUI_EndGroup();
        return;
    }
    const int type = CurrentType();
    std::vector<Rect> rects;
    GUILayout_BeginArea(nullptr, Rect{10, 20, 300, 200});
    GUILayout_BeginHorizontal(nullptr, nullptr);
    const Rect name = GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text("Name")), Slot(kSlotLabel),
                                               nullptr);
    GUI_LabelText(nullptr, name, Text("Name"));
    GUILayout_FlexibleSpace(nullptr);
    const Rect ok = GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text("OK")), Slot(kSlotButton), nullptr);
    if (GUI_Button(nullptr, ok, Text("OK")))
        ++g_Panel.clicks;
    GUILayout_EndHorizontal(nullptr);
    const Rect toggle =
        GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text("Sound")), Slot(kSlotToggle), nullptr);
    g_Panel.toggle = GUI_ToggleText(nullptr, toggle, g_Panel.toggle, Text("Sound"), Slot(kSlotToggle));
    GUIStyle* sliderStyle = Slot(kSlotHorizontalSlider);
    const Rect slider = GUILayoutUtility_GetRect(nullptr, GUIContent_get_none(), sliderStyle,
                                                 LayoutParams({GUILayout_Width(nullptr, 110)}));
    const int32_t sliderID = GUIUtility_GetControlIDRect(nullptr, GUIHint(kHintSlider), kFocusPassive, slider);
    g_Panel.slider = GUI_Slider(nullptr, slider, g_Panel.slider, 0, 0, 100, sliderStyle,
                                Slot(kSlotHorizontalSliderThumb), true, sliderID);
    g_Panel.scroll = GUILayout_BeginScrollView(nullptr, g_Panel.scroll, false, false,
                                               LayoutParams({GUILayout_Height(nullptr, 60)}));
    std::vector<Rect> inside;
    for (const char* line : {"A", "B", "C"})
    {
        inside.push_back(
            GUILayoutUtility_GetRect(nullptr, GUIContent_Temp(nullptr, Text(line)), Slot(kSlotLabel), nullptr));
        GUI_LabelText(nullptr, inside.back(), Text(line));
    }
    GUILayout_EndScrollView(nullptr);
    GUILayout_EndArea(nullptr);
    auto* function = reinterpret_cast<WindowFunction*>(zarvik_gchandle_get_target(g_WindowFunction));
    g_Panel.window = GUI_Window(nullptr, 7, g_Panel.window, function, Text("Panel"));
    if (type == kEventLayout || type == kEventUsed)
        return;
    rects = {name, ok, toggle, slider};
    rects.insert(rects.end(), inside.begin(), inside.end());
    g_Panel.rects[type] = rects;
}

void Panel_ctor(PanelScript*, const ZarvikMethod*) {}

int32_t Screen_width()
{
    return 640;
}
int32_t Screen_height()
{
    return 480;
}
ZarvikObject* DefaultSkin(int32_t)
{
    return zarvik_gchandle_get_target(g_Skin);
}

// The test skin: fixed-size styles with margins of 4, so that every
// rectangle follows from the layout's rules alone (no font metrics).
GUISkin* MakeSkin()
{
    auto* skin = reinterpret_cast<GUISkin*>(zarvik_object_new(GUISkin::zarvik_class));
    GUISkin_ctor(skin);
    // Bound to an engine object of its own, as a loaded skin would be.
    g_SkinObject = static_cast<::MonoBehaviour*>(
        ::Object::Produce(kClassMonoBehaviour, 0, MemLabel::BaseObject, kCreateObjectDefault));
    BindScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(skin), g_SkinObject);
    GUISkin_BuildStyleCache(skin);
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
    RectOffset_set_left(GUIStyle_get_margin(GUISkin_Slot(skin, kSlotVerticalScrollbar)), 2);
    for (int slot : {12, 13, 14, 16, 17, 18})
        fixed(slot, 15, 15, 0);
    GUIStyle* window = GUISkin_Slot(skin, kSlotWindow);
    RectOffset* padding = GUIStyle_get_padding(window);
    RectOffset_set_left(padding, 6);
    RectOffset_set_right(padding, 6);
    RectOffset_set_top(padding, 20);
    RectOffset_set_bottom(padding, 6);
    return skin;
}

void StartScripting()
{
    static const bool started = []
    {
        RegisterKovexEngineAssembly();
        ZarvikImage* image = zarvik::register_image("Assembly-CSharp.dll");
        zarvik::ClassDef<PanelScript> panel(image, "", "GUIPanel", MonoBehaviour::zarvik_class);
        panel.method<&Panel_ctor>(".ctor").method<&Panel_OnGUI>("OnGUI").static_method<&Panel_Window>("DoWindow");
        const ZarvikMethod* window = panel.last_method();
        panel.done();
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            InitializeZarvik("", "", 1, argv);
        }
        PublishObjectScripting();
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
        // in place of the built-in one.
        zarvik_add_internal_call("KovexEngine.Screen::get_width", reinterpret_cast<const void*>(&Screen_width));
        zarvik_add_internal_call("KovexEngine.Screen::get_height", reinterpret_cast<const void*>(&Screen_height));
        zarvik_add_internal_call("KovexEngine.GUIUtility::Internal_GetDefaultSkin",
                                 reinterpret_cast<const void*>(&DefaultSkin));
        g_Skin = zarvik_gchandle_new(reinterpret_cast<ZarvikObject*>(MakeSkin()), false);
        g_WindowFunction = zarvik_gchandle_new(
            reinterpret_cast<ZarvikObject*>(zarvik::NewDelegate(WindowFunction::zarvik_class, nullptr, window)), false);
        return true;
    }();
    (void)started;
}

class ScriptGUITest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartScripting(); }

    void SetUp() override
    {
        static RecordingGfxDevice* device = new RecordingGfxDevice();
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        m_Time = dynamic_cast<TimeManager*>(
            ::Object::Produce(kClassTimeManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetGlobalManager(kTimeManager, m_Time);
        ClearGUIEvents(GetGUIEventManager());
        g_Panel = PanelRecord();
        g_ClipMode = 0;
        AddPanel();
    }

    void TearDown() override
    {
        DestroyObjectImmediateChecked(m_GameObject, false);
        ClearGUIEvents(GetGUIEventManager());
        SetGlobalManager(kTimeManager, nullptr);
        DestroySingleObject(m_Time);
    }

    void AddPanel()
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
        AddComponentByScriptingType(*m_GameObject, scripting_class_get_type_object(PanelScript::zarvik_class));
    }

    static InputEvent Mouse(int type, float x, float y)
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

    void Send(const InputEvent& event)
    {
        QueueGUIEvent(GetGUIEventManager(), event);
        CallPlayerLoopHook(kIMGUIInputHook, 0);
        ClearGUIEvents(GetGUIEventManager());
    }
    void Draw() { CallPlayerLoopHook(kIMGUIRedrawHook, 0); }

    TimeManager* m_Time = nullptr;
    Kovex::GameObject* m_GameObject = nullptr;
};

bool Same(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string Show(const Rect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

TEST_F(ScriptGUITest, TheLayoutGivesEachControlItsRectangleOnEveryEvent)
{
    // In the area's own coordinates (it is placed at 10, 20, 300 x 200).
    // The row is 292 wide (300 less the label's and button's outer margins
    // of 4); its children measure 60 + gap 4 + 50 = 114, so the flexible
    // space takes (292 - 114) / 10000 per share x 10000 = 178: the label
    // sits at 4, the space at 64, the button at 64 + 178 + gap 4 = 246.
    // The column stacks the row (24 high, the button's height), the toggle
    // 4 below it, the slider 4 below that (its own margin is 0), then the
    // scroll view; inside the scroll view the three labels start at the
    // background's padding, max(0, margin 4) = 4, each 20 high and 4 apart.
    const std::vector<Rect> expected = {
        {4, 0, 60, 20},   // label "Name"
        {246, 0, 50, 24}, // button "OK"
        {4, 28, 70, 18},  // toggle
        {0, 50, 110, 12}, // slider
        {4, 4, 60, 20},   // scroll view: A
        {4, 28, 60, 20},  // B
        {4, 52, 60, 20},  // C
    };
    Draw();
    Send(Mouse(InputEvent::kMouseMove, 0, 0));
    Send(Mouse(InputEvent::kMouseDown, 600, 470)); // nothing there
    for (int type : {kEventRedraw, kEventMouseDown})
    {
        ASSERT_EQ(g_Panel.rects.count(type), 1u) << type;
        const std::vector<Rect>& seen = g_Panel.rects[type];
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(Same(seen[i], expected[i])) << type << " #" << i << ": " << Show(seen[i]);
    }
    // The window keeps its rectangle; its layout puts the button below the
    // label: padding top 20, label 20 high, gap 4 -> y 44; x = padding 6.
    EXPECT_TRUE(Same(g_Panel.window, Rect{350, 40, 200, 120})) << Show(g_Panel.window);
    ASSERT_EQ(g_Panel.windowRects.size(), 1u);
    EXPECT_TRUE(Same(g_Panel.windowRects[0], Rect{6, 44, 50, 24})) << Show(g_Panel.windowRects[0]);
}

TEST_F(ScriptGUITest, APressAndReleaseOnTheButtonClicksItOnce)
{
    Draw();
    // The button is at 246..296 x 0..24 in the area, which starts at 10, 20.
    Send(Mouse(InputEvent::kMouseDown, 270, 30));
    EXPECT_EQ(g_Panel.clicks, 0);
    Send(Mouse(InputEvent::kMouseUp, 270, 30));
    EXPECT_EQ(g_Panel.clicks, 1);
    Draw();
    EXPECT_EQ(g_Panel.clicks, 1);
    // A release away from the button after a press on it does not click.
    Send(Mouse(InputEvent::kMouseDown, 270, 30));
    Send(Mouse(InputEvent::kMouseUp, 200, 150));
    EXPECT_EQ(g_Panel.clicks, 1);
}

TEST_F(ScriptGUITest, TheToggleFlipsOnAClickAndTheWindowButtonClicks)
{
    Draw();
    Send(Mouse(InputEvent::kMouseDown, 20, 55));
    Send(Mouse(InputEvent::kMouseUp, 20, 55));
    EXPECT_TRUE(g_Panel.toggle);
    Send(Mouse(InputEvent::kMouseDown, 20, 55));
    Send(Mouse(InputEvent::kMouseUp, 20, 55));
    EXPECT_FALSE(g_Panel.toggle);
    // The window's button: 6, 44 inside the window at 350, 40.
    Send(Mouse(InputEvent::kMouseDown, 366, 94));
    Send(Mouse(InputEvent::kMouseUp, 366, 94));
    EXPECT_EQ(g_Panel.closeClicks, 1);
    EXPECT_EQ(g_Panel.clicks, 0);
}

TEST_F(ScriptGUITest, ADragMovesTheSliderThumbAndATroughPressJumpsToThePointer)
{
    Draw();
    // 110 wide, thumb 10: one pixel per value. At 20 the thumb covers
    // 20..30 of the slider, which starts at area x 0 (screen 10), y 50..62
    // (screen 70..82).
    Send(Mouse(InputEvent::kMouseDown, 35, 76));
    EXPECT_FLOAT_EQ(g_Panel.slider, 20);
    InputEvent drag = Mouse(InputEvent::kMouseDrag, 65, 76);
    drag.delta = Vector2f(30, 0);
    Send(drag);
    EXPECT_FLOAT_EQ(g_Panel.slider, 50);
    Send(Mouse(InputEvent::kMouseUp, 65, 76));
    EXPECT_FLOAT_EQ(g_Panel.slider, 50);
    // A press at slider x 30 beyond the thumb (50..60): the value under the
    // pointer, 30 - half the thumb = 25, and a drag from there.
    Send(Mouse(InputEvent::kMouseDown, 40, 76));
    EXPECT_FLOAT_EQ(g_Panel.slider, 25);
    Send(Mouse(InputEvent::kMouseUp, 40, 76));
    // Dragging beyond the end clamps to 100.
    Send(Mouse(InputEvent::kMouseDown, 40, 76));
    InputEvent far = Mouse(InputEvent::kMouseDrag, 400, 76);
    far.delta = Vector2f(360, 0);
    Send(far);
    EXPECT_FLOAT_EQ(g_Panel.slider, 100);
}

TEST_F(ScriptGUITest, UnbalancedClipsAreReportedWithTheirMessages)
{
    struct Case
    {
        int mode;
        const char* message;
    };
    const Case cases[] = {
        {1, "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"},
        {2, "Invalid GUIClip stack popping"},
    };
    for (const Case& c : cases)
    {
        g_ClipMode = c.mode;
        LogCapture log;
        Draw();
        EXPECT_TRUE(log.Contains(c.message)) << c.mode;
    }
}

TEST_F(ScriptGUITest, ControlsOutsideOnGUIRaiseArgumentException)
{
    std::string raised;
    try
    {
        GUI_get_skin();
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised = exception.exception()->header.klass->name;
    }
    EXPECT_EQ(raised, "ArgumentException");
}
} // namespace
} // namespace KovexEngine
