/*
 * Tests how modules enter the lifecycle callbacks. A file-scope ModuleRegistration names a
 * function, and InitializeModuleLifecycle calls it with the shared block so that the module can
 * add its create, setup and cleanup callbacks. The afterRegistry callbacks follow once the modules
 * have registered.
 */
#include "Runtime/Core/Startup/ModuleLifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Calls;

void CreateTestModule()
{
    g_Calls.push_back("create");
}
void SetupTestModule() {}
void CleanupTestModule()
{
    g_Calls.push_back("cleanup");
}

void RegisterTestModule(ModuleLifecycleCallbacks& block)
{
    g_Calls.push_back("register");
    block.create.Register(&CreateTestModule);
    block.setup.Register(&SetupTestModule);
    block.cleanup.Register(&CleanupTestModule);
}

// Defined after g_Calls, so the log is already constructed when this object is. RegisterTestModule
// itself runs only at initialization.
ModuleRegistration s_TestModule(&RegisterTestModule);

void AfterRegistry(ModuleLifecycleCallbacks&)
{
    g_Calls.push_back("after registry");
}

TEST(ModuleLifecycle, InitializingTwiceRegistersTheModulesOnce)
{
    ModuleLifecycleCallbacks& block = GetModuleLifecycleCallbacks();
    EXPECT_EQ(&GetModuleLifecycleCallbacks(), &block);
    // The block is shared by the whole program, so this holds only if nothing has initialized it
    // earlier.
    EXPECT_FALSE(block.initialized);
    block.afterRegistry.Register(&AfterRegistry);

    InitializeModuleLifecycle(block);
    // The second call must stop at the initialized flag; otherwise the log would hold each entry
    // twice and the counts would be 2.
    InitializeModuleLifecycle(block);
    EXPECT_TRUE(block.initialized);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"register", "after registry"}));
    EXPECT_EQ(block.create.count, 1u);
    EXPECT_EQ(block.setup.count, 1u);
    EXPECT_EQ(block.cleanup.count, 1u);

    g_Calls.clear();
    block.create.Invoke();
    block.cleanup.Invoke();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"create", "cleanup"}));
}
}
