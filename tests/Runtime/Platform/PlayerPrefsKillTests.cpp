// The player preferences killed while they write: a child writes and syncs
// generations of the store without pause and tells each synced one; it is
// killed at a random point, and the file must then hold a whole generation
// no older than the last one it told. Rounds and load come from the
// environment, so that the heavy run (200 rounds under 40 busy processes on
// two cores) is the same test as the default one.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Platform/iOS/PlayerPrefs.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/BusyLoad.h"
#include "tests/support/sandbox/TemporarySandbox.h"

namespace
{
constexpr size_t kBlobBytes = 20000;
constexpr int kReportBoundMs = 120000;

int FromEnvironment(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

std::string Blob(int32_t generation)
{
    return std::string(kBlobBytes, char('a' + generation % 26));
}

[[noreturn]] void WriteGenerations(int report)
{
    for (int32_t generation = 1;; ++generation)
    {
        PlayerPrefs::SetString(EngineString("blob"), EngineString(Blob(generation)));
        PlayerPrefs::SetInt(EngineString("generation"), generation);
        if (PlayerPrefs::Sync() && write(report, &generation, sizeof generation) != sizeof generation)
            _exit(2);
    }
}

// The next generation the child told, or 0 when it told none within the
// bound (or died).
int32_t NextReport(int report, int boundMs)
{
    pollfd ready{report, POLLIN, 0};
    int32_t generation = 0;
    if (poll(&ready, 1, boundMs) != 1 || read(report, &generation, sizeof generation) != sizeof generation)
        return 0;
    return generation;
}

class PlayerPrefsKillTest : public ::testing::Test
{
protected:
    void SetUp() override { NSUserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { NSUserDefaults::resetStandardUserDefaults(); }
    TemporarySandbox sandbox;
};
} // namespace

TEST_F(PlayerPrefsKillTest, ASyncedGenerationSurvivesAKillAtAnyPoint)
{
    const int rounds = FromEnvironment("VELORA_PREFS_KILL_ROUNDS", 20);
    const BusyLoad load(FromEnvironment("VELORA_PREFS_KILL_LOAD", 0), 2);
    PlayerPrefs::SetInt(EngineString("KovexGraphicsQuality"), 3);
    ASSERT_TRUE(PlayerPrefs::Sync());
    const std::string path = NSUserDefaults::standardUserDefaults()->path();
    NSUserDefaults::resetStandardUserDefaults();

    std::mt19937 random(20261230);
    int32_t lastStored = 0;
    for (int round = 0; round < rounds; ++round)
    {
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(reports[0]);
            WriteGenerations(reports[1]);
        }
        close(reports[1]);
        // Killed after a few synced generations, somewhere inside a later one.
        const int told = std::uniform_int_distribution<int>(1, 3)(random);
        int32_t synced = 0;
        for (int i = 0; i < told; ++i)
        {
            const int32_t next = NextReport(reports[0], kReportBoundMs);
            ASSERT_EQ(next, synced + 1) << "round " << round;
            synced = next;
        }
        for (int spin = std::uniform_int_distribution<int>(0, 2000000)(random); spin > 0; --spin)
            asm volatile(""); // a loop the compiler keeps
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        // What it told before it died is in the pipe still.
        for (int32_t next; (next = NextReport(reports[0], 0)) != 0;)
            synced = next;
        close(reports[0]);

        NSUserDefaults store(path);
        const long stored = store.integerForKey("generation");
        ASSERT_GE(stored, synced) << "round " << round << ": a synced generation was lost";
        ASSERT_LE(stored, synced + 1) << "round " << round;
        ASSERT_EQ(store.stringForKey("blob"), Blob(static_cast<int32_t>(stored))) << "round " << round;
        ASSERT_EQ(store.integerForKey("KovexGraphicsQuality"), 3) << "round " << round;
        lastStored = static_cast<int32_t>(stored);
    }
    EXPECT_GE(lastStored, 1);
}
