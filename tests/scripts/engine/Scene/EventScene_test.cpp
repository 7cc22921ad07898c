// A first level whose script behaviour holds a serialized event with three
// persistent calls (Ping, Vanish, and TakeLabel with a cached string),
// written by the engine's data writer with the runtime knowing the classes.
// The player boots from the written folder: the event, its call group and
// each call's method name, mode, call state and cached argument load into
// the managed records. The calls' targets are the behaviour itself and load
// as it: Start's invoke calls Ping and TakeLabel("stored"), and refuses
// Vanish (the class has no such method) with a logged error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Events.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/scripts/engine/Scene/SceneScriptingSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
namespace
{
// Stores an event on a behaviour while the level's data is being written, then checks the same
// event after the player has loaded it. The callback in Describe fills onStart through AddCall;
// later Start publishes the loaded event and its holder in two globals and invokes the event. Ping
// and TakeLabel report into HolderTrace, which shows the calls that were made, while the test body
// walks the loaded records through the globals. The trace and the globals outlive a test, so they
// are reset before the player runs.
struct EventHolder : MonoBehaviour
{
    ScriptEvent* onStart;
    static inline ZarvikClass* zarvik_class;
};

std::vector<std::string>& HolderTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

void EventHolder_ctor(EventHolder*, const ZarvikMethod*) {}
void EventHolder_Ping(EventHolder*, const ZarvikMethod*)
{
    HolderTrace().push_back("Ping");
}
// The label is the call's cached string argument, so the traced text shows that the argument
// reached the method and not merely that the method ran.
void EventHolder_TakeLabel(EventHolder*, ZarvikString* label, const ZarvikMethod*)
{
    HolderTrace().push_back("TakeLabel(" + std::string(ScriptingStringToUTF8(label).c_str()) + ")");
}
// Both are set by Start and read by the test body after the loop. They stay null if Start never
// runs, which the first ASSERT_NE in the test turns into a clear failure.
ScriptEvent* g_Loaded = nullptr;
EventHolder* g_LoadedHolder = nullptr;
// The globals are set before the invoke, and "Start" is traced before the calls' own lines. A
// field that failed to load gives "Start without event", which tells that case apart from an event
// that called nothing.
void EventHolder_Start(EventHolder* self, const ZarvikMethod*)
{
    g_Loaded = self->onStart;
    g_LoadedHolder = self;
    HolderTrace().push_back(self->onStart != nullptr ? "Start" : "Start without event");
    if (self->onStart != nullptr)
        ScriptEvent_Invoke(self->onStart, nullptr);
}

// onStart has to be registered as a field to be stored and loaded with the behaviour. Vanish is
// left out of the methods on purpose, as the test needs one call that can't be resolved.
void RegisterEventHolder()
{
    zarvik::ClassDef<EventHolder>(zarvik::register_image("Assembly-CSharp.dll"), "Game", "EventHolder",
                                  MonoBehaviour::zarvik_class)
        .field("onStart", &EventHolder::onStart)
        .method<&EventHolder_ctor>(".ctor")
        .method<&EventHolder_Ping>("Ping")
        .method<&EventHolder_TakeLabel>("TakeLabel")
        .method<&EventHolder_Start>("Start")
        .done();
}

// Appends to the event's call group, so the order of the AddCall calls is the order of the stored
// calls. The call state is left as NewPersistentCall made it. The call is returned so that the
// caller can still fill in its cached argument.
PersistentCall* AddCall(ScriptEvent* event, Object* target, const char* method, PersistentListenerMode mode)
{
    PersistentCall* call = NewPersistentCall();
    call->m_Target = target;
    call->m_MethodName = zarvik_string_new(method);
    call->m_Mode = static_cast<int32_t>(mode);
    PersistentCallGroup_Add(event->m_PersistentCalls, call);
    return call;
}

class EventSceneTest : public BootedPlayerTest
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        PrepareScriptedFirstLevel(description, &RegisterEventHolder);
        description.firstLevelScripts = {
            {"Holder", "Game", "EventHolder", "Assembly-CSharp.dll",
             [](::MonoBehaviour& behaviour)
             {
                 // The entry names EventHolder as its class, which is what makes this unchecked
                 // cast of the bound instance valid. ::MonoBehaviour is the engine's native
                 // object, while EventHolder derives from the managed record of the same name in
                 // this namespace.
                 auto* self = reinterpret_cast<EventHolder*>(behaviour.GetInstance());
                 ScriptEvent* event = NewScriptEvent();
                 AddCall(event, self, "Ping", PersistentListenerMode::Void);
                 AddCall(event, self, "Vanish", PersistentListenerMode::Void);
                 // The call is already in the group at this point. The argument is set through the
                 // returned pointer, on that same record.
                 AddCall(event, self, "TakeLabel", PersistentListenerMode::String)->m_Arguments->m_StringArgument =
                     zarvik_string_new("stored");
                 self->onStart = event;
             }}};
        HolderTrace().clear();
    }
};

