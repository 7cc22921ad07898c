// The fixture of the tests that boot the value-events level
// (tests/support/UIScene) with graphics on llvmpipe and tap its slider and
// toggle through the engine's touch input: their stored value events' calls,
// loaded with the level, run on the objects they were wired to.
#pragma once

#include <cstdlib>
#include <string>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/Events.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/LevelObjects.h"
#include "tests/support/UIScene/ValueEventsLevel.h"

namespace KovexEngine::UI
{
namespace
{
using Testing::Named;
using Testing::Stored;

class ValueEventsSceneTest : public Testing::BootedUILevelTest
{
protected:
    ValueEventsSceneTest()
        : BootedUILevelTest({"ui-value-events-gles", ValueEventsLevel::ScriptAssemblies(), &ValueEventsLevel::Objects})
    {
    }

    // The event's one persistent call as it loaded: target, method, mode.
    static void ExpectOneCallWithTheValue(GenericScriptEvent* event, const Object* target, const char* method)
    {
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event->m_PersistentCalls, nullptr);
        ASSERT_EQ(zarvik_array_length32(event->m_PersistentCalls->m_Calls), 1);
        PersistentCall* call = zarvik::ArrayAt<PersistentCall*>(event->m_PersistentCalls->m_Calls, 0);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->m_Target, target);
        char* name = zarvik_string_to_utf8(call->m_MethodName);
        EXPECT_EQ(std::string(name != nullptr ? name : ""), method);
        zarvik_free_utf8(name);
        EXPECT_EQ(call->m_Mode, static_cast<int32_t>(PersistentListenerMode::EventDefined));
    }

    static bool Near(Testing::Rgb a, Testing::Rgb b)
    {
        constexpr int kTolerance = 4;
        return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
               std::abs(a.b - b.b) <= kTolerance;
    }
};
}
}
