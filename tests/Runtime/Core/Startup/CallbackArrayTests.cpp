/*
 * Tests the fixed-size array of callbacks: its limit, its calling order, and changes made to it
 * while it is being invoked. Callbacks append a number to a shared list, so the order of calls can
 * be compared directly. The functions that change the array during a pass take no arguments and
 * reach it through a global.
 */
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Startup/CallbackArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<int> g_Invoked;
// Each N makes a separate function with its own address, which is what Unregister needs to tell
// callbacks apart.
template <int N>
void Callback()
{
    g_Invoked.push_back(N);
}

std::vector<std::pair<std::string, int>> g_Reports;
void RecordingHook(const char* message, std::string&, std::string&, int, std::string&, int&, int mode, int)
{
    g_Reports.emplace_back(message, mode);
}

TEST(CallbackArray, SixtyFifthRegistrationIsRefusedWithTheMessage)
{
    CallbackArray array;
    // The same function fills all the slots: duplicates are accepted, and each takes a slot of its
    // own.
    for (int i = 0; i < kMaxCallback; ++i)
        ASSERT_TRUE(array.Register(&Callback<0>));
    EXPECT_EQ(array.count, 64u);

    g_Reports.clear();
    SetLogMessageHook(&RecordingHook);
    SetConsoleHook([](int, const char*, va_list) { return 0; });
    EXPECT_FALSE(array.Register(&Callback<1>));
    // Both hooks are reset before the next ASSERT, which would leave the test early on failure and
    // keep them installed.
    SetConsoleHook(nullptr);
    SetLogMessageHook(nullptr);

    EXPECT_EQ(array.count, 64u);
    // The refused callback must not have overwritten a slot.
    for (auto callback : array.callbacks)
        EXPECT_EQ(callback, &Callback<0>);
    ASSERT_EQ(g_Reports.size(), 1u);
    EXPECT_EQ(g_Reports[0].first, "Callback registration failed. Increase kMaxCallback.");
    EXPECT_EQ(g_Reports[0].second, 0x11);
}

TEST(CallbackArray, InvokesInRegistrationOrderAndUnregisterKeepsTheRest)
{
    CallbackArray array;
    array.Register(&Callback<1>);
    array.Register(&Callback<2>);
    array.Register(&Callback<3>);
    array.Unregister(&Callback<2>);
    // This function was never registered, so removing it must change nothing.
    array.Unregister(&Callback<9>);

    g_Invoked.clear();
    array.Invoke();
    EXPECT_EQ(g_Invoked, (std::vector<int>{1, 3}));
    EXPECT_EQ(array.count, 2u);
}

TEST(CallbackArray, PassesArgumentsToEveryCallback)
{
    CallbackArrayOf<void (*)(int&)> array;
    // A lambda without captures converts to the function pointer type. Both work on the same total
    // through the reference: 0 + 1 + 10 = 11.
    array.Register([](int& total) { total += 1; });
    array.Register([](int& total) { total += 10; });
    int total = 0;
    array.Invoke(total);
    EXPECT_EQ(total, 11);
}

CallbackArray g_Running;
void RemovesItself()
{
    g_Invoked.push_back(10);
    g_Running.Unregister(&RemovesItself);
}
void RemovesFirst()
{
    g_Invoked.push_back(11);
    g_Running.Unregister(&Callback<1>);
}
void AddsLater()
{
    g_Invoked.push_back(12);
    g_Running.Register(&Callback<3>);
}
void RemovesLater()
{
    g_Invoked.push_back(13);
    g_Running.Unregister(&Callback<2>);
}

TEST(CallbackArray, ChangesDuringAnInvocationSkipNoRemainingCallback)
{
    struct Case
    {
        std::vector<void (*)()> registered;
        std::vector<int> invoked;
    };
    // A removal at or before the running callback must not make the pass skip the next one: in the
    // first row 10 removes itself, and 1 and 2 still run. A callback removed before its turn does
    // not run, so the third row has no 2. One added during the pass runs at its end, which gives
    // the 3 in the last row.
    const Case cases[] = {
        {{&RemovesItself, &Callback<1>, &Callback<2>}, {10, 1, 2}},
        {{&Callback<1>, &RemovesFirst, &Callback<2>}, {1, 11, 2}},
        {{&Callback<1>, &RemovesLater, &Callback<2>, &Callback<4>}, {1, 13, 4}},
        {{&AddsLater, &Callback<1>}, {12, 1, 3}},
    };
    for (const Case& c : cases)
    {
        // The callbacks change the array, so each case has to start from an empty one.
        g_Running.Clear();
        for (auto function : c.registered)
            g_Running.Register(function);
        g_Invoked.clear();
        g_Running.Invoke();
        EXPECT_EQ(g_Invoked, c.invoked);
    }
    g_Running.Clear();
}
}
