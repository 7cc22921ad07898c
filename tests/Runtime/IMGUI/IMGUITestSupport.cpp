/*
 * Builds the engine and scripting surroundings in which the GUI tests run, with script classes
 * whose OnGUI is native code. A global environment brings up the object model and the GUI module,
 * each suite then starts scripting, and each test gets a fresh clock and time manager. AddRecorder
 * puts a script on a new game object and fills in its fields; when OnGUI is dispatched, the script
 * reads those fields and appends to the shared trace that the tests compare. The trace and the
 * event queue outlive a test, so SetUp empties both.
 */
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"

#include <cstring>
#include <memory>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/Module/GUIClip.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/IMGUI/Module/GUIWindows.h"
#include "Runtime/IMGUI/Module/IMGUIBindings.h"
#include "Runtime/IMGUI/Module/IMGUIModuleImpl.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectModelBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "platform/dispatch/VirtualClock.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Scripting/TestScripts.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
// The native view of a script instance. GetGUITestScripts registers these members as the script's
// fields and AddRecorder writes them through a cast, so a new setting has to be added in both
// places.
struct RecorderScript : TestEngineObject
{
    int32_t tag;
    int32_t controls;
    int32_t useMouseDown;
    int32_t useKeyDown;
    int32_t window;
    static inline ZarvikClass* zarvik_class;
};

// Has the same fields but is a type of its own, to get a separate zarvik_class. RecorderScript
// serves several script classes, so its slot could not identify this one for the GUITarget lookup.
struct SecondDisplayRecorder : RecorderScript
{
    static inline ZarvikClass* zarvik_class;
};

void Script_ctor(TestEngineObject*, const ZarvikMethod*) {}

// Works on the current display's state, so the dispatcher must have made that display current. The
// type is traced before the event can be used: tag 2 on a layout event (type 8) gives "2:8". The
// controls all ask with the same hint and are told apart by order alone.
void Recorder_OnGUI(RecorderScript* self, const ZarvikMethod*)
{
    GUIState& state = GetCurrentGUIState();
    InputEvent& event = *state.currentEvent;
    GUITrace().push_back(std::to_string(self->tag) + ":" + std::to_string(int(event.type)));
    for (int i = 0; i < self->controls; ++i)
        state.GetControlID(7, kGUIFocusKeyboard);
    // Declaring in the layout pass is enough: a window lives on until a layout pass leaves it out.
    if (self->window != 0 && event.type == InputEvent::kLayout)
    {
        // Any object stands for the window function: the tests run windows
        // through their own caller.
        static ZarvikObject* const function = zarvik_object_new(GetGUITestScripts().guiContent);
        GUIWindowDeclaration declaration;
        declaration.function = function;
        GUIWindows::DoWindow(state, self->window, Rectf(0, 0, 100, 100), declaration, GUIContent(), false, false);
    }
    // Comes last because a used event makes GetControlID answer -1, which would spoil the requests
    // above.
    if ((self->useMouseDown && event.type == InputEvent::kMouseDown) ||
        (self->useKeyDown && event.type == InputEvent::kKeyDown))
        event.type = InputEvent::kUsed;
}

// Marks the event used and pushes a clip rectangle before raising. No pop follows, so whoever
// called OnGUI is left with both the exception and a clip stack one level too deep.
void Thrower_OnGUI(RecorderScript* self, const ZarvikMethod*)
{
    GUIState& state = GetCurrentGUIState();
    GUITrace().push_back(std::to_string(self->tag) + ":throws");
    if (self->useMouseDown && state.currentEvent->type == InputEvent::kMouseDown)
        state.currentEvent->type = InputEvent::kUsed;
    Vector2f scroll(0, 0);
    GUIClip::Push(state, *state.currentEvent, Rectf(0, 0, 10, 10), scroll, Vector2f(0, 0), false);
    RaiseTestException("KovexEngine", "KovexException", "gui failed");
}

