/*
 * Checks that lighting objects survive a trip through a whole serialized file and not just a bare
 * stream. Each test builds file bytes in memory, opens them, picks out the one object of a class
 * with FindStored, and reads it with SafeRead through the type tree stored beside it. One file
 * comes from the engine data builder, the other from a SerializedFileWriter filled by the test.
 */
#include <gtest/gtest.h>

#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Runtime/Lighting/LightingTestEnvironment.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
// The one object of the class in the opened file: its bytes and stored tree.
struct StoredObject
{
    dynamic_array<uint8_t> bytes;
    // Not owned: it points into the opened file's type table, so the OpenedSerializedFile must
    // outlive this struct.
    const TypeTree* tree = nullptr;
    int count = 0;
};

StoredObject FindStored(const OpenedSerializedFile& opened, int classID)
{
    StoredObject stored;
    for (const auto& [pathID, record] : opened.file->GetObjects())
    {
        if (record.classID != classID)
            continue;
        // With several matches the bytes and tree would be those of the last one, so callers
        // assert a count of 1 before using them.
        ++stored.count;
        // dataStart counts from the beginning of the file's bytes, and the range is copied out.
        stored.bytes.assign(opened.bytes->data() + record.dataStart,
                            opened.bytes->data() + record.dataStart + record.dataSize);
        stored.tree = opened.file->GetTypes().at(record.typeKey).tree.get();
    }
    return stored;
}

OpenedSerializedFile Open(const dynamic_array<uint8_t>& bytes)
{
    return OpenSerializedFileInMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

RenderSettings* MakeRenderSettings()
{
    RenderSettings* settings = dynamic_cast<RenderSettings*>(
        Object::Produce(kClassRenderSettings, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // Reset supplies the default settings that the tests compare against. The caller owns the
    // object and must destroy it.
    settings->Reset();
    return settings;
}
}

TEST(LightingFiles, TheFirstLevelHoldsDefaultRenderSettingsThatReadBack)
{
    EngineDataFiles files;
    std::string error;
    ASSERT_TRUE(BuildEngineDataFiles(EngineDataDescription(), files, error)) << error;
    // Checked first, because indexing a map with a missing key would insert an empty entry.
    ASSERT_EQ(files.count("level0"), 1u);
    const OpenedSerializedFile opened = Open(files["level0"]);
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    const StoredObject stored = FindStored(opened, kClassRenderSettings);
    ASSERT_EQ(stored.count, 1);
    ASSERT_NE(stored.tree, nullptr);
    EXPECT_EQ(stored.tree->Root().GetNode().version, 6);

    RenderSettings* fresh = MakeRenderSettings();
    RenderSettings* read = MakeRenderSettings();
    // Moved away from the defaults on purpose, so the equalities below can only come from the
    // values stored in the file.
    read->m_Fog = true;
    read->m_AmbientIntensity = 3;
    SafeRead(*read, *stored.tree, stored.bytes);
    EXPECT_FALSE(read->m_Fog);
    EXPECT_EQ(read->m_AmbientIntensity, fresh->m_AmbientIntensity);
    EXPECT_EQ(read->m_AmbientMode, fresh->m_AmbientMode);
    // Comparing the full streams covers the settings that are not checked one by one.
    EXPECT_EQ(ToVector(WriteStream(*read)), ToVector(WriteStream(*fresh)));
    DestroySingleObject(read);
    DestroySingleObject(fresh);
}

TEST(LightingFiles, ALightWrittenToAFileReadsBackThroughItsStoredTree)
{
    LightObject source(kLightSpot);
    source.light->SetColor(ColorRGBAf(0.5f, 0.25f, 1, 1));
    source.light->SetRange(30);
    source.light->SetSpotAngle(50);
    source.light->SetCullingMask(0x0000FF00u);
    source.light->SetRenderMode(kLightRenderModeNotImportant);
    SerializedFileWriter writer;
    // The game object and transform are written along with the light, so the file holds three
    // objects and FindStored has to select by class.
    ASSERT_TRUE(AddObjectsWithLocalReferences(writer, 1, {source.gameObject, source.transform, source.light}));
    dynamic_array<uint8_t> written;
    ASSERT_TRUE(writer.WriteToBytes(written));

    const OpenedSerializedFile opened = Open(written);
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    const StoredObject stored = FindStored(opened, kClassLight);
    ASSERT_EQ(stored.count, 1);
    ASSERT_NE(stored.tree, nullptr);
    EXPECT_STREQ(TypeTree::FindNodeByPath(stored.tree->Root(), "m_Flare").Type(), "PPtr<Flare>");

    LightObject copy;
    // The return value is the number of bytes consumed; matching the full size shows that the tree
    // describes the object to its last byte.
    EXPECT_EQ(SafeRead(*copy.light, *stored.tree, stored.bytes), stored.bytes.size());
    const Light& read = *copy.light;
    EXPECT_EQ(read.GetType(), kLightSpot);
    EXPECT_EQ(read.GetColor(), ColorRGBAf(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(read.GetRange(), 30.0f);
    EXPECT_EQ(read.GetSpotAngle(), 50.0f);
    EXPECT_EQ(read.GetCullingMask(), 0x0000FF00u);
    EXPECT_EQ(read.GetRenderMode(), kLightRenderModeNotImportant);
}
