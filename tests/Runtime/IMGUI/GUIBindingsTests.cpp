// The GUI classes' script calls: every name of the engine's table has its
// body, the button and toggle controls, the event calls and the null check
// of a style without a native record.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/IMGUI/Module/GUIClip.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/IMGUIBindings.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"
#include "tests/support/Scripting/TestScripts.h"

namespace
{
// Calls the GUI script bindings as managed code reaches them: each is looked up by its full name,
// cast to a function type and given managed objects that hold a native record. The fixture makes
// one native style per test with GUIStyle's Init and frees it with Cleanup, and works on display
// 0's GUIState, which outlives each test. Begin and End bracket one event, and the control calls
// run between them. The array below is built by expanding the engine's call table with a macro
// that keeps just the names, so it follows that table by itself.
const char* const kEngineCallNames[] = {
#define ICALL(name, body) name,
#include "Runtime/Scripting/ManagedInternalCalls.inc"
#undef ICALL
};

// A managed Event, GUIStyle or GUIStyleState: the native record first.
struct NativeHolder : ZarvikObject
{
    // Filled by the Init calls. Tests cast it to GUIStyle or InputEvent according to which class's
    // Init ran on the object.
    void* native;
    static inline ZarvikClass* zarvik_class;
};

struct Probe : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

// The cast is unchecked: F must spell the parameters and return type of the registered body
// exactly, because a mismatch still compiles and then passes wrong arguments.
template <class F>
F Call(const char* name)
{
    return reinterpret_cast<F>(zarvik_resolve_icall(name));
}

// Wraps get_fontSize in a managed static method, so that an exception it raises unwinds into a
// ScriptingInvocation, which can hand it back to the test.
int32_t Probe_FontSize(void*, ZarvikObject* style, const ZarvikMethod*)
{
    return Call<int32_t (*)(ZarvikObject*)>("KovexEngine.GUIStyle::get_fontSize")(style);
}

// The static initialiser defines the classes once however often this is called. It has to run
// before Holder, which allocates from NativeHolder's class.
void DefineProbeClasses()
{
    static const bool defined = []
    {
        ZarvikImage* image = GetTestScriptClasses().image;
        zarvik::ClassDef<NativeHolder>(image, "", "NativeHolder").field("native", &NativeHolder::native).done();
        zarvik::ClassDef<Probe>(image, "", "GUICallProbe").static_method<&Probe_FontSize>("FontSize").done();
        return true;
    }();
    (void)defined;
}

class GUIBindingsTest : public IMGUITest
{
protected:
    static void SetUpTestSuite()
    {
        DefineProbeClasses();
        IMGUITest::SetUpTestSuite();
    }
    void SetUp() override
    {
        IMGUITest::SetUp();
        // Comes before the first Call, since Init on the next lines is itself looked up by name.
        RegisterAllInternalCalls();
        style = Holder();
        Call<void (*)(ZarvikObject*)>("KovexEngine.GUIStyle::Init")(style);
        // These fields live in display 0's state and not in the fixture, so a value left by an
        // earlier test would otherwise decide how the controls behave here.
        state.shared->hotControl = 0;
        state.keyboardControl = 0;
        state.enabled = 1;
    }
    void TearDown() override
    {
        Call<void (*)(ZarvikObject*)>("KovexEngine.GUIStyle::Cleanup")(style);
        if (begun)
            End();
        state.shared->hotControl = 0;
        IMGUITest::TearDown();
    }
    // Makes an object without a native record; the test of an empty style relies on the field
    // starting as null.
    static NativeHolder* Holder()
    {
        return reinterpret_cast<NativeHolder*>(zarvik_object_new(NativeHolder::zarvik_class));
    }
    // One OnGUI call's worth of state for an event on display 0.
    void Begin(int type, float x, float y)
    {
        // Closes the previous event first, so a test can send several in a row without calling End
        // itself.
        if (begun)
            End();
        *state.currentEvent = MakeEvent(type, x, y);
        // The event has to be written before this, because the clip stack re-expresses that
        // event's pointer position.
        GUIClip::Begin(state, *state.currentEvent);
        // The same id list is passed for every event of a test, as a press and its release must be
        // seen as one control.
        state.BeginOnGUI(ids);
        begun = true;
    }
    // Undoes Begin and clears the flag, so TearDown does not end the same call twice.
    void End()
    {
        state.EndOnGUI();
        GUIClip::Reset(state);
        begun = false;
    }
    // Passes the style as the address of its native record, not as the managed object. The content
    // is a new object each time, so a press cannot depend on its identity.
    bool Button(Rectf rect)
    {
        return Call<bool (*)(Rectf*, ZarvikObject*, intptr_t)>("KovexEngine.GUI::INTERNAL_CALL_DoButton")(
            &rect, Content(), reinterpret_cast<intptr_t>(style->native));
    }
    ZarvikObject* Content() { return zarvik_object_new(GetGUITestScripts().guiContent); }