// KovexEngine.GUITargetAttribute.GetGUITargetAttrValue(Type, string).
int32_t GetGUITargetAttrValue(void*, ZarvikObject* type, ZarvikString*, const ZarvikMethod*)
{
    // Type objects are compared by pointer. 2 is the mask for display 1 alone; -1 is the answer
    // for every other script type.
    return type == scripting_class_get_type_object(SecondDisplayRecorder::zarvik_class) ? 2 : -1;
}

struct TargetAttribute : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

void RegisterClassesForGUI()
{
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterTextClasses();
    RegisterShaderRuntimeClasses(); // the GUI's materials and their shaders
}

// The scripts made for the test classes are kept for reuse until the end.
class IMGUIEnvironment : public EngineTestEnvironment
{
public:
    IMGUIEnvironment() : EngineTestEnvironment(kInitCallbacks | kEngineModulesAfterClasses, &RegisterClassesForGUI) {}

protected:
    void SetUpFirst() override { RegisterIMGUIModule(); }
    // Takes a snapshot of the scripts first, so that destroying them does not disturb the search.
    void TearDownFirst() override
    {
        dynamic_array<Object*> scripts(MemLabel::TempLabels);
        Object::FindObjectsOfType(kClassMonoScript, scripts);
        for (Object* script : scripts)
            DestroySingleObject(script);
    }
};

::testing::Environment* const g_IMGUIEnvironment = ::testing::AddGlobalTestEnvironment(new IMGUIEnvironment);
} // namespace

// Defines the classes on the first call and returns the same set afterwards. The set is never
// freed, so the class pointers stay usable until the process ends.
const GUITestScripts& GetGUITestScripts()
{
    static const GUITestScripts* made = []
    {
        auto* scripts = new GUITestScripts();
        ZarvikImage* image = GetTestScriptClasses().image;
        const TestEngineClasses& engine = GetTestEngineClasses();
        // The first argument carries just a type and the last a function pointer wrapped in a
        // type, because ClassDef needs both as template arguments. The value of tag is never read.
        auto recorder = [&](auto tag, const char* name, ZarvikClass* parent, auto onGUI)
        {
            using T = decltype(tag);
            return zarvik::ClassDef<T>(image, "", name, parent)
                .field("tag", &T::tag)
                .field("controls", &T::controls)
                .field("useMouseDown", &T::useMouseDown)
                .field("useKeyDown", &T::useKeyDown)
                .field("window", &T::window)
                .template method<&Script_ctor>(".ctor")
                .template method<decltype(onGUI)::value>("OnGUI")
                .done();
        };
        scripts->recorder = recorder(RecorderScript{}, "GUIRecorder", engine.monoBehaviour,
                                     std::integral_constant<decltype(&Recorder_OnGUI), &Recorder_OnGUI>{});
        scripts->secondDisplayRecorder =
            recorder(SecondDisplayRecorder{}, "SecondDisplayRecorder", engine.monoBehaviour,
                     std::integral_constant<decltype(&Recorder_OnGUI), &Recorder_OnGUI>{});
        scripts->thrower = recorder(RecorderScript{}, "GUIThrower", engine.monoBehaviour,
                                    std::integral_constant<decltype(&Thrower_OnGUI), &Thrower_OnGUI>{});
        // Behaves like the plain recorder; what sets it apart is its class name.
        scripts->authorizationDialog = recorder(RecorderScript{}, "UserAuthorizationDialog", engine.monoBehaviour,
                                                std::integral_constant<decltype(&Recorder_OnGUI), &Recorder_OnGUI>{});
        // The class pointer is not kept, so this one has to be found by its namespace and name.
        zarvik::ClassDef<TargetAttribute>(image, "KovexEngine", "GUITargetAttribute")
            .static_method<&GetGUITargetAttrValue>("GetGUITargetAttrValue")
            .done();
        scripts->guiContent = zarvik::ClassDef<ManagedGUIContent>(image, "KovexEngine", "GUIContent")
                                  .field("m_Text", &ManagedGUIContent::text)
                                  .field("m_Image", &ManagedGUIContent::image)
                                  .field("m_Tooltip", &ManagedGUIContent::tooltip)
                                  .done();
        return scripts;
    }();
    return *made;
}

