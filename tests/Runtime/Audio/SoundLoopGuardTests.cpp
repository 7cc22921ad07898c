// The sound manager's loops that can wait on the kit give up after 15
// seconds on the engine's clock: they print and log where they were stuck
// and end the process with status 1. Each case runs in a child process;
// the engine's clock there reads a source that jumps 1000 s at every
// reading, so a guarded loop is past its limit at its first check.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/system/MonotonicClock.h"
#include "tests/Runtime/Audio/AudioTestSupport.h"
#include "tests/support/audio/TestSounds.h"

namespace
{
std::atomic<uint64_t> s_SteppedTicks{0};
uint64_t ThousandSecondsAReading()
{
    return s_SteppedTicks += 1000000000000ull;
}

// Console lines with their level: 5 printed plainly, 0 logged as an error.
int EchoConsoleLine(int level, const char* format, va_list args)
{
    std::fprintf(stderr, "<%d:", level);
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, ">");
    return 0;
}

std::string s_ChildFolder;
void RemoveChildFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_ChildFolder, ignored);
}

// In the child: the console goes to stderr, where the parent looks, and
// the child's own test folder goes when it exits.
void WatchTheChild(const std::string& folder)
{
    s_ChildFolder = folder;
    std::atexit(&RemoveChildFolder);
    SetConsoleHook(&EchoConsoleLine);
}

void MakeTheEnginesClockRun()
{
    s_SteppedTicks = GetAbsoluteTimeTicks();
    SetAbsoluteTimeSource(&ThousandSecondsAReading);
}

// The report of a loop stuck in the file: printed, then logged as an error.
std::string StuckIn(const char* file)
{
    const std::string where = std::string("Stuck in loop at [^>]*") + file + " line [0-9]+\n";
    return "<5:" + where + ">(.|\n)*<0:" + where;
}

class SoundLoopGuardDeathTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        // The kit runs threads: the child starts afresh.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        AudioManagerTest::SetUp();
        Start();
        ASSERT_NE(Manager().GetSoundManager(), nullptr);
        m_Resource.m_Source = WriteSound("ramp.wav", testsounds::Ramp(1, 4800), 48000, 1);
    }

    SoundManager& Sounds() { return *Manager().GetSoundManager(); }

    SoundResource m_Resource;
};

TEST(AudioLoopGuardDeathTest, FifteenSecondsAreAllowedAndAnyMoreEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetConsoleHook(&EchoConsoleLine);
            VirtualClock clock;
            clock.advance(1.0);
            AudioLoopGuard guard("Here.cpp", 7);
            clock.advance(14.999);
            guard.Check();
            std::fprintf(stderr, "still looping after 14.999 s\n");
            clock.advance(0.002);
            guard.Check();
            std::fprintf(stderr, "still looping after 15.001 s\n");
        },
        testing::ExitedWithCode(1), "still looping after 14.999 s\n<5:Stuck in loop at Here.cpp line 7\n>");
}

// A loaded sound that plays another kit sound is looked at before the kit
// sound is adopted.
TEST_F(SoundLoopGuardDeathTest, LookingForTheSoundThatPlaysAKitSound)
{
    SoundHandle loaded = Sounds().GetHandle(m_Resource, -1, FMOD_LOOP_OFF | FMOD_2D, 0, nullptr, false);
    ASSERT_EQ(Sounds().m_Loaded.size(), 1u);
    SoundHandle::Instance* made = nullptr;
    ASSERT_EQ(
        CreateFMODSoundInstance(&made, m_Resource.m_Source.c_str(), FMOD_LOOP_NORMAL | FMOD_2D, nullptr, 0, 0, nullptr),
        FMOD_OK);
    EXPECT_EXIT(
        {
            WatchTheChild(m_Temporary.path());
            MakeTheEnginesClockRun();
            Sounds().GetHandleFromFMODSound(made, 0, nullptr);
        },
        testing::ExitedWithCode(1), StuckIn("SoundManager\\.cpp"));
    // On the real clock the lookup finds nothing and adopts the kit sound.
    SoundHandle adopted = Sounds().GetHandleFromFMODSound(made, 0, nullptr);
    EXPECT_EQ(adopted.GetInstance(), made);
}

// A destroyed sound stops its voices one by one.
TEST_F(SoundLoopGuardDeathTest, StoppingTheVoicesOfADestroyedSound)
{
    SoundHandle handle = Sounds().GetHandle(m_Resource, -1, FMOD_LOOP_OFF | FMOD_2D, 0, nullptr, false);
    SoundChannel voice = handle.CreateChannel(false);
    ASSERT_FALSE(voice.IsNull());
    ASSERT_NE(voice->GetFMODChannel(), nullptr);
    SoundHandle::Instance* instance = handle.GetInstance();
    EXPECT_EXIT(
        {
            WatchTheChild(m_Temporary.path());
            Sounds().DisposeSound(*instance);
            MakeTheEnginesClockRun();
            Sounds().Update();
        },
        testing::ExitedWithCode(1), StuckIn("SoundHandle\\.cpp"));
}
}
