/*
 * Tests the registry that runs init and cleanup callbacks at startup and shutdown. Records go into
 * a fixed table with an order value; an init pass runs those not yet done by ascending order, and
 * a cleanup pass goes the other way. The callbacks log their names through the user data, so each
 * test compares one list of calls. Most of the work is done on a registry local to the test, so
 * the engine's own table stays untouched until the last test.
 */
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Startup/InitCleanup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Calls;

// The user data must be a C string, since it is appended to the text. Records registered with a
// null pointer therefore use other callbacks or none.
void RecordInit(void* userData)
{
    g_Calls.push_back(std::string("init ") + static_cast<const char*>(userData));
}
void RecordCleanup(void* userData)
{
    g_Calls.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}

// The test framework builds a new fixture for each test, so each gets an empty registry. The call
// log is global and has to be cleared by hand.
class InitCleanupTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Calls.clear(); }
    InitCleanupRegistry registry;
};

TEST_F(InitCleanupTest, InitsRunByAscendingOrderAndCleanupsInReverse)
{
    // Registered as 1, -1, 0, so that neither registration order nor its reverse could give the
    // expected list.
    registry.Register(&RecordInit, &RecordCleanup, 1, const_cast<char*>("one"));
    registry.Register(&RecordInit, &RecordCleanup, -1, const_cast<char*>("minus one"));
    registry.Register(&RecordInit, &RecordCleanup, 0, const_cast<char*>("zero"));

    registry.RunInitCallbacks();
    registry.RunCleanupCallbacks();

    const std::vector<std::string> expected = {"init minus one", "init zero",    "init one",
                                               "cleanup one",    "cleanup zero", "cleanup minus one"};
    EXPECT_EQ(g_Calls, expected);
}

TEST_F(InitCleanupTest, EachInitRunsOnceAndCleanupOnlyRecordsAreNeverDone)
{
    registry.Register(&RecordInit, nullptr, 0, const_cast<char*>("a"));
    registry.Register(nullptr, &RecordCleanup, 0, const_cast<char*>("b"));

    registry.RunInitCallbacks();
    // The second pass finds the record marked done and calls nothing.
    registry.RunInitCallbacks();
    EXPECT_EQ(g_Calls, std::vector<std::string>{"init a"});

    for (int i = 0; i < registry.GetCount(); ++i)
    {
        const InitCleanupRecord& record = registry.GetRecord(i);
        // A record without an init is not marked done by the pass, yet its cleanup still runs
        // below.
        EXPECT_EQ(record.done, record.init != nullptr);
    }

    // A record registered later is picked up by the next pass alone.
    registry.Register(&RecordInit, nullptr, -5, const_cast<char*>("late"));
    registry.RunInitCallbacks();
    // Order -5 sorts before 0, but "a" has already run, so "late" comes second.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"init a", "init late"}));

    g_Calls.clear();
    registry.RunCleanupCallbacks();
    EXPECT_EQ(g_Calls, std::vector<std::string>{"cleanup b"});
}

// The init callback below is registered with null user data, so it finds the registry through this
// pointer. It points at a fixture member and is valid only while that test runs.
InitCleanupRegistry* g_RegistryUnderTest = nullptr;
void InitThatRegistersAnother(void*)
{
    g_Calls.push_back("init outer");
    g_RegistryUnderTest->Register(&RecordInit, nullptr, -100, const_cast<char*>("inner"));
}

TEST_F(InitCleanupTest, RecordRegisteredByAnInitRunsInTheSamePass)
{
    g_RegistryUnderTest = &registry;
    registry.Register(&InitThatRegistersAnother, nullptr, 0, nullptr);
    // This record is still waiting when the outer init registers "inner", so the log shows that
    // order -100 does not jump the queue in a running pass.
    registry.Register(&RecordInit, nullptr, 1, const_cast<char*>("last"));
    registry.RunInitCallbacks();
    // Appended at the end and run there, unsorted.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"init outer", "init last", "init inner"}));
}

TEST_F(InitCleanupTest, RegistrationBeyondTheTableEndsTheProgram)
{
    // Records with no callbacks still take a slot, so this fills the table exactly to its limit;
    // one more ends the program.
    for (int i = 0; i < kMaxInitCleanupRecords; ++i)
        registry.Register(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(registry.GetCount(), kMaxInitCleanupRecords);
    // The console goes to standard output; the child sends it to stderr,
    // where the death test looks.
    EXPECT_DEATH(
        {
            SetConsoleHook(
                [](int, const char* format, va_list args)
                {
                    // Only the child process runs this block, so the console hook of the parent
                    // stays as it was.
                    std::vfprintf(stderr, format, args);
                    return 0;
                });
            registry.Register(nullptr, nullptr, 0, nullptr);
        },
        "at most 350 records");
}

TEST(InitCleanupRegistration, FileScopeObjectEntersTheEngineRegistry)
{
    // The engine registry is shared by the whole program, so only the change in its count can be
    // checked.
    const int before = GetInitCleanupRegistry().GetCount();
    static InitCleanupRegistration registration(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(GetInitCleanupRegistry().GetCount(), before + 1);
}
}
