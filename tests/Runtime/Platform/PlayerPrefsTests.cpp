#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Platform/iOS/PlayerPrefs.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/Log/LogCapture.h"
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

TEST_F(PlayerPrefsTest, AStoreReadOverItsSizeDropsItsLargestValuesAndStaysWritable)
{
    // Files written by something else, of sizes no write here allows.
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, size_t>> texts; // key, bytes
        std::vector<std::string> dropped;
    };
    const size_t limit = PlayerPrefs::kMaxStoreBytes;
    const Case cases[] = {
        {"one value over the limit", {{"huge", 2 * limit}, {"name", 10}}, {"huge"}},
        {"two values over it together", {{"big", limit / 2}, {"bigger", limit / 2 + 1000}, {"name", 10}}, {"bigger"}},
    };
    for (const Case& c : cases)
    {
        NSUserDefaults::resetStandardUserDefaults();
        const std::string path = NSUserDefaults::standardUserDefaults()->path();
        NSUserDefaults::resetStandardUserDefaults();
        std::remove(path.c_str());
        {
            NSUserDefaults file(path);
            for (const auto& [key, bytes] : c.texts)
                file.setObjectForKey(Value(std::string(bytes, 'x')), key);
            ASSERT_TRUE(file.synchronize()) << c.name;
        }

        LogCapture log;
        EXPECT_TRUE(PlayerPrefs::SetInt(S("KovexGraphicsQuality"), 2)) << c.name;
        PlayerPrefs::Sync();
        EXPECT_EQ(log.Count("PlayerPrefs: the stored value of "), c.dropped.size()) << c.name;
        NSUserDefaults::resetStandardUserDefaults();

        NSUserDefaults reread(path);
        EXPECT_EQ(reread.integerForKey("KovexGraphicsQuality"), 2) << c.name;
        for (const auto& [key, bytes] : c.texts)
        {
            const bool dropped = std::find(c.dropped.begin(), c.dropped.end(), key) != c.dropped.end();
            EXPECT_EQ(reread.stringForKey(key), dropped ? std::string() : std::string(bytes, 'x')) << c.name << key;
            if (dropped)
            {
                EXPECT_TRUE(log.Contains("'" + key + "'")) << c.name << key;
            }
        }
    }
}

// A crash while writing: PlayerPrefsKillTests.cpp.
TEST_F(PlayerPrefsTest, PreferencesSurviveReopening)
{
    PlayerPrefs::SetInt(S("KovexGraphicsQuality"), 3);
    EXPECT_TRUE(PlayerPrefs::Sync());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs::GetInt(S("KovexGraphicsQuality"), 0), 3);
}