    GUIState& state = GetGUIState(0);
    IDList ids;
    NativeHolder* style = nullptr;
    bool begun = false;
};

TEST_F(GUIBindingsTest, EveryGUICallOfTheEnginesTableResolvesToItsBody)
{
    // Checks the module's own list first: insert reports false for a name seen before, and the
    // lookup must give back the very body listed.
    std::set<std::string> registered;
    for (const ModuleInternalCall& call : GetIMGUIInternalCalls())
    {
        EXPECT_TRUE(registered.insert(call.name).second) << "registered twice: " << call.name;
        EXPECT_EQ(zarvik_resolve_icall(call.name), call.body) << call.name;
    }
    // Has to be changed together with the module's list when a call is added or removed.
    EXPECT_EQ(registered.size(), 104u);
    const char* const classes[] = {"Event",         "GUI",      "GUILayoutUtility", "GUISettings",
                                   "GUIStyleState", "GUIStyle", "GUIUtility",       "GUIClip"};
    for (const char* name : kEngineCallNames)
        for (const char* klass : classes)
        {
            // rfind from position 0 tests for a prefix. The trailing "::" keeps "GUI" from also
            // claiming "KovexEngine.GUIStyle::Init".
            if (std::string(name).rfind(std::string("KovexEngine.") + klass + "::", 0) == 0)
            {
                EXPECT_EQ(registered.count(name), 1u) << name;
            }
        }
}

TEST_F(GUIBindingsTest, AButtonIsPressedByADownAndUpInsideIt)
{
    // Covers x 10 to 110 and y 10 to 40, so (20, 20) and (30, 20) are inside while (200, 20) and
    // (5, 5) are outside.
    const Rectf rect(10, 10, 100, 30);
    struct Step
    {
        int type;
        float x, y;
        bool result;
        // Whether some control holds the mouse after the event; a drag far outside the button must
        // not release it.
        bool hot;
        bool used;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        // The value of state.changed after the last step: 1 just for a completed click, not for a
        // press let go outside.
        int changed;
    };
    const Case cases[] = {
        {"down and up inside",
         {{InputEvent::kMouseDown, 20, 20, false, true, true},
          {InputEvent::kMouseDrag, 200, 200, false, true, true},
          {InputEvent::kMouseUp, 30, 20, true, false, true}},
         1},
        {"down inside, up outside",
         {{InputEvent::kMouseDown, 20, 20, false, true, true}, {InputEvent::kMouseUp, 200, 20, false, false, true}},
         0},
        {"down outside", {{InputEvent::kMouseDown, 5, 5, false, false, false}}, 0},
        {"up without a press", {{InputEvent::kMouseUp, 20, 20, false, false, false}}, 0},
    };
    for (const Case& c : cases)
    {
        for (const Step& step : c.steps)
        {
            // hotControl is left alone between steps, which is how the release finds the earlier
            // press.
            Begin(step.type, step.x, step.y);
            EXPECT_EQ(Button(rect), step.result) << c.what << " at event " << step.type;
            EXPECT_EQ(state.shared->hotControl != 0, step.hot) << c.what << " at event " << step.type;
            EXPECT_EQ(state.currentEvent->type == InputEvent::kUsed, step.used) << c.what << " at event " << step.type;
        }
        EXPECT_EQ(state.changed, c.changed) << c.what;
        // Keeps a press left over from one case out of the next.
        state.shared->hotControl = 0;
    }
}

TEST_F(GUIBindingsTest, SpaceOnAFocusedToggleFlipsItsValue)
{
    // Takes the control's id from the caller, so it can be matched against keyboardControl, and
    // returns the value after the event.
    auto toggle = [&](int id, bool value)
    {
        Rectf rect(0, 0, 50, 20);
        return Call<bool (*)(Rectf*, int, bool, ZarvikObject*, intptr_t)>("KovexEngine.GUI::INTERNAL_CALL_DoToggle")(
            &rect, id, value, Content(), reinterpret_cast<intptr_t>(style->native));
    };
    Begin(InputEvent::kKeyDown, 0, 0);
    state.currentEvent->character = 32;
    state.keyboardControl = 77;
    EXPECT_FALSE(toggle(77, true));
    EXPECT_EQ(state.changed, 1);
    Begin(InputEvent::kKeyDown, 0, 0);
    state.currentEvent->character = 32;
    // The focus was given to 77 and nothing gives it to 78, so the same key leaves this toggle
    // alone.
    EXPECT_FALSE(toggle(78, false)) << "not focused: the value stays";
}

TEST_F(GUIBindingsTest, EventCallsReadTheRecordAndPopTheQueue)
{
    NativeHolder* event = Holder();
    Call<void (*)(ZarvikObject*, int)>("KovexEngine.Event::Init")(event, 0);
    auto* record = static_cast<InputEvent*>(event->native);
    ASSERT_NE(record, nullptr);
    record->type = InputEvent::kMouseDown;
    // With the GUI disabled, get_type hides the mouse event as kIgnore, while get_rawType still
    // reports what the record holds.
    state.enabled = 0;
    EXPECT_EQ(Call<int (*)(ZarvikObject*)>("KovexEngine.Event::get_type")(event), InputEvent::kIgnore);
    EXPECT_EQ(Call<int (*)(ZarvikObject*)>("KovexEngine.Event::get_rawType")(event), InputEvent::kMouseDown);
    state.enabled = 1;
    ZarvikString* name = Call<ZarvikString* (*)(ZarvikObject*)>("KovexEngine.Event::get_commandName")(event);
    ASSERT_NE(name, nullptr);
    // A record without a command name gives an empty managed string, not null.
    EXPECT_EQ(zarvik_string_length(name), 0);

    auto pop = Call<bool (*)(ZarvikObject*)>("KovexEngine.Event::PopEvent");
    EXPECT_FALSE(pop(event));
    EXPECT_EQ(record->type, InputEvent::kMouseDown) << "an empty queue leaves the target";
    InputEvent queued = MakeEvent(InputEvent::kKeyDown, 3, 4);
    queued.SetCommandName("Copy");
    QueueGUIEvent(GetGUIEventManager(), queued);
    EXPECT_TRUE(pop(event));
    // This pointer was taken before the pop, so reading the new type through it shows that
    // PopEvent fills the existing record in place.
    EXPECT_EQ(record->type, InputEvent::kKeyDown);
    name = Call<ZarvikString* (*)(ZarvikObject*)>("KovexEngine.Event::get_commandName")(event);
    EXPECT_EQ(ICallString(name).GetUTF8(), EngineString("Copy"));
    Call<void (*)(ZarvikObject*)>("KovexEngine.Event::Cleanup")(event);
    EXPECT_EQ(event->native, nullptr);
    Call<void (*)(ZarvikObject*)>("KovexEngine.Event::Cleanup")(event); // nothing left: nothing done
}

TEST_F(GUIBindingsTest, IndicesAndDisplaysOutsideTheirRangesTouchNothing)
{
    auto statePtr = Call<void* (*)(ZarvikObject*, int)>("KovexEngine.GUIStyle::GetStyleStatePtr");
    auto offsetPtr = Call<void* (*)(ZarvikObject*, int)>("KovexEngine.GUIStyle::GetRectOffsetPtr");
    auto* native = static_cast<GUIStyle*>(style->native);
    // Index 7 is the last of eight states and 2 selects the padding among four offsets; 8 and 4
    // are the first indices refused. The results point into the native style, so they are valid
    // only while it lives.
    EXPECT_EQ(statePtr(style, 7), &native->states[GUIStyle::kOnFocused]);
    EXPECT_EQ(offsetPtr(style, 2), &native->padding);
    for (int index : {-1, 8, 1000})
        EXPECT_EQ(statePtr(style, index), nullptr) << index;
    for (int index : {-1, 4})
        EXPECT_EQ(offsetPtr(style, index), nullptr) << index;
    RectOffset offset{1, 2, 3, 4};
    Call<void (*)(ZarvikObject*, int, void*)>("KovexEngine.GUIStyle::AssignRectOffset")(style, 9, &offset);
    // The style still equals a default one, so the assignment at index 9 wrote nothing.
    EXPECT_EQ(*native, GUIStyle());

    // A record naming display 9 is served by display 0's state.
    InputEvent record = MakeEvent(InputEvent::kMouseDown, 1, 1, 9);
    EXPECT_EQ(GetEventType(record), InputEvent::kMouseDown);
    Call<void (*)(void*)>("KovexEngine.Event::Internal_SetNativeEvent")(&record);
    EXPECT_EQ(GetGUIState(0).currentEvent, &record);
    // The state now points at this test's local record, so a heap record owned by the state
    // replaces it before the local goes out of scope.
    InputEvent* own = KOVEX_NEW(InputEvent, MemLabel::EditorGui)(0);
    GetGUIState(0).currentEvent = own;
    GetGUIState(0).ownsEvent = true;
}

TEST_F(GUIBindingsTest, AStyleWithoutANativeRecordRaisesGetRef)
{
    NativeHolder* empty = Holder();
    ScriptingInvocation invocation(GetScriptingMethod("Assembly-CSharp.dll", "", "GUICallProbe", "FontSize"));
    ASSERT_NE(invocation.method.method, nullptr);
    invocation.arguments.AddObject(empty);
    // The exception is expected and is examined below, so it is not to be logged.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    ASSERT_NE(exception, nullptr);
    ScriptingExceptionRecord record;
    ExtractManagedExceptionInfo(exception, record);
    EXPECT_EQ(record.message, "NullReferenceException: GetRef");
    Call<void (*)(ZarvikObject*)>("KovexEngine.GUIStyle::Cleanup")(empty); // does nothing

    // With a record the same call reads the field.
    Call<void (*)(ZarvikObject*, int32_t)>("KovexEngine.GUIStyle::set_fontSize")(style, 21);
    // Reuses the method found for the first invocation, with a new argument list.
    ScriptingInvocation again(invocation.method);
    again.arguments.AddObject(style);
    EXPECT_EQ(again.InvokeInt(&exception), 21);
}
} // namespace