TEST_F(EventSceneTest, ALoadedEventHoldsItsStoredPersistentCalls)
{
    // Has to exist before the loop runs, as the refusal is logged during Start's invoke.
    LogCapture capture;
    g_Loaded = nullptr;
    g_LoadedHolder = nullptr;
    PlayerLoop(false, true, nullptr);
    // Vanish leaves no line, and TakeLabel still follows Ping: a refused call doesn't stop the
    // ones after it.
    EXPECT_EQ(HolderTrace(), (std::vector<std::string>{"Start", "Ping", "TakeLabel(stored)"}));
    ASSERT_NE(g_Loaded, nullptr);
    ASSERT_NE(g_Loaded->m_PersistentCalls, nullptr);
    ZarvikArray* calls = g_Loaded->m_PersistentCalls->m_Calls;
    ASSERT_NE(calls, nullptr);
    // An assertion and not an expectation, because the loop below indexes the array with 0 to 2.
    ASSERT_EQ(zarvik_array_length(calls), 3u);
    struct Case
    {
        const char* method;
        PersistentListenerMode mode;
        const char* stringArgument;
    };
    const Case cases[] = {
        {"Ping", PersistentListenerMode::Void, ""},
        {"Vanish", PersistentListenerMode::Void, ""},
        {"TakeLabel", PersistentListenerMode::String, "stored"},
    };
    for (uint32_t i = 0; i < 3; ++i)
    {
        PersistentCall* call = zarvik::ArrayAt<PersistentCall*>(calls, i);
        ASSERT_NE(call, nullptr) << i;
        EXPECT_EQ(std::string(ScriptingStringToUTF8(call->m_MethodName).c_str()), cases[i].method);
        EXPECT_EQ(call->m_Mode, static_cast<int32_t>(cases[i].mode)) << cases[i].method;
        EXPECT_EQ(call->m_CallState, static_cast<int32_t>(ScriptEventCallState::OnByDefault)) << cases[i].method;
        ASSERT_NE(call->m_Arguments, nullptr) << cases[i].method;
        // A null string is read as an empty one here and is not passed to the conversion.
        ZarvikString* text = call->m_Arguments->m_StringArgument;
        EXPECT_EQ(text != nullptr ? std::string(ScriptingStringToUTF8(text).c_str()) : std::string(),
                  cases[i].stringArgument)
            << cases[i].method;
        // The pointers themselves are compared: the target has to be the very instance whose Start
        // ran, not another object of the same class.
        EXPECT_EQ(call->m_Target, g_LoadedHolder) << "the target loads as the behaviour itself";
    }
    // rfind with a start position of 0 can match at the beginning alone, so this asks whether the
    // type name starts with the given text. Whatever follows it is left unchecked.
    EXPECT_EQ(
        std::string(ScriptingStringToUTF8(g_Loaded->m_TypeName).c_str()).rfind("KovexEngine.Events.ScriptEvent", 0),
        0u);
    // Only Vanish, which the class lacks, is refused.
    EXPECT_EQ(capture.Count("Persistent call refused"), 1u);
    EXPECT_EQ(capture.Count("Vanish"), 1u);
}
}
}
