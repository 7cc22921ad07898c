#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Startup/CallbackArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<int> g_Invoked;
template <int N>
void Callback() { g_Invoked.push_back(N); }

std::vector<std::pair<std::string, int>> g_Reports;
void RecordingHook(const char* message, std::string&, std::string&, int, std::string&, int&,
                   int mode, int)
{
    g_Reports.emplace_back(message, mode);
}

TEST(CallbackArray, SixtyFifthRegistrationIsRefusedWithTheMessage)
{
    CallbackArray array;
    for (int i = 0; i < kMaxCallback; ++i)
        ASSERT_TRUE(array.Register(&Callback<0>));
    EXPECT_EQ(array.count, 64u);

    g_Reports.clear();
    SetLogMessageHook(&RecordingHook);
    SetConsoleHook([](int, const char*, va_list) { return 0; });
    EXPECT_FALSE(array.Register(&Callback<1>));
    SetConsoleHook(nullptr);
    SetLogMessageHook(nullptr);

    EXPECT_EQ(array.count, 64u);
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
    array.Unregister(&Callback<9>);

    g_Invoked.clear();
    array.Invoke();
    EXPECT_EQ(g_Invoked, (std::vector<int>{1, 3}));
    EXPECT_EQ(array.count, 2u);
}

TEST(CallbackArray, PassesArgumentsToEveryCallback)
{
    CallbackArrayOf<void (*)(int&)> array;
    array.Register([](int& total) { total += 1; });
    array.Register([](int& total) { total += 10; });
    int total = 0;
    array.Invoke(total);
    EXPECT_EQ(total, 11);
}
}