std::vector<std::string>& GUITrace()
{
    static std::vector<std::string> trace;
    return trace;
}

// The classes are defined before scripting starts. Every suite calls this, so it runs repeatedly
// when several suites share a process.
void StartGUITestScripting()
{
    GetTestScriptClasses();
    GetGUITestScripts();
    StartTestScripting({"Assembly-CSharp.dll"});
}

void IMGUITest::SetUpTestSuite()
{
    StartGUITestScripting();
}

void IMGUITest::SetUp()
{
    // Objects with device state (textures) need a device; drawing tests
    // put the GLES device in its place.
    static RecordingGfxDevice* device = new RecordingGfxDevice();
    // Set again for each test because a drawing test may have left another device in place. The
    // recording device itself is made once and never deleted.
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    FillCoreScriptingClasses();
    // The clock is made before the time manager and released after it, so the manager never exists
    // without it.
    clock = std::make_unique<VirtualClock>();
    time =
        dynamic_cast<TimeManager*>(Object::Produce(kClassTimeManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    time->Reset();
    SetGlobalManager(kTimeManager, time);
    ClearGUIEvents(GetGUIEventManager());
    GUITrace().clear();
}

// Undoes SetUp in reverse: the game objects and their scripts go while the time manager is still
// installed, and the global pointer is cleared before the manager it refers to is destroyed.
void IMGUITest::TearDown()
{
    for (Kovex::GameObject* gameObject : gameObjects)
        DestroyObjectImmediateChecked(gameObject, false);
    gameObjects.clear();
    ClearGUIEvents(GetGUIEventManager());
    SetGlobalManager(kTimeManager, nullptr);
    DestroySingleObject(time);
    clock.reset();
}

// Builds an active game object with a transform and adds the script last, through the scripting
// type. The class must derive from MonoBehaviour for the final cast to hold. The game object is
// listed for TearDown, so callers must not destroy it themselves.
MonoBehaviour* IMGUITest::AddScript(ZarvikClass* klass)
{
    auto* gameObject = dynamic_cast<Kovex::GameObject*>(
        Object::Produce(kClassGameObject, 0, MemLabel::BaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName("GUI");
    auto* transform =
        dynamic_cast<Transform*>(Object::Produce(kClassTransform, 0, MemLabel::BaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    gameObject->AwakeAfterLoad(0);
    gameObject->Activate();
    gameObjects.push_back(gameObject);
    ScriptingObjectPtr instance = AddComponentByScriptingType(*gameObject, scripting_class_get_type_object(klass));
    return static_cast<MonoBehaviour*>(ScriptingWrapperGetCachedPtr(instance));
}

// Without a class the plain recorder is used. Any class passed in must have the RecorderScript
// layout, since the instance is cast without a check. The fields are written after the component
// was added, so code that runs during the adding does not see them.
MonoBehaviour* IMGUITest::AddRecorder(const GUIRecorderSettings& settings, ZarvikClass* klass)
{
    MonoBehaviour* behaviour = AddScript(klass != nullptr ? klass : GetGUITestScripts().recorder);
    auto* script = reinterpret_cast<RecorderScript*>(behaviour->GetInstance());
    script->tag = settings.tag;
    script->controls = settings.controls;
    script->useMouseDown = settings.useMouseDown;
    script->useKeyDown = settings.useKeyDown;
    script->window = settings.window;
    return behaviour;
}

// Sets the fields one by one so that a test does not depend on what the constructor leaves in
// them. Tests that need a button, key or modifier change the returned event.
InputEvent IMGUITest::MakeEvent(int type, float x, float y, int display)
{
    InputEvent event(display);
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(0, 0);
    event.button = 0;
    event.modifiers = 0;
    event.pressure = 0;
    event.clickCount = 0;
    event.character = 0;
    event.keyCode = 0;
    return event;
}
