#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/SerializedObjectWriter.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/Runtime/Serialize/FileSystemFolderTest.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
const char* const kResourceError = "could not be loaded from the resource file!";

int CountResourceErrors(const LogCapture& log)
{
    int count = 0;
    for (const std::string& message : log.Messages())
        count += message.find(kResourceError) != std::string::npos ? 1 : 0;
    return count;
}

// A data folder whose built-in resource file holds a script as the
// developer console's, a mesh as the cube, and a mesh where the sprite
// material should be.
class BuiltinResourceFixture : public FileSystemFolderTest
{
protected:
    void SetUp() override
    {
        FileSystemFolderTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteEngineDataFolder(Data(""), EngineDataDescription(), error)) << error;
        SerializedFileWriter writer;
        for (auto [localID, classID] :
             {std::pair<int64_t, int>{11998, kClassMonoScript}, {10202, kClassMesh}, {10754, kClassMesh}})
        {
            Object* object = MakeObject<Object>(classID);
            ASSERT_TRUE(AddObjectToSerializedFile(writer, localID, *object));
            DestroySingleObject(object);
        }
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToBytes(bytes));
        WriteFile("Data/kovex default resources", ToVector(bytes));
        InitPersistentManager();
        GetPersistentManager().SetPathRemap("library/kovex default resources", Data("kovex default resources").c_str());
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        SetPersistentObjectProvider(&GetStoredObjects());
        FileSystemFolderTest::TearDown();
    }
    std::string Data(const char* name) const { return m_Folder + "/Data/" + name; }
};
}

TEST_F(BuiltinResourceFixture, ResourcesAreFoundByNameAndClassOnceTheTableIsFilled)
{
    BuiltinResourceManager resources;
    {
        // Before the table is filled only a few names are even looked up.
        LogCapture log;
        EXPECT_EQ(resources.GetResource(kClassMesh, "Cube.fbx"), nullptr);
        EXPECT_EQ(CountResourceErrors(log), 0);
        EXPECT_EQ(resources.GetResource(48, "Internal-Halo.shader"), nullptr);
        EXPECT_EQ(log.CountExactly("The resource Internal-Halo.shader could not be loaded from the resource file!"),
                  1u);
    }

    resources.InitializeResources();
    resources.InitializeResources(); // a second start-up does not double the table
    const dynamic_array<BuiltinResourceManager::Resource>& table = resources.GetResources();
    ASSERT_EQ(table.size(), 71u);
    for (size_t i = 1; i < table.size(); ++i)
    {
        const int byName = std::strcmp(table[i - 1].name, table[i].name);
        EXPECT_TRUE(byName < 0 || (byName == 0 && table[i - 1].classID < table[i].classID)) << table[i].name;
    }

    LogCapture log;
    Object* console = resources.GetResource(kClassMonoScript, "DeveloperConsole");
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetClassID(), kClassMonoScript);
    Object* cube = resources.GetResource(kClassMesh, "Cube.fbx");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(resources.GetResource(kClassMesh, "Cube.fbx"), cube);
    EXPECT_EQ(CountResourceErrors(log), 0);

    // Not in the file, of another class than asked, or not a built-in name.
    struct Missing
    {
        int classID;
        const char* name;
    };
    for (const Missing& missing :
         {Missing{128, "Arial.ttf"}, Missing{kClassMaterial, "Sprites-Default.mat"}, Missing{kClassMesh, "Teapot.fbx"}})
    {
        EXPECT_EQ(resources.GetResource(missing.classID, missing.name), nullptr) << missing.name;
        EXPECT_EQ(log.CountExactly(std::string("The resource ") + missing.name +
                                   " could not be loaded from the resource file!"),
                  1u)
            << missing.name;
    }

    const int32_t cubeID = cube->GetInstanceID();
    const int32_t consoleID = console->GetInstanceID();
    resources.DestroyAllResources();
    EXPECT_TRUE(resources.GetResources().empty());
    EXPECT_EQ(FindInstanceIDInMap(cubeID), nullptr);
    EXPECT_EQ(FindInstanceIDInMap(consoleID), nullptr);
}

