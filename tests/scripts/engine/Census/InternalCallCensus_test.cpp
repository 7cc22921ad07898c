// The engine started without graphics, as the shell starts it: every
// internal call the engine lists, and every key the engine assembly's
// wrappers resolve, reaches a body of its own; none is left to the body that
// raises "... is not available in this player.". The managed-only methods of
// the network value types are not listed at all, and every call a binding
// table makes is one a wrapper asks for.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/KovexEngineAssembly.h"

namespace
{
class InternalCallCensusTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PlayerInitRuntime(0, nullptr);
        ASSERT_TRUE(InitializeEngineNoGraphics());
        KovexEngine::RegisterKovexEngineAssembly();
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
        }
        RegisterAllInternalCalls();
    }
    static void TearDownTestSuite()
    {
        EXPECT_TRUE(PlayerCleanup(true));
        PlayerFinalCleanup();
    }
};

TEST_F(InternalCallCensusTest, EveryListedCallHasABodyOfItsOwn)
{
    size_t count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    ASSERT_GT(count, 600u);
    std::vector<std::string> unavailable, managedOnly;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = table[i].name;
        const void* body = zarvik_resolve_icall(name.c_str());
        ASSERT_NE(body, nullptr) << name;
        if (IsNotAvailableInternalCall(body))
            unavailable.push_back(name);
        for (const char* method : {"::.ctor", "::GetHashCode", "::ToString", "::get_guid", "::get_ipAddress",
                                   "::get_port", "::get_isMine", "::get_owner"})
            if ((name.rfind("KovexEngine.NetworkPlayer::", 0) == 0 ||
                 name.rfind("KovexEngine.NetworkViewID::", 0) == 0) &&
                name.ends_with(method))
                managedOnly.push_back(name);
    }
    EXPECT_EQ(unavailable, std::vector<std::string>{});
    EXPECT_EQ(managedOnly, std::vector<std::string>{});
}

TEST_F(InternalCallCensusTest, EveryWrapperKeyResolvesToABodyOfItsOwn)
{
    const std::vector<const char*>& keys = KovexEngine::WrapperInternalCallKeys();
    ASSERT_GT(keys.size(), 600u);
    std::vector<std::string> missing, unavailable;
    for (const char* key : keys)
    {
        const void* body = zarvik_resolve_icall(key);
        if (body == nullptr)
            missing.push_back(key);
        else if (IsNotAvailableInternalCall(body))
            unavailable.push_back(key);
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(unavailable, std::vector<std::string>{});
}

// The calls made from the classes' binding tables: each is asked for by a
// wrapper (a table line names no call that nothing uses) and reaches a body
// of its own, the table's or the one its module registers.
const char* const kTableCallNames[] = {
#define ICALL(name, body) name,
#include "Runtime/Scripting/ManagedInternalCalls.inc"
#undef ICALL
};

TEST_F(InternalCallCensusTest, EveryTableCallIsAskedForAndHasABodyOfItsOwn)
{
    std::set<std::string> asked;
    for (const char* key : KovexEngine::WrapperInternalCallKeys())
    {
        const std::string whole = key;
        asked.insert(whole.substr(0, whole.find('(')));
    }
    std::vector<std::string> unasked, unavailable;
    for (const char* name : kTableCallNames)
    {
        if (asked.count(name) == 0)
            unasked.push_back(name);
        const void* body = zarvik_resolve_icall(name);
        if (body == nullptr || IsNotAvailableInternalCall(body))
            unavailable.push_back(name);
    }
    EXPECT_EQ(unasked, std::vector<std::string>{});
    EXPECT_EQ(unavailable, std::vector<std::string>{});
}
}
