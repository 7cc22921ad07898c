// The internal calls of the engine's object classes all have bodies: none
// of their keys reaches the "not available" body, and every wrapper's key
// resolves through the runtime.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Scripting/ScriptingStartup.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace
{
class InternalCallTableTest : public EngineScriptsTest
{
};

bool IsObjectClassCall(const std::string& name)
{
    for (const char* prefix :
         {"KovexEngine.Object::", "KovexEngine.Component::", "KovexEngine.GameObject::", "KovexEngine.Transform::",
          "KovexEngine.RectTransform::", "KovexEngine.Behaviour::", "KovexEngine.MonoBehaviour::",
          "KovexEngine.DebugLogHandler::", "KovexEngine.Coroutine::"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

TEST_F(InternalCallTableTest, EveryObjectClassCallHasItsBody)
{
    size_t count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    size_t checked = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = table[i].name;
        if (!IsObjectClassCall(name))
            continue;
        ++checked;
        // The table's own body, or the one a module above the bridge
        // registered in its place.
        void* resolved = zarvik_resolve_icall(name.c_str());
        ASSERT_NE(resolved, nullptr) << name;
        if (table[i].function != nullptr)
            EXPECT_EQ(resolved, table[i].function) << name;
        else
            EXPECT_EQ(name, "KovexEngine.Object::DontDestroyOnLoad") << "only the scene module's call is null";
    }
    EXPECT_EQ(checked, 15u + 9u + 17u + 31u + 11u + 3u + 14u + 2u + 1u);
}

TEST_F(InternalCallTableTest, AFullKeyResolvesThroughItsRegistrationName)
{
    EXPECT_NE(zarvik_resolve_icall("KovexEngine.Transform::INTERNAL_get_position(KovexEngine.Vector3&)"), nullptr);
    EXPECT_EQ(zarvik_resolve_icall("KovexEngine.Transform::NoSuchCall()"), nullptr);
}
}
