// The internal calls of the Animator, the playables, the notifications, the
// webcam texture and the network value types, listed by the engine or
// resolved by the engine assembly's wrappers, reach bodies of their own once
// the engine's modules have entered their calls: none is left to the body
// that raises "... is not available in this player.", and the network value
// types' managed-only methods are not listed at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingStartup.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/KovexEngineAssembly.h"

namespace
{
bool IsCheckedClass(const std::string& name)
{
    for (const char* prefix :
         {"KovexEngine.Animator::", "KovexEngine.Experimental.Director.Playable::",
          "KovexEngine.iOS.LocalNotification::", "KovexEngine.iOS.RemoteNotification::", "KovexEngine.NetworkPlayer::",
          "KovexEngine.NetworkViewID::", "KovexEngine.WebCamTexture::"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

class InternalCallCensusTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        KovexEngine::RegisterKovexEngineAssembly();
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
        }
        RegisterAllInternalCalls();
    }
};

TEST_F(InternalCallCensusTest, TheListedCallsHaveBodiesOfTheirOwn)
{
    size_t count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    std::vector<std::string> checked, unavailable;
    for (size_t i = 0; i < count; ++i)
    {
        if (!IsCheckedClass(table[i].name))
            continue;
        checked.push_back(table[i].name);
        const void* body = zarvik_resolve_icall(table[i].name);
        ASSERT_NE(body, nullptr) << table[i].name;
        if (IsNotAvailableInternalCall(body))
            unavailable.push_back(table[i].name);
    }
    // Animator 4, playable 21, local notification 25, remote 6, network
    // player 9 and view ID 5 (the native ones only), webcam texture 10.
    EXPECT_EQ(checked.size(), 4u + 21u + 25u + 6u + 9u + 5u + 10u);
    EXPECT_EQ(unavailable, std::vector<std::string>{});
}

TEST_F(InternalCallCensusTest, TheWrappersKeysResolveToBodiesOfTheirOwn)
{
    std::vector<std::string> missing, unavailable;
    size_t checked = 0;
    for (const char* key : KovexEngine::WrapperInternalCallKeys())
    {
        if (!IsCheckedClass(key))
            continue;
        ++checked;
        const void* body = zarvik_resolve_icall(key);
        if (body == nullptr)
            missing.push_back(key);
        else if (IsNotAvailableInternalCall(body))
            unavailable.push_back(key);
    }
    EXPECT_GT(checked, 60u);
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(unavailable, std::vector<std::string>{});
}
}
