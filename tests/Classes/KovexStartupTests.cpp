/*
 * Checks three start-up steps: turning a system version into flags, registering features, and
 * logging an uncaught exception before the earlier terminate handler runs. The first two leave
 * their results in globals that the checks read straight back. The last ends the process, so it
 * runs in a death test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "Classes/KovexStartup.h"

namespace
{
TEST(StartupVersionFlags, NumericComparisonOfTheSystemVersion)
{
    struct Case
    {
        const char* version;
        bool at70, at80, at81, at90;
    };
    const Case cases[] = {
        {"10.0", true, true, true, true}, {"9.3", true, true, true, true},      {"8.0.2", true, true, false, false},
        {"8.1", true, true, true, false}, {"7.1.2", true, false, false, false}, {"6.1", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        KovexSetVersionFlags(c.version);
        EXPECT_EQ(iosVersionAtLeast70, c.at70) << c.version;
        EXPECT_EQ(iosVersionAtLeast80, c.at80) << c.version;
        EXPECT_EQ(iosVersionAtLeast81, c.at81) << c.version;
        EXPECT_EQ(iosVersionAtLeast90, c.at90) << c.version;
    }
    // Parts compare as numbers and a missing part counts as 0. As text, "9.3" would sort after
    // "10.0" and "8.10" before "8.9".
    EXPECT_LT(KovexCompareVersions("9.3", "10.0"), 0);
    EXPECT_EQ(KovexCompareVersions("8.0", "8.0.0"), 0);
    EXPECT_GT(KovexCompareVersions("8.10", "8.9"), 0);
}

TEST(StartupFeatures, TheGyroscopeIsSwitchedOff)
{
    // Set first, so the false below must come from the registration.
    gyroscopeEnabled = true;
    KovexRegisterFeatures();
    EXPECT_FALSE(gyroscopeEnabled);
}

// An exception nobody catches is logged with the frames of its call stack,
// then the handler that was in place runs.
void PreviousTerminate()
{
    std::fputs("previous handler\n", stderr);
    // A terminate handler must not return. Exit code 3 tells this handler's exit from an abort.
    std::_Exit(3);
}

TEST(StartupExceptions, AnUncaughtExceptionIsLoggedThenHandedOn)
{
    EXPECT_EXIT(
        {
            std::set_terminate(&PreviousTerminate);
            InstallUncaughtExceptionHandler();
            try
            {
                throw std::runtime_error("no one caught this");
            }
            catch (...)
            {
                // Called inside the catch block, where the exception is still current and its type
                // and message can be read.
                std::terminate(); // what escaping the outermost frame does
            }
        },
        testing::ExitedWithCode(3),
        "Uncaught exception: .*runtime_error.*: no one caught this\n[^\n]*\\[0x[0-9a-f]+\\]\n(.|\n)*previous handler");
}
}
