#include <gtest/gtest.h>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "tests/Runtime/Player/PlayerTestSupport.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
std::vector<std::string>* g_Calls = nullptr;

template <const char* kName>
void Record(ZarvikObject*, const ZarvikMethod*)
{
    g_Calls->push_back(kName);
}
constexpr char kEarly[] = "Early", kBefore[] = "Before", kAfter[] = "After", kThrows[] = "Throws";

void Throwing(ZarvikObject*, const ZarvikMethod*)
{
    g_Calls->push_back("Throws");
    RaiseTestException("System", "InvalidOperationException", "Boot.Throws failed");
}

// The methods as a script assembly declares them, loaded once.
void LoadBootAssembly()
{
    static const bool loaded = []
    {
        ZarvikImage* image = zarvik::register_image("Boot.dll");
        zarvik::ClassDef<ZarvikObject>(image, "", "EngineBoot").static_method<&Record<kEarly>>("Early").done();
        zarvik::ClassDef<ZarvikObject>(image, "Game", "Boot")
            .static_method<&Record<kBefore>>("Before")
            .static_method<&Record<kAfter>>("After")
            .static_method<&Throwing>("Throws")
            .done();
        return true;
    }();
    (void)loaded;
    StartTestScripting({"Boot.dll"});
}
struct InitializeOnLoadFixture : ::testing::Test
{
    void SetUp() override
    {
        manager = Make<RuntimeInitializeOnLoadManager>();
        manager->m_AssemblyNames = {EngineString("KovexEngine"), EngineString("Assembly-CSharp")};
        manager->m_NamespaceNames = {EngineString(""), EngineString("Game")};
        // Classes: 0 engine, 1 project, 2 a class no assembly defines.
        manager->m_ClassInfos.resize(3);
        manager->m_ClassInfos[0].m_ClassName = EngineString("EngineBoot");
        manager->m_ClassInfos[0].m_IsKovexClass = true;
        manager->m_ClassInfos[1].m_AssemblyNameIndex = 1;
        manager->m_ClassInfos[1].m_NamespaceIndex = 1;
        manager->m_ClassInfos[1].m_ClassName = EngineString("Boot");
        manager->m_ClassInfos[2].m_ClassName = EngineString("Gone");
        auto method = [](int classIndex, const char* name)
        {
            RuntimeInitializeClassMethodInfo info;
            info.m_ClassIndex = classIndex;
            info.m_MethodName = EngineString(name);
            return info;
        };
        // 0..3 real, 4 of a missing class, 5 a missing method, 6 a class index out of range.
        manager->m_ClassMethodInfos = {method(0, "Early"),  method(1, "Before"), method(1, "After"),
                                       method(1, "Throws"), method(2, "Any"),    method(1, "Missing"),
                                       method(9, "Any")};
        manager->m_BeforeKovexMethodExecutionOrders = {0};
        manager->m_BeforeMethodExecutionOrders = {4, 1, 0, 5, 6, -1, 100};
        manager->m_AfterMethodExecutionOrders = {3, 2};

        calls.clear();
        g_Calls = &calls;
        LoadBootAssembly();
        SetGlobalManager(kRuntimeInitializeOnLoadManager, manager.get());
    }
    void TearDown() override
    {
        SetGlobalManager(kRuntimeInitializeOnLoadManager, nullptr);
        g_Calls = nullptr;
    }

    void Load(int loadMode)
    {
        GetGlobalCallbacks().beforeSceneObjectsAwake.Invoke(1, nullptr, loadMode);
        calls.push_back("awake");
        GetGlobalCallbacks().afterSceneObjectsAwake.Invoke(1, nullptr, loadMode);
    }

    ObjectHandle<RuntimeInitializeOnLoadManager> manager;
    std::vector<std::string> calls;
};

TEST_F(InitializeOnLoadFixture, EngineListsRunFirstAndBadEntriesAreSkipped)
{
    LogCapture capture;
    Load(2);
    // "Early" is in both before lists: it runs twice, the engine's first.
    EXPECT_EQ(calls, (std::vector<std::string>{"Early", "Before", "Early", "awake", "Throws", "After"}));
    EXPECT_EQ(capture.CountExactly("InvalidOperationException: Boot.Throws failed"), 1u);
}

TEST_F(InitializeOnLoadFixture, OnlyTheFirstLevelKindOfLoadRunsMethods)
{
    for (int mode : {0, 1, 3})
        Load(mode);
    EXPECT_EQ(calls, (std::vector<std::string>{"awake", "awake", "awake"}));
    calls.clear();
    manager->m_BeforeKovexMethodExecutionOrders.clear();
    manager->m_BeforeMethodExecutionOrders.clear();
    manager->m_AfterMethodExecutionOrders.clear();
    Load(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"awake"}));
}

TEST_F(InitializeOnLoadFixture, RoundTripInEveryBinaryKind)
{
    ForEachBinaryRoundTrip<RuntimeInitializeOnLoadManager>(
        *manager,
        [&](RuntimeInitializeOnLoadManager& copy, const char* kind)
        {
            ASSERT_EQ(copy.m_ClassInfos.size(), 3u) << kind;
            EXPECT_STREQ(copy.m_ClassInfos[1].m_ClassName.c_str(), "Boot") << kind;
            EXPECT_EQ(copy.m_ClassInfos[1].m_NamespaceIndex, 1) << kind;
            EXPECT_TRUE(copy.m_ClassInfos[0].m_IsKovexClass) << kind;
            ASSERT_EQ(copy.m_ClassMethodInfos.size(), 7u) << kind;
            EXPECT_STREQ(copy.m_ClassMethodInfos[3].m_MethodName.c_str(), "Throws") << kind;
            EXPECT_EQ(copy.m_ClassMethodInfos[6].m_ClassIndex, 9) << kind;
            EXPECT_EQ(copy.m_BeforeMethodExecutionOrders, manager->m_BeforeMethodExecutionOrders) << kind;
            EXPECT_EQ(copy.m_AfterMethodExecutionOrders, manager->m_AfterMethodExecutionOrders) << kind;
            EXPECT_STREQ(copy.m_AssemblyNames[1].c_str(), "Assembly-CSharp") << kind;
        });
}
}
