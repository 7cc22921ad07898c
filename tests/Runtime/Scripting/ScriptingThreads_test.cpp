// The attach table: nested attaches, the fifth thread refused until an
// entry frees, and a refused thread told not to call managed code.
#include "Runtime/Scripting/ScriptingThreads.h"

#include "platform/system/Semaphore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

TEST(ScriptingThreadsTest, NestedAttachesDetachOnTheLast)
{
    zarvik_init("Scripting Test Domain");
    bool results[5] = {};
    bool attached_between = false, attached_after = true;
    std::thread(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                AttachCurrentThreadToScripting(zarvik_domain_get());
            results[0] = DetachCurrentThreadFromScripting();
            results[1] = DetachCurrentThreadFromScripting();
            attached_between = CanCallManagedCode();
            results[2] = DetachCurrentThreadFromScripting();
            attached_after = CanCallManagedCode();
            results[3] = DetachCurrentThreadFromScripting(); // no entry any more
        })
        .join();
    EXPECT_TRUE(results[0] && results[1] && results[2]);
    EXPECT_TRUE(attached_between);
    EXPECT_FALSE(attached_after);
    EXPECT_FALSE(results[3]);
}

TEST(ScriptingThreadsTest, FifthThreadIsRefusedUntilAnEntryFrees)
{
    zarvik_init("Scripting Test Domain");
    Semaphore attached, release[kMaxScriptingAttachedThreads];
    std::vector<std::thread> holders;
    for (int i = 0; i < kMaxScriptingAttachedThreads; ++i)
    {
        holders.emplace_back(
            [&, i]
            {
                EXPECT_NE(AttachCurrentThreadToScripting(zarvik_domain_get()), nullptr);
                attached.Signal();
                release[i].WaitForSignal();
                DetachCurrentThreadFromScripting();
                attached.Signal();
            });
    }
    for (int i = 0; i < kMaxScriptingAttachedThreads; ++i)
        attached.WaitForSignal();

    bool refused_token = false, refused_scope_calls = true, refused_attached = true;
    std::thread(
        [&]
        {
            refused_token = AttachCurrentThreadToScripting(zarvik_domain_get()) == nullptr;
            ScriptingThreadScope scope(zarvik_domain_get());
            refused_scope_calls = scope.CanCall();
            refused_attached = CanCallManagedCode();
        })
        .join();
    EXPECT_TRUE(refused_token);
    EXPECT_FALSE(refused_scope_calls);
    EXPECT_FALSE(refused_attached);

    release[2].Signal();
    attached.WaitForSignal();
    bool later_calls = false;
    std::thread(
        [&]
        {
            ScriptingThreadScope scope(zarvik_domain_get());
            later_calls = scope.CanCall() && CanCallManagedCode();
        })
        .join();
    EXPECT_TRUE(later_calls);

    for (int i = 0; i < kMaxScriptingAttachedThreads; ++i)
        if (i != 2)
            release[i].Signal();
    for (auto& holder : holders)
        holder.join();
}

} // namespace
