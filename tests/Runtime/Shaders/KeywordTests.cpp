/*
 * Tests the keyword map, which hands out small integer indices for names, the 128-bit sets made of
 * those indices, and a container keyed by such sets. ParseKeywordSet registers unknown names in
 * the map as it goes, so the map's limit and its messages show up there as well. The map and the
 * report-once set are shared by the whole process: the fixture rebuilds the map around each of its
 * tests, and tests that count messages clear the report-once set first.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Shaders/ShaderKeywordSetMap.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Each test starts from a fresh map holding the built-ins only.
class ShaderKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShaderKeywordMap::Cleanup();
        ShaderKeywordMap::Initialize();
    }
    // Rebuilding afterwards too keeps names created by one test from taking up indices in tests
    // outside this fixture.
    void TearDown() override { SetUp(); }
};

TEST_F(ShaderKeywordsTest, BuiltinsComeFirstAndNewNamesFollowInOrder)
{
    // The 31 built-ins occupy indices 0 to 30, so the first new name gets 31.
    EXPECT_EQ(ShaderKeywordMap::Count(), 31);
    EXPECT_EQ(ShaderKeywordMap::Create("SPOT"), 0);
    EXPECT_EQ(ShaderKeywordMap::Create("SHADOWS_SCREEN"), 7);
    EXPECT_EQ(ShaderKeywordMap::Create("FOG_LINEAR"), 20);
    EXPECT_EQ(ShaderKeywordMap::Create("LOD_FADE_CROSSFADE"), 30);
    // Names are case sensitive: this is a new keyword, not FOG_LINEAR at 20. Creating it a second
    // time below returns the same index.
    EXPECT_EQ(ShaderKeywordMap::Create("fog_linear"), 31);
    EXPECT_EQ(ShaderKeywordMap::Create("MY_KEYWORD"), 32);
    EXPECT_EQ(ShaderKeywordMap::Create("fog_linear"), 31);
    EXPECT_STREQ(ShaderKeywordMap::GetKeywordName(11), "SHADOWS_NATIVE");
    EXPECT_STREQ(ShaderKeywordMap::GetKeywordName(32), "MY_KEYWORD");
    // An index outside the used range, on either side, yields an empty string and not null.
    EXPECT_STREQ(ShaderKeywordMap::GetKeywordName(200), "");
    EXPECT_STREQ(ShaderKeywordMap::GetKeywordName(-1), "");
}

TEST_F(ShaderKeywordsTest, KeywordsBeyondTheLimitAreRefusedWithOneMessage)
{
    // Fills the free indices 31 to 127 with K1031 to K1127, so that the next new name is the first
    // one refused.
    for (int i = ShaderKeywordMap::Count(); i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(ShaderKeywordMap::Create(("K" + std::to_string(1000 + i)).c_str()), i);
    LogCapture log;
    // Without this, a message already reported earlier in the process could be suppressed and the
    // count below would be off.
    ClearReportOnceSet();
    EXPECT_EQ(ShaderKeywordMap::Create("ONE_TOO_MANY"), kInvalidShaderKeyword);
    EXPECT_EQ(ShaderKeywordMap::Create("ONE_TOO_MANY"), kInvalidShaderKeyword);
    EXPECT_EQ(ShaderKeywordMap::Count(), kMaxShaderKeywords);
    ASSERT_EQ(log.Size(), 1u);
    const std::string message = log.Messages()[0];
    // rfind with a start position of 0 can match at the beginning alone, so this checks a prefix;
    // the full list of keywords follows it.
    EXPECT_EQ(message.rfind("Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                            "You will have to delete some shaders or make them use less keywords.\n"
                            "Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE",
                            0),
              0u);
    // K1127 holds the last index, 127, so finding it shows that the list runs to the end.
    EXPECT_NE(message.find(" K1127"), std::string::npos);
    // A refused keyword sets no bit: the 128th keyword's variants stay apart.
    const ShaderKeywordSet set = ParseKeywordSet("ONE_TOO_MANY SPOT");
    EXPECT_EQ(set.Count(), 1);
    EXPECT_FALSE(set.IsEnabled(127));
}

// Each limit message lists every keyword and stays in the report-once set:
// a text of thousands of new names reports only the first few.
TEST_F(ShaderKeywordsTest, ThousandsOfNamesBeyondTheLimitReportOnlyTheFirstFew)
{
    for (int i = ShaderKeywordMap::Count(); i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(ShaderKeywordMap::Create(("K" + std::to_string(1000 + i)).c_str()), i);
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "EXTRA" + std::to_string(i) + " ";
    LogCapture log;
    ClearReportOnceSet();
    const ShaderKeywordSet set = ParseKeywordSet(text.c_str());
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(ShaderKeywordMap::Count(), kMaxShaderKeywords);
    // The cap is 16 messages, here for EXTRA0 to EXTRA15. The other 4984 names are dropped
    // silently.
    ASSERT_EQ(log.Size(), 16u);
    EXPECT_NE(log.Messages()[0].find("keyword EXTRA0 will be ignored"), std::string::npos);
    EXPECT_NE(log.Messages()[15].find("keyword EXTRA15 will be ignored"), std::string::npos);
    // A name already reported is still reported once, not again.
    ClearReportOnceSet();
    // EXTRA3 was among the sixteen names reported, so it logs again once the report-once set is
    // cleared. EXTRA4000 came after the cap and stays silent, which makes 16 + 1 = 17 messages.
    EXPECT_EQ(ShaderKeywordMap::Create("EXTRA3"), kInvalidShaderKeyword);
    EXPECT_EQ(ShaderKeywordMap::Create("EXTRA4000"), kInvalidShaderKeyword);
    EXPECT_EQ(log.Size(), 17u);
    EXPECT_NE(log.Messages()[16].find("keyword EXTRA3 will be ignored"), std::string::npos);
    ClearReportOnceSet();
}

TEST_F(ShaderKeywordsTest, TextFormsSplitOnSpacesAndSortTheNames)
{
    struct Case
    {
        const char* text;
        const char* canonical;
    };
    // Extra spaces vanish and the output is sorted by name, not by index: FOG_EXP (21) precedes
    // SPOT (0). A name sorts before longer names that start with it, and a tab does not separate
    // names but becomes part of one.
    const Case cases[] = {
        {"", ""},
        {"  FOG_EXP  SPOT ", "FOG_EXP SPOT"},
        {"SPOT FOG_EXP LIGHTMAP_ON", "FOG_EXP LIGHTMAP_ON SPOT"},
        {"B_KEY A_KEY A", "A A_KEY B_KEY"},
        {"TAB\tINSIDE", "TAB\tINSIDE"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(KeywordSetToString(ParseKeywordSet(c.text)).c_str()), c.canonical);
    }
    const ShaderKeywordSet set = ParseKeywordSet("  FOG_EXP  SPOT ");
    EXPECT_TRUE(set.IsEnabled(21));
    EXPECT_TRUE(set.IsEnabled(0));
    EXPECT_EQ(set.Count(), 2);
    EXPECT_TRUE(ParseKeywordSet("").IsEmpty());
}

TEST_F(ShaderKeywordsTest, SetsAreTwoWordsOfBits)
{
    ShaderKeywordSet set;
    set.Enable(0);
    set.Enable(64);
    set.Enable(127);
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(set.words[0], 1u);
    // Index i is bit i % 64 of word i / 64: 64 is the lowest bit of the second word and 127 its
    // highest.
    EXPECT_EQ(set.words[1], 0x8000000000000001ull);
    set.Disable(64);
    EXPECT_FALSE(set.IsEnabled(64));
    // Enabling the invalid index changes nothing, so the result of a refused Create can be passed
    // on without a check.
    set.Enable(kInvalidShaderKeyword);
    EXPECT_EQ(set.Count(), 2);
}

TEST(ShaderKeywordSetMap, TheTablesReservedKeyIsAnOrdinaryKey)
{
    ShaderKeywordSetMap<int> map;
    ShaderKeywordSet reserved;
    for (int i = 0; i < 64; ++i)
        reserved.Enable(i);
    // Guards the premise: bits 0 to 63 set and the upper word empty. If the table reserved another
    // key, the rest would pass without testing the special case.
    ASSERT_EQ(reserved, ShaderKeywordSetMap<int>::ReservedKey());
    ShaderKeywordSet other;
    other.Enable(3);
    EXPECT_EQ(map.Find(reserved), nullptr);
    map.Set(reserved, 7);
    map.Set(other, 9);
    // The empty set is a key in its own right and counts towards the size of 3.
    map.Set(ShaderKeywordSet(), 11);
    ASSERT_NE(map.Find(reserved), nullptr);
    EXPECT_EQ(*map.Find(reserved), 7);
    EXPECT_EQ(*map.Find(other), 9);
    EXPECT_EQ(*map.Find(ShaderKeywordSet()), 11);
    EXPECT_EQ(map.Size(), 3u);
    // Setting a present key replaces its value, for the reserved key too.
    map.Set(reserved, 8);
    EXPECT_EQ(*map.Find(reserved), 8);
    map.Clear();
    EXPECT_EQ(map.Find(reserved), nullptr);
    EXPECT_EQ(map.Size(), 0u);
}
}
