/*
 * Checks that build settings keep their values through a binary round trip and that lookups on
 * them (level names, scene index, hashes, version number) answer correctly, also for keys that do
 * not exist. The tests fill an object through its public fields. Where loaded data matters they
 * call AwakeAfterLoad before reading, while the scene index is read straight from the scenes list.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Text/VersionNumber.h"
#include "Runtime/Player/BuildSettings.h"
#include "tests/Runtime/Player/PlayerTestSupport.h"

namespace
{
TEST(BuildSettings, RoundTripRebuildsLevelsAndSortsHashes)
{
    ObjectHandle<BuildSettings> settings = Make<BuildSettings>();
    settings->scenes = {EngineString("Assets/Scenes/Main.scene"), EngineString("Assets/Other/Main.scene"),
                        EngineString("Assets/Lobby.scene")};
    settings->preloadedPlugins = {EngineString("libfoo")};
    settings->hasShadows = false;
    settings->usesOnMouseEvents = false;
    settings->hasClusterRendering = true;
    settings->m_Version = EngineString("3.0.0");
    // Descending, and expected back in this same order: the list is compared as written, unlike
    // the hash tables, which are only read by key.
    settings->m_GraphicsAPIs = {16, 11};
    // Stored out of order: the lookups still find them once loaded.
    settings->runtimeClassHashes = {{47, Hash128(9, 9)}, {5, Hash128(1, 2)}};
    settings->scriptHashes = {{Hash128(7, 1), Hash128(3, 3)}, {Hash128(2, 8), Hash128(4, 4)}};

    ForEachBinaryRoundTrip<BuildSettings>(*settings,
                                          [&](BuildSettings& copy, const char* kind)
                                          {
                                              // Only scenes was filled above, so the three levels
                                              // and the hash lookups are checked after this call,
                                              // as a loaded object would be used.
                                              copy.AwakeAfterLoad(0);
                                              ASSERT_EQ(copy.levels.size(), 3u) << kind;
                                              // A level's name comes from its index, not its scene
                                              // path: index 2 gives "level2". One past the end (3)
                                              // and -1 both give an empty name.
                                              EXPECT_EQ(copy.GetLevelPathName(2), "level2") << kind;
                                              EXPECT_EQ(copy.GetLevelPathName(3), "") << kind;
                                              EXPECT_EQ(copy.GetLevelPathName(-1), "") << kind;
                                              EXPECT_FALSE(copy.hasShadows) << kind;
                                              // Never set by this test, so it covers a flag left
                                              // at its initial value beside ones that were
                                              // changed.
                                              EXPECT_TRUE(copy.hasSoftShadows) << kind;
                                              EXPECT_FALSE(copy.usesOnMouseEvents) << kind;
                                              EXPECT_TRUE(copy.hasClusterRendering) << kind;
                                              EXPECT_EQ(copy.m_GraphicsAPIs, (std::vector<int32_t>{16, 11})) << kind;
                                              EXPECT_EQ(copy.GetRuntimeClassHash(5), Hash128(1, 2)) << kind;
                                              EXPECT_EQ(copy.GetRuntimeClassHash(47), Hash128(9, 9)) << kind;
                                              // 6 lies between the stored keys 5 and 47, so a
                                              // search that returned the nearest entry would fail
                                              // here; an absent key gives the default hash.
                                              EXPECT_EQ(copy.GetRuntimeClassHash(6), Hash128()) << kind;
                                              EXPECT_EQ(copy.GetScriptHash(Hash128(2, 8)), Hash128(4, 4)) << kind;
                                              EXPECT_EQ(copy.GetScriptHash(Hash128(7, 1)), Hash128(3, 3)) << kind;
                                              // Shares its first half with the stored key (7, 1),
                                              // so both halves have to match.
                                              EXPECT_EQ(copy.GetScriptHash(Hash128(7, 2)), Hash128()) << kind;
                                              EXPECT_GT(copy.GetVersionNumber(), VersionStringToNumber("2.6.1f3"))
                                                  << kind;
                                          });
}

TEST(BuildSettings, SceneIndexByNameOrPathBelowTheFirstFolder)
{
    ObjectHandle<BuildSettings> settings = Make<BuildSettings>();
    settings->scenes = {EngineString("Assets/Scenes/Main.scene"), EngineString("Assets/Other/Main.scene"),
                        EngineString("Lobby")};
    struct Case
    {
        const char* name;
        int index;
    };
    // "Main" fits scenes 0 and 1 and the first wins; "Other/Main" picks 1. Case is ignored, but a
    // name that keeps the "Assets" folder or the extension finds nothing.
    const Case cases[] = {
        {"Main", 0},        {"MAIN", 0},  {"scenes/main", 0}, {"Other/Main", 1}, {"Assets/Scenes/Main", -1},
        {"Main.scene", -1}, {"Lobby", 2}, {"Missing", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(settings->GetSceneIndex(c.name), c.index) << c.name;
}

TEST(BuildSettings, VersionNumberOrdersContentVersions)
{
    ObjectHandle<BuildSettings> settings = Make<BuildSettings>();
    // A new object with no version set, and not yet awoken, already reports the number of 1.6.0.
    EXPECT_EQ(settings->GetVersionNumber(), VersionStringToNumber("1.6.0"));
    const int gate = VersionStringToNumber("2.6.1f3");
    // The comparison is strict, so 2.6.1f3 itself does not pass its own gate. One object is reused
    // for all three versions, so the number has to be worked out again on each AwakeAfterLoad.
    for (const char* version : {"2.6.1f3", "2.6.0", "3.0.0"})
    {
        settings->m_Version = EngineString(version);
        settings->AwakeAfterLoad(0);
        EXPECT_EQ(settings->GetVersionNumber() > gate, std::string(version) == "3.0.0") << version;
    }
}
}
