#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Base/FastPropertyName.h"

namespace
{
int32_t ID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

struct NameCase
{
    const char* name;
    uint32_t id;
    const char* readsBack;
};

TEST(FastPropertyName, BuiltinNamesAndAliasesHaveFixedIdentifiers)
{
    const NameCase cases[] = {
        {"_Time", 0x40000046u, "_Time"},
        {"kovex_LightColor0", 0x40000000u, "kovex_LightColor0"},
        {"glstate_light2_position", 0x4000000Au, "kovex_LightPosition2"},
        {"glstate_light3_attenuation", 0x4000001Bu, "kovex_LightAtten3"},
        {"kovex_BillboardCameraParams", 0x40000075u, "kovex_BillboardCameraParams"},
        {"kovex_MatrixV", 0x80000000u, "kovex_MatrixV"},
        {"_World2Shadow", 0x80000005u, "_World2Shadow"},
        {"kovex_World2Shadow0", 0x80000005u, "_World2Shadow"},
        {"kovex_World2Shadow", 0x80000005u, "_World2Shadow"},
        {"kovex_World2Shadow3", 0x80000008u, "_World2Shadow3"},
        {"kovex_CameraInvProjection", 0x80000010u, "kovex_CameraInvProjection"},
        {"white", 0xC0000000u, "white"},
        {"bump", 0xC0000007u, "bump"},
        {"_PlanarReflectionTex2", 0xC0000017u, "_PlanarReflectionTex2"},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FastPropertyName property(ID(c.name));
        EXPECT_EQ(static_cast<uint32_t>(property.index), c.id);
        EXPECT_STREQ(property.GetName(), c.readsBack);
        EXPECT_TRUE(property.IsBuiltin());
        EXPECT_EQ(FastPropertyName::GetID(c.name), property.index);
    }
}

TEST(FastPropertyName, RegistryNamesAreDenseCaseSensitiveAndNeverBuiltin)
{
    const int32_t first = ID("_TestRegistryA");
    EXPECT_EQ(ID("_TestRegistryA"), first);
    const int32_t lower = ID("_time");
    EXPECT_NE(static_cast<uint32_t>(lower), 0x40000046u);
    EXPECT_EQ(static_cast<uint32_t>(lower) & 0xC0000000u, 0u);
    EXPECT_EQ(ID("_TestRegistryB"), lower + 1);
    EXPECT_FALSE(FastPropertyName(lower).IsBuiltin());
    EXPECT_STREQ(FastPropertyName(first).GetName(), "_TestRegistryA");
    const int32_t empty = ID("");
    EXPECT_GE(empty, 0);
    EXPECT_STREQ(FastPropertyName(empty).GetName(), "");
}

TEST(FastPropertyName, IdentifiersNamingNothingReadAsNonInit)
{
    EXPECT_STREQ(FastPropertyName().GetName(), "<noninit>");
    EXPECT_STREQ(FastPropertyName(0x3FFFFFFF).GetName(), "<noninit>");
    EXPECT_STREQ(FastPropertyName(static_cast<int32_t>(0x40000000u + 118)).GetName(), "<noninit>");
    EXPECT_FALSE(FastPropertyName().IsBuiltin());
}

struct HashCase
{
    const char* name;
    uint32_t hash;
};

TEST(FastPropertyName, NameHashIsCrc32MaskedTo28Bits)
{
    const HashCase cases[] = {
        {"", 0x00000000u},
        {"abc", 0x052441C2u},
        {"123456789", 0x0BF43926u},
    };
    for (const HashCase& c : cases)
        EXPECT_EQ(FastPropertyName::NameHash(c.name), c.hash) << c.name;
}

TEST(FastPropertyName, FindByHashFindsRegisteredNames)
{
    const int32_t id = ID("_TestHashed");
    EXPECT_EQ(FastPropertyName::FindByHash(FastPropertyName::NameHash("_TestHashed")), id);
    EXPECT_EQ(FastPropertyName::FindByHash(FastPropertyName::NameHash("_NeverRegisteredName")), -1);
    EXPECT_EQ(FastPropertyName::FindByHash(FastPropertyName::NameHash("_Time")), static_cast<int32_t>(0x40000046u));
}

// Two names with one 28-bit hash: the greater by text answers, whichever
// was registered first.
TEST(FastPropertyName, FindByHashAnswersTheGreaterOfNamesSharingAHash)
{
    const int32_t lesser = ID("_PxRUvks");
    const int32_t greater = ID("_TAyHOAHJn");
    ASSERT_EQ(FastPropertyName::NameHash("_PxRUvks"), FastPropertyName::NameHash("_TAyHOAHJn"));
    ASSERT_NE(lesser, greater);
    EXPECT_EQ(FastPropertyName::FindByHash(FastPropertyName::NameHash("_PxRUvks")), greater);
}

// Many registered names, each found again by its text (a copy, not the
// pointer it was registered with) with its own dense identifier.
TEST(FastPropertyName, EveryRegisteredNameIsFoundAgainByItsText)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(ID(("_Lookup" + std::to_string(i)).c_str()));
    for (int i = 0; i < 300; ++i)
    {
        const std::string text = "_Lookup" + std::to_string(i);
        EXPECT_EQ(FastPropertyName::GetID(text.c_str()), ids[size_t(i)]) << text;
    }
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size());
}

