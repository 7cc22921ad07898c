#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Platform/iOS/PlayerPrefs.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/sandbox/TemporarySandbox.h"

namespace
{
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override { NSUserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { NSUserDefaults::resetStandardUserDefaults(); }
    TemporarySandbox sandbox;
};

EngineString S(const char* text)
{
    return EngineString(text);
}
} // namespace

TEST_F(PlayerPrefsTest, ValuesReadBackOnlyAsTheKindTheyWereStoredAs)
{
    EXPECT_TRUE(PlayerPrefs::SetInt(S("int"), 5));
    EXPECT_TRUE(PlayerPrefs::SetFloat(S("float"), 0.25f));
    EXPECT_TRUE(PlayerPrefs::SetString(S("text"), S("hello")));
    struct Case
    {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    const Case cases[] = {
        {"int", 5, 1.5f, "default"},
        {"float", 7, 0.25f, "default"},
        {"text", 7, 1.5f, "hello"},
        {"missing", 7, 1.5f, "default"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlayerPrefs::GetInt(S(c.key), 7), c.asInt) << c.key;
        EXPECT_EQ(PlayerPrefs::GetFloat(S(c.key), 1.5f), c.asFloat) << c.key;
        EXPECT_STREQ(PlayerPrefs::GetString(S(c.key), S("default")).c_str(), c.asString) << c.key;
    }
    // Wider integers are cut to 32 bits as the platform's intValue cut them.
    NSUserDefaults::standardUserDefaults()->setIntegerForKey(0x100000002L, "wide");
    EXPECT_EQ(PlayerPrefs::GetInt(S("wide"), 0), 2);
}

TEST_F(PlayerPrefsTest, KeysShareAnEntryWhereAtSignsStandForUnderscores)
{
    PlayerPrefs::SetString(S("user@stage@1"), S("ann"));
    EXPECT_TRUE(PlayerPrefs::HasKey(S("user_stage_1")));
    EXPECT_STREQ(PlayerPrefs::GetString(S("user_stage@1")).c_str(), "ann");
    PlayerPrefs::DeleteKey(S("user_stage_1"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("user@stage@1")));
    PlayerPrefs::DeleteKey(S("never there"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("never there")));
}

TEST_F(PlayerPrefsTest, BooleansAreYesAndNoExactly)
{
    PlayerPrefs::SetBool(S("StatsDone"), true);
    EXPECT_TRUE(PlayerPrefs::GetBool(S("StatsDone"), false));
    PlayerPrefs::SetBool(S("StatsDone"), false);
    EXPECT_FALSE(PlayerPrefs::GetBool(S("StatsDone"), true));
    PlayerPrefs::SetString(S("StatsDone"), S("Yes"));
    EXPECT_FALSE(PlayerPrefs::GetBool(S("StatsDone"), false));
    EXPECT_TRUE(PlayerPrefs::GetBool(S("StatsDone"), true));
}

TEST_F(PlayerPrefsTest, TextsThatAreNotUTF8AreRefusedAndNotStored)
{
    PlayerPrefs::SetString(S("name"), S("kept"));
    EXPECT_FALSE(PlayerPrefs::SetString(S("name"), EngineString("\xff\xfe", 2)));
    EXPECT_STREQ(PlayerPrefs::GetString(S("name")).c_str(), "kept");
}

TEST_F(PlayerPrefsTest, PreferencesSurviveReopeningAndACrashWhileWriting)
{
    PlayerPrefs::SetInt(S("KovexGraphicsQuality"), 3);
    PlayerPrefs::Sync();
    const std::string path = NSUserDefaults::standardUserDefaults()->path();
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs::GetInt(S("KovexGraphicsQuality"), 0), 3);
    NSUserDefaults::resetStandardUserDefaults();

    // A child writes large generations of the store without pause and is
    // killed after its first; every file left must be one whole generation.
    for (int round = 0; round < 3; ++round)
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(ready[0]);
            for (int generation = 1;; ++generation)
            {
                PlayerPrefs::SetString(S("blob"), EngineString(std::string(200000, char('a' + generation % 26))));
                PlayerPrefs::SetInt(S("generation"), generation);
                PlayerPrefs::Sync();
                if (generation == 1 && write(ready[1], "x", 1) != 1)
                    _exit(2);
            }
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        NSUserDefaults store(path);
        const long generation = store.integerForKey("generation");
        ASSERT_GE(generation, 1) << "round " << round;
        const std::string blob = store.stringForKey("blob");
        EXPECT_EQ(blob, std::string(200000, char('a' + generation % 26))) << "round " << round;
        EXPECT_EQ(store.integerForKey("KovexGraphicsQuality"), 3);
    }
}
