// The managed Coroutine object a started coroutine returns holds the
// engine's record; its finaliser lets go of it.
#include <gtest/gtest.h>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/Bindings/EngineObjectBindings.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
class CoroutinesTest : public EngineScriptsTest
{
};

TEST_F(CoroutinesTest, TheManagedCoroutinesFinaliserReleasesItsRecord)
{
    Kovex::GameObject* native = MakeGameObject("Runner");
    ::MonoBehaviour* behaviour = AddScript(*native, GetApiTestScripts().receiver);
    auto* self = reinterpret_cast<MonoBehaviour*>(GetOrCreateScriptingWrapper(behaviour));
    const int before = ::Coroutine::GetLiveCount();
    Coroutine* managed = MonoBehaviour_StartCoroutine(self, zarvik_object_new(GetApiTestScripts().routine), nullptr);
    ASSERT_NE(managed, nullptr);
    ASSERT_NE(managed->m_Ptr, nullptr) << "the record in the first field";
    EXPECT_EQ(::Coroutine::GetLiveCount(), before + 1);
    MonoBehaviour_StopAllCoroutines(self, nullptr);
    EXPECT_EQ(::Coroutine::GetLiveCount(), before + 1) << "kept while the managed object holds it";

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
}
}