// Static storage, as the names queued before start-up are.
FastPropertyName g_QueuedName;
FastPropertyName g_QueuedBuiltin;

TEST(FastPropertyName, NamesInitialisedBeforeStartUpAreReplayedInOrder)
{
    FastPropertyName::CleanupRegistry();
    EXPECT_FALSE(FastPropertyName::RegistryExists());
    g_QueuedName.Init("_QueuedBeforeStartUp");
    g_QueuedBuiltin.Init("_LightColor0");
    EXPECT_EQ(g_QueuedName.index, -1);
    EXPECT_STREQ(g_QueuedName.GetName(), "<noninit>");
    EXPECT_EQ(FastPropertyName::FindByHash(0), -1);

    FastPropertyName::InitRegistry();
    EXPECT_EQ(g_QueuedName.index, 0);
    EXPECT_STREQ(g_QueuedName.GetName(), "_QueuedBeforeStartUp");
    EXPECT_EQ(static_cast<uint32_t>(g_QueuedBuiltin.index), 0x40000023u);
    EXPECT_EQ(ID("_FirstAfterStartUp"), 1);
}

// Asking for an identifier before start-up answers -1 and queues nothing:
// what it would queue is a temporary that is gone by the replay.
TEST(FastPropertyName, IdentifiersAskedBeforeStartUpAreNotQueued)
{
    FastPropertyName::CleanupRegistry();
    EXPECT_EQ(FastPropertyName::GetID("_AskedBeforeStartUp"), -1);
    FastPropertyName::InitRegistry();
    EXPECT_EQ(FastPropertyName::FindByHash(FastPropertyName::NameHash("_AskedBeforeStartUp")), -1);
    EXPECT_GE(FastPropertyName::GetID("_AskedBeforeStartUp"), 0);
}

// After the first start, a name held on the stack while the registry is
// down stays uninitialised and is not queued: a later start would write
// through it long after it is gone (a second boot in one process parses its
// shaders so). Static names are still queued and replayed.
TEST(FastPropertyName, NamesOutsideStaticStorageAreNotQueuedOnceStarted)
{
    FastPropertyName::InitRegistry();
    FastPropertyName::CleanupRegistry();
    {
        FastPropertyName onTheStack;
        onTheStack.Init("_OnTheStackWhileDown");
        EXPECT_EQ(onTheStack.index, -1);
    }
    g_QueuedName.Init("_StaticWhileDown");
    FastPropertyName::InitRegistry();
    EXPECT_EQ(FastPropertyName::FindByHash(FastPropertyName::NameHash("_OnTheStackWhileDown")), -1);
    EXPECT_STREQ(g_QueuedName.GetName(), "_StaticWhileDown");
}

// A name asked for before a restart of the registry is answered with its
// identifier of the new registry, which other names may have taken first.
TEST(FastPropertyName, IdentifiersAskedAgainAfterARestartAreTheNewOnes)
{
    FastPropertyName::CleanupRegistry();
    FastPropertyName::InitRegistry();
    const int32_t before = FastPropertyName::GetID("_AskedAcrossARestart");
    EXPECT_EQ(FastPropertyName::GetID("_AskedAcrossARestart"), before);
    FastPropertyName::CleanupRegistry();
    EXPECT_EQ(FastPropertyName::GetID("_AskedAcrossARestart"), -1);
    FastPropertyName::InitRegistry();
    const int32_t taken = ID("_TakesTheFirstIndex");
    const int32_t after = FastPropertyName::GetID("_AskedAcrossARestart");
    EXPECT_EQ(taken, before);
    EXPECT_NE(after, before);
    EXPECT_STREQ(FastPropertyName(after).GetName(), "_AskedAcrossARestart");
}
}
