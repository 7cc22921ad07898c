// The managed Coroutine object a started coroutine returns holds the
// engine's record; its finaliser lets go of it. A start by name alone
// passes no value, and nothing starts on an inactive game object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/Bindings/EngineObjectBindings.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/Registry.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
namespace
{
// Adds nothing to the shared fixture; the subclass only gives these tests a suite name, and with
// it their own run of the suite setup.
class CoroutinesTest : public EngineScriptsTest
{
};

// The managed overload StartCoroutine (string), as a script calls it.
ZarvikObject* StartByNameAlone(MonoBehaviour* self, const char* name)
{
    // The method walk keeps its position in this pointer, which has to start as null. Name, count
    // and parameter class are compared in that order, so parameter 0 is read only from a method
    // that has exactly one. The class check tells the string overload from others with one
    // parameter.
    void* iterator = nullptr;
    while (const ZarvikMethod* method = zarvik_class_get_methods(MonoBehaviour::zarvik_class, &iterator))
    {
        if (std::string(zarvik_method_get_name(method)) != "StartCoroutine" ||
            zarvik_method_get_param_count(method) != 1 ||
            zarvik_class_from_type(zarvik_method_get_param(method, 0)) != zarvik::corlib().string)
            continue;
        // A reference argument goes into the array as the object pointer itself, not as the
        // address of a variable.
        void* arguments[] = {zarvik_string_new(name)};
        ZarvikException* thrown = nullptr;
        ZarvikObject* result = zarvik_runtime_invoke(method, self, arguments, &thrown);
        EXPECT_EQ(thrown, nullptr);
        return result;
    }
    // The tests expect a null result from this helper, so a missing overload would look like a
    // pass without this explicit failure.
    ADD_FAILURE() << "no StartCoroutine (string)";
    return nullptr;
}

TEST_F(CoroutinesTest, TheManagedCoroutinesFinaliserReleasesItsRecord)
{
    Kovex::GameObject* native = MakeGameObject("Runner");
    ::MonoBehaviour* behaviour = AddScript(*native, GetApiTestScripts().receiver);
    auto* self = reinterpret_cast<MonoBehaviour*>(GetOrCreateScriptingWrapper(behaviour));
    // The live count is shared by the whole process, so the test compares against this baseline
    // instead of fixed numbers.
    const int before = ::Coroutine::GetLiveCount();
    // Routine's first MoveNext returns true, so the coroutine is still waiting after the start and
    // there is a managed object to hand back.
    Coroutine* managed = MonoBehaviour_StartCoroutine(self, zarvik_object_new(GetApiTestScripts().routine), nullptr);
    ASSERT_NE(managed, nullptr);
    ASSERT_NE(managed->m_Ptr, nullptr) << "the record in the first field";
    EXPECT_EQ(::Coroutine::GetLiveCount(), before + 1);
    MonoBehaviour_StopAllCoroutines(self, nullptr);
    EXPECT_EQ(::Coroutine::GetLiveCount(), before + 1) << "kept while the managed object holds it";

    // The finaliser is invoked directly, so the result does not depend on when a collection
    // happens.
    const ZarvikMethod* finalizer = Coroutine::zarvik_class->finalizer;
    ASSERT_NE(finalizer, nullptr);
    ZarvikException* thrown = nullptr;
    zarvik_runtime_invoke(finalizer, managed, nullptr, &thrown);
    EXPECT_EQ(thrown, nullptr);
    EXPECT_EQ(::Coroutine::GetLiveCount(), before) << "released on the main thread at once";
    managed->m_Ptr = nullptr; // the collector finalises it again later

    Coroutine_CUSTOM_ReleaseCoroutine(nullptr); // a null object: nothing
    EXPECT_EQ(::Coroutine::GetLiveCount(), before);
    DestroyObjectImmediateChecked(native, false);
}

TEST_F(CoroutinesTest, ANameAlonePassesNoValueAndAnInactiveObjectStartsNothing)
{
    Kovex::GameObject* native = MakeGameObject("Runner");
    ::MonoBehaviour* behaviour = AddScript(*native, GetApiTestScripts().receiver);
    auto* self = reinterpret_cast<MonoBehaviour*>(GetOrCreateScriptingWrapper(behaviour));
    ApiTrace().clear();
    {
        // No value: the method is called without an argument array, so a
        // method without parameters runs and one with a parameter does not.
        LogCapture log;
        EXPECT_EQ(StartByNameAlone(self, "Ping"), nullptr) << "the method returns no enumerator";
        // OnHit takes one parameter, so this start only logs; the single matching message and the
        // missing trace entry below both come from it.
        EXPECT_EQ(StartByNameAlone(self, "OnHit"), nullptr);
        EXPECT_EQ(log.Count("Calling function OnHit with no parameters but the function requires 1."), 1u);
        EXPECT_EQ(log.Count("Calling function Ping"), 0u);
        EXPECT_EQ(MonoBehaviour_StartCoroutineByName(self, zarvik_string_new("OnHit"),
                                                     reinterpret_cast<ZarvikObject*>(zarvik_string_new("x")), nullptr),
                  nullptr);
        // Three starts leave two entries: the first OnHit never ran, and the second received "x"
        // as its value.
        EXPECT_EQ(ApiTrace(), (std::vector<std::string>{"Runner.Ping", "Runner.OnHit(x)"}));
    }

    native->SetActive(false);
    ApiTrace().clear();
    const int before = ::Coroutine::GetLiveCount();
    LogCapture log;
    // The enumerator is valid here, so the inactive object is the sole reason for the null result.
    EXPECT_EQ(MonoBehaviour_StartCoroutine(self, zarvik_object_new(GetApiTestScripts().routine), nullptr), nullptr);
    EXPECT_EQ(StartByNameAlone(self, "OnHit"), nullptr);
    EXPECT_EQ(::Coroutine::GetLiveCount(), before) << "no record made";
    EXPECT_TRUE(ApiTrace().empty()) << "the method did not run";
    // One message for the start by enumerator and one for the start by name, which makes two.
    EXPECT_EQ(log.Count("couldn't be started because the the game object 'Runner' is inactive!"), 2u);
    DestroyObjectImmediateChecked(native, false);
}
}
}
