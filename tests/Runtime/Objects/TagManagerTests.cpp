/*
 * Checks the tables of tags, layers and sorting layers: their defaults after a reset, what reading
 * a file does to them, and how a sorting layer's index is counted. The fixture gives each test a
 * new manager that is already reset, so the built-in names are in place before a file is read over
 * them. FileWith builds that file byte by byte, in the order tags, layers, sorting layers.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/TagManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
struct TagFixture : ::testing::Test
{
    void SetUp() override
    {
        tags = MakeObject<TagManager>();
        tags->Reset();
    }
    void TearDown() override { DestroySingleObject(tags); }

    // A written TagManager whose "tags" and "layers" are the given lists.
    dynamic_array<uint8_t> FileWith(const std::vector<std::string>& tagNames, const std::vector<std::string>& layers,
                                    const std::vector<std::pair<std::string, uint32_t>>& sorting)
    {
        dynamic_array<uint8_t> bytes(MemLabel::TempLabels);
        // Writes the lowest byte first whatever the host's byte order: 9 becomes 09 00 00 00.
        auto put32 = [&](uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        };
        auto putString = [&](const std::string& text)
        {
            put32(static_cast<uint32_t>(text.size()));
            for (char c : text)
                bytes.push_back(static_cast<uint8_t>(c));
            // Pads with zeros to a multiple of 4, so "Fog" takes 4 + 3 + 1 = 8 bytes and an empty
            // string just its 4 length bytes. The whole buffer's size can be used because
            // everything before a string is already aligned.
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        };
        put32(static_cast<uint32_t>(tagNames.size()));
        for (const std::string& name : tagNames)
            putString(name);
        put32(static_cast<uint32_t>(layers.size()));
        for (const std::string& name : layers)
            putString(name);
        put32(static_cast<uint32_t>(sorting.size()));
        for (const auto& entry : sorting)
        {
            putString(entry.first);
            put32(entry.second);
        }
        return bytes;
    }

    // Made in SetUp and destroyed in TearDown, so a test must not destroy it.
    TagManager* tags = nullptr;
};

TEST_F(TagFixture, Defaults)
{
    struct Case
    {
        const char* name;
        int tag;
    };
    const Case cases[] = {{"Untagged", 0},   {"Respawn", 1}, {"Finish", 2},         {"EditorOnly", 3},
                          {"MainCamera", 5}, {"Player", 6},  {"GameController", 7}, {"Unknown", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(tags->StringToTag(c.name), c.tag) << c.name;
    // Number 4 is unused between EditorOnly at 3 and MainCamera at 5, and gives an empty name.
    EXPECT_EQ(tags->TagToString(4), "");
    EXPECT_EQ(tags->LayerToString(2), "Ignore Raycast");
    EXPECT_EQ(tags->LayerToString(3), "");
    EXPECT_EQ(tags->LayerToString(5), "UI");
    LogCapture capture;
    // Valid layers are 0 to 31. Layer 3 is merely unnamed, while 32 is past the end, which gives
    // an empty name and a log entry.
    EXPECT_EQ(tags->LayerToString(32), "");
    EXPECT_EQ(capture.CountExactly("Layer index out of bounds"), 1u);
    EXPECT_TRUE(tags->IsSortingLayerUniqueIDValid(0));
    EXPECT_FALSE(tags->IsSortingLayerUniqueIDValid(7));
}

TEST_F(TagFixture, ReadingNumbersUserTagsAndProtectsBuiltIns)
{
    // More names than the 32 layers: the entry at 35 has no slot and must not disturb the read.
    std::vector<std::string> layers(40);
    layers[4] = "Fog";
    layers[8] = "Enemies";
    layers[31] = "Last";
    layers[35] = "Beyond";
    const dynamic_array<uint8_t> bytes = FileWith({"", "A", "", "B", "Player"}, layers, {{"Back", 7}, {"Front", 9}});
    LogCapture capture;
    ReadObject(*tags, bytes);
    // Empty names use up no number, so the five entries give A 20000, B 20001 and Player 20002.
    EXPECT_EQ(tags->StringToTag("A"), 20000);
    EXPECT_EQ(tags->StringToTag("B"), 20001);
    // The built-in name keeps its number 6 when looked up by name, yet the file's entry still
    // holds 20002, which maps back to the same name.
    EXPECT_EQ(tags->StringToTag("Player"), 6);
    EXPECT_EQ(tags->TagToString(20002), "Player");
    EXPECT_EQ(capture.CountExactly("Default GameObject Tag: Player already registered"), 1u);
    // Layer 4 is built in, so "Fog" from the file does not replace it; 8 and 31 are open to the
    // user.
    EXPECT_EQ(tags->LayerToString(4), "Water");
    EXPECT_EQ(tags->LayerToString(8), "Enemies");
    EXPECT_EQ(tags->LayerToString(31), "Last");
    // No default sorting layer in the file: one is put in front.
    ASSERT_EQ(tags->GetSortingLayers().size(), 3u);
    EXPECT_EQ(tags->GetSortingLayers()[0].uniqueID, 0u);
    // With the default in front at 0, ID 7 has index 1 and ID 9 has index 2.
    EXPECT_EQ(tags->GetSortingLayerIndexFromUniqueID(9), 2);

    // Round trip through the writer, then the safe read.
    const dynamic_array<uint8_t> written = WriteObject(*tags);
    TagManager* copy = MakeObject<TagManager>();
    // The type tree describes the layout of the written bytes, which the safe read needs to find
    // the fields.
    TypeTree tree;
    GenerateObjectTypeTree(*tags, tree);
    SafeReadObject(*copy, tree, written);
    EXPECT_EQ(copy->StringToTag("B"), 20001);
    EXPECT_EQ(copy->LayerToString(8), "Enemies");
    // Still three: the written list already holds the default layer, so the second read adds none.
    EXPECT_EQ(copy->GetSortingLayers().size(), 3u);
    DestroySingleObject(copy);
}

TEST_F(TagFixture, SortingLayerIndexRelativeToDefault)
{
    tags->SetSortingLayersForTests(
        {SortingLayerEntry{EngineString("Back"), 3, false}, SortingLayerEntry{EngineString("Mid"), 4, false},
         SortingLayerEntry{EngineString("Default"), 0, false}, SortingLayerEntry{EngineString("Top"), 5, false}});
    // The index is the position minus that of the layer with ID 0, which is at 2 here: Back gives
    // 0 - 2 = -2 and Top 3 - 2 = 1. The unknown ID 42 gives 0, the same as the default.
    EXPECT_EQ(tags->GetSortingLayerIndexFromUniqueID(3), -2);
    EXPECT_EQ(tags->GetSortingLayerIndexFromUniqueID(5), 1);
    EXPECT_EQ(tags->GetSortingLayerIndexFromUniqueID(0), 0);
    EXPECT_EQ(tags->GetSortingLayerIndexFromUniqueID(42), 0);
}
}