// The default skin is a behaviour that binds to its script while it is
// read, when nothing else may be loaded: its built-in script is loaded
// before it, so it loads without a refused recursive load.
TEST_F(BuiltinResourceFixture, AScriptedResourceHasItsScriptLoadedFirst)
{
    MonoScript* script = MakeObject<MonoScript>(kClassMonoScript);
    ASSERT_NE(script, nullptr);
    script->SetName("GUISkin");
    MonoBehaviour* skin = MakeObject<MonoBehaviour>(kClassMonoBehaviour);
    ASSERT_NE(skin, nullptr);
    skin->SetScriptReference(script->GetInstanceID());
    SerializedFileWriter writer;
    const bool added = AddObjectsWithLocalReferences(writer, {{12001, script}, {11000, skin}});
    DestroySingleObject(skin);
    DestroySingleObject(script);
    ASSERT_TRUE(added);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    WriteFile("Data/kovex default resources", ToVector(bytes));

    BuiltinResourceManager resources;
    resources.InitializeResources();
    LogCapture log;
    Object* loaded = resources.GetResource(kClassMonoBehaviour, "GameSkin/GameSkin.guiskin");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(log.Count("Recursive Serialization"), 0u);
    EXPECT_EQ(CountResourceErrors(log), 0);
    Object* loadedScript = resources.GetResource(kClassMonoScript, "GUISkin");
    ASSERT_NE(loadedScript, nullptr);
    EXPECT_STREQ(loadedScript->GetName(), "GUISkin");
    resources.DestroyAllResources();
}

TEST(ResourceManager, PathsInAnyCaseFindTheirEntriesAndDependenciesAreSortedAfterReading)
{
    ResourceManager* written = MakeObject<ResourceManager>();
    auto reference = [](int32_t id)
    {
        PPtr<Object> pointer;
        pointer.SetInstanceID(id);
        return pointer;
    };
    written->m_Container.emplace("ui/hero", reference(10));
    written->m_Container.emplace("ui/hero", reference(11));
    written->m_Container.emplace("ui/heroes", reference(12));
    written->m_DependentAssets.push_back({reference(30), {reference(2), reference(3)}});
    written->m_DependentAssets.push_back({reference(20), {}});
    ResourceManager* read = MakeObject<ResourceManager>();
    ReadObject(*read, WriteObject(*written));

    std::vector<int32_t> found;
    for (auto range = read->GetPathRange("UI/Hero"); range.first != range.second; ++range.first)
        found.push_back(range.first->second.GetInstanceID());
    EXPECT_EQ(found, (std::vector<int32_t>{10, 11}));
    ASSERT_EQ(read->m_DependentAssets.size(), 2u);
    EXPECT_EQ(read->m_DependentAssets[0].m_Object.GetInstanceID(), 20);
    EXPECT_EQ(read->m_DependentAssets[1].m_Object.GetInstanceID(), 30);
    EXPECT_EQ(read->m_DependentAssets[1].m_Dependencies.size(), 2u);
    DestroySingleObject(written);
    DestroySingleObject(read);
}

TEST(ResourceManager, DependenciesLoadScriptsFirstAndACycleIsWalkedOncePerPass)
{
    // resource -> {texture, script}; texture -> {resource, script2}: a cycle.
    std::vector<std::string> loaded;
    auto store = [&](const char* name, int64_t localID, int classID)
    {
        return GetStoredObjects().AddStoredObject("resources.assets", localID, classID,
                                                  [&loaded, name](Object&) { loaded.push_back(name); });
    };
    const int32_t resource = store("resource", 1, kClassMesh);
    const int32_t texture = store("texture", 2, kClassMesh);
    const int32_t script = store("script", 3, kClassMonoScript);
    const int32_t script2 = store("Script2", 4, kClassMonoScript);
    auto reference = [](int32_t id)
    {
        PPtr<Object> pointer;
        pointer.SetInstanceID(id);
        return pointer;
    };
    ResourceManager* manager = MakeObject<ResourceManager>();
    manager->m_DependentAssets.push_back({reference(resource), {reference(texture), reference(script)}});
    manager->m_DependentAssets.push_back({reference(texture), {reference(resource), reference(script2)}});
    std::sort(manager->m_DependentAssets.begin(), manager->m_DependentAssets.end(),
              [](const auto& a, const auto& b) { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });

    manager->CollectDependencies(resource);
    // Scripts in walk order (through the texture, not loaded yet), then
    // the rest; nothing twice.
    EXPECT_EQ(loaded, (std::vector<std::string>{"Script2", "script", "texture", "resource"}));
    for (int32_t id : {resource, texture, script, script2})
        if (Object* object = FindInstanceIDInMap(id))
            DestroySingleObject(object);
    DestroySingleObject(manager);
}
