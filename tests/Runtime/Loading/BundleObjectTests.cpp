/*
 * Checks that asset bundles and preload data survive being written and read back. The first three
 * tests work on objects in memory: one round trip through bytes and a type tree, one read of older
 * stored layouts, and one pass of reference remapping. They share the helpers at the top, which
 * build a bundle from bare instance IDs and flatten its fields into plain vectors that can be
 * compared. The last test writes a real serialized file beside an engine data folder and loads it
 * through the persistent manager, so its fixture has to create the folder before it starts the
 * manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/Runtime/Serialize/FileSystemFolderTest.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
// Builds a reference from a bare instance ID. Most tests only compare the ID again, so IDs such as
// 7 or 20 need no object behind them.
PPtr<Object> BundleReference(int32_t instanceID)
{
    PPtr<Object> pointer;
    pointer.SetInstanceID(instanceID);
    return pointer;
}

// The index and size name a run of the preload table: (1, 2) stands for its second and third
// references.
AssetInfo BundleEntry(int32_t index, int32_t size, int32_t asset)
{
    AssetInfo info;
    info.preloadIndex = index;
    info.preloadSize = size;
    info.asset = BundleReference(asset);
    return info;
}

// Flattens the container in its own iteration order, so a comparison also checks sorting by path
// and the order of entries that share a path. The preload ranges are dropped here and have to be
// compared separately.
std::vector<std::pair<std::string, int32_t>> ContainerOf(const AssetBundle& bundle)
{
    std::vector<std::pair<std::string, int32_t>> entries;
    for (const auto& [path, info] : bundle.m_Container)
        entries.emplace_back(path, info.asset.GetInstanceID());
    return entries;
}

std::vector<int32_t> InstanceIDsOf(const dynamic_array<PPtr<Object>>& references)
{
    std::vector<int32_t> ids;
    for (const PPtr<Object>& reference : references)
        ids.push_back(reference.GetInstanceID());
    return ids;
}

// Lists direct children only, in stored order. Nested fields, such as those inside a container
// entry, do not appear.
std::vector<std::string> ChildNames(const TypeTreeIterator& node)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}

// A bundle of the first layout: paths to bare references and a bare main
// asset, nothing else.
struct FirstLayoutBundle
{
    EngineString m_Name;
    // A vector of pairs keeps repeated paths and the order they were added in, so a test decides
    // exactly what order the stored entries have.
    std::vector<std::pair<EngineString, PPtr<Object>>> m_Container;
    PPtr<Object> m_MainAsset;

    // The type name has to be that of the real bundle, because the tree built from this struct is
    // used to read into an AssetBundle.
    static const char* GetTypeString() { return "AssetBundle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_Name);
        // The vector is recorded under the type name "map", so the stored tree describes it as the
        // container field of a bundle rather than as a vector.
        transfer.TransferWithTypeString(m_Container, "m_Container", "map");
        TRANSFER(m_MainAsset);
    }
};

// A bundle with a bit of everything: duplicate paths, names whose lengths
// are not multiples of 4, a preload table the entries point into.
AssetBundle* MakeFilledBundle()
{
    AssetBundle* bundle = MakeObject<AssetBundle>();
    bundle->m_PreloadTable.push_back(BundleReference(7));
    bundle->m_PreloadTable.push_back(BundleReference(8));
    bundle->m_PreloadTable.push_back(BundleReference(9));
    // The ranges overlap on purpose: the first entry covers references 7 and 8, "a" covers 9, and
    // the second entry under the same path covers 8 and 9. The main asset's range covers all
    // three.
    bundle->m_Container.emplace("textures/hero.png", BundleEntry(0, 2, 20));
    bundle->m_Container.emplace("a", BundleEntry(2, 1, 10));
    bundle->m_Container.emplace("textures/hero.png", BundleEntry(1, 2, 21));
    bundle->m_MainAsset = BundleEntry(0, 3, 10);
    // 5 differs both from the 1 of a fresh bundle and from the 0 that older layouts end up with,
    // so a value that was not read shows.
    bundle->m_RuntimeCompatibility = 5;
    bundle->m_AssetBundleName = "ui";
    bundle->m_Dependencies = {"x", "four", "fives"};
    bundle->m_IsStreamedSceneAssetBundle = true;
    return bundle;
}

// Compares field by field, taking the read bundle first. The object's own name is left out, so a
// test that depends on it checks it itself.
void ExpectSameBundle(const AssetBundle& read, const AssetBundle& written)
{
    EXPECT_EQ(InstanceIDsOf(read.m_PreloadTable), InstanceIDsOf(written.m_PreloadTable));
    EXPECT_EQ(ContainerOf(read), ContainerOf(written));
    // ContainerOf carries only paths and asset IDs, so the preload ranges are collected here. Both
    // loops follow container order, which lines up the two vectors entry by entry.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::vector<std::pair<int32_t, int32_t>> writtenRanges;
    for (const auto& entry : read.m_Container)
        ranges.emplace_back(entry.second.preloadIndex, entry.second.preloadSize);
    for (const auto& entry : written.m_Container)
        writtenRanges.emplace_back(entry.second.preloadIndex, entry.second.preloadSize);
    EXPECT_EQ(ranges, writtenRanges);
    EXPECT_EQ(read.m_MainAsset.preloadSize, written.m_MainAsset.preloadSize);
    EXPECT_EQ(read.m_MainAsset.asset.GetInstanceID(), written.m_MainAsset.asset.GetInstanceID());
    EXPECT_EQ(read.m_RuntimeCompatibility, written.m_RuntimeCompatibility);
    EXPECT_EQ(read.m_AssetBundleName, written.m_AssetBundleName);
    EXPECT_EQ(read.m_Dependencies, written.m_Dependencies);
    EXPECT_EQ(read.m_IsStreamedSceneAssetBundle, written.m_IsStreamedSceneAssetBundle);
}

// Logs the IDs it is asked about, in order, and answers with the ID plus 100. A slot that was
// written back is then easy to tell from an untouched one: 7 becomes 107.
class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        visited.push_back(instanceID);
        return instanceID + 100;
    }
    std::vector<int32_t> visited;
};
}

// Writes a filled bundle to bytes, checks the exact size, reads it into a bundle that already
// holds data, and then checks the type tree for its version and field order.
TEST(BundleObjects, StreamedBundlesKeepDuplicatePathsEmptyNamesAndPaddedStrings)
{
    AssetBundle* fresh = MakeObject<AssetBundle>();
    EXPECT_EQ(fresh->m_RuntimeCompatibility, 1u);
    EXPECT_EQ(fresh->GetHideFlags(), 61u);
    EXPECT_TRUE(fresh->IsExcludedFromDependencyTracking());

    AssetBundle* written = MakeFilledBundle();
    written->SetName("");
    const dynamic_array<uint8_t> bytes = WriteObject(*written);
    // name 4; table 4 + 3 x 12; container 4 + (4 + 20) + 20, (4 + 4) + 20,
    // (4 + 20) + 20; main asset 20; compatibility 4; "ui" 8; dependencies
    // 4 + 8 + 8 + 12; flag 4.
    EXPECT_EQ(bytes.size(), 4u + 40u + 4u + 44u + 28u + 44u + 20u + 4u + 8u + 32u + 4u);
    AssetBundle* read = MakeObject<AssetBundle>();
    // This entry must be gone after the read, which shows that reading replaces the container
    // instead of adding to it.
    read->m_Container.emplace("stale", BundleEntry(0, 0, 1));
    ReadObject(*read, bytes); // checks every byte is consumed
    ExpectSameBundle(*read, *written);
    // The entries went in as hero, "a", hero. They come back sorted by path, with 20 still ahead
    // of 21 under the shared path.
    EXPECT_EQ(ContainerOf(*read), (std::vector<std::pair<std::string, int32_t>>{
                                      {"a", 10}, {"textures/hero.png", 20}, {"textures/hero.png", 21}}));
    EXPECT_STREQ(read->GetName(), "");

    TypeTree tree;
    GenerateObjectTypeTree(*written, tree);
    EXPECT_EQ(tree.Root().GetNode().version, 3);
    EXPECT_EQ(
        ChildNames(tree.Root()),
        (std::vector<std::string>{"m_Name", "m_PreloadTable", "m_Container", "m_MainAsset", "m_RuntimeCompatibility",
                                  "m_AssetBundleName", "m_Dependencies", "m_IsStreamedSceneAssetBundle"}));
    for (AssetBundle* bundle : {fresh, written, read})
        DestroySingleObject(bundle);
}

// Reads bundles stored under root versions 1 and 2 next to the current one. A compatibility of 0
// afterwards, instead of the 1 a fresh bundle has, marks data from an older layout.
TEST(BundleObjects, OlderStoredLayoutsAreNotMarkedCompatible)
{
    // The first layout: both entries under one path kept, ranges {0, 0},
    // everything else left at its default.
    FirstLayoutBundle old;
    old.m_Name = "old";
    // Stored as b, a, b to show that the read sorts by path and keeps 30 ahead of 32 under "b".
    old.m_Container = {{"b", BundleReference(30)}, {"a", BundleReference(31)}, {"b", BundleReference(32)}};
    old.m_MainAsset = BundleReference(31);
    TypeTree oldTree;
    BuildTypeTree(old, oldTree);
    AssetBundle* first = MakeObject<AssetBundle>();
    // The stored tree drives this read, so fields are matched against what the old struct wrote
    // and not against the current layout.
    SafeReadObject(*first, oldTree, WriteStream(old));
    EXPECT_STREQ(first->GetName(), "old");
    EXPECT_EQ(ContainerOf(*first), (std::vector<std::pair<std::string, int32_t>>{{"a", 31}, {"b", 30}, {"b", 32}}));
    for (const auto& entry : first->m_Container)
        EXPECT_EQ(std::make_pair(entry.second.preloadIndex, entry.second.preloadSize), std::make_pair(0, 0));
    EXPECT_EQ(first->m_MainAsset.asset.GetInstanceID(), 31);
    EXPECT_EQ(first->m_RuntimeCompatibility, 0u);
    EXPECT_TRUE(first->m_PreloadTable.empty());
    EXPECT_TRUE(first->m_AssetBundleName.empty());

    // The second layout reads every field but the compatibility; the
    // current one reads it too.
    AssetBundle* written = MakeFilledBundle();
    const dynamic_array<uint8_t> bytes = WriteObject(*written);
    TypeTree tree;
    GenerateObjectTypeTree(*written, tree);
    AssetBundle* current = MakeObject<AssetBundle>();
    SafeReadObject(*current, tree, bytes);
    ExpectSameBundle(*current, *written);
    // Only the version in the root node changes; the tree and the bytes still hold the
    // compatibility field with its 5. The 0 below therefore comes from the version and not from a
    // missing field.
    tree.GetNodes()[0].version = 2;
    AssetBundle* second = MakeObject<AssetBundle>();
    SafeReadObject(*second, tree, bytes);
    EXPECT_EQ(second->m_RuntimeCompatibility, 0u);
    // The one field that is expected to differ is copied over, so the shared comparison can check
    // all the others.
    second->m_RuntimeCompatibility = written->m_RuntimeCompatibility;
    ExpectSameBundle(*second, *written);
    for (AssetBundle* bundle : {first, written, current, second})
        DestroySingleObject(bundle);
}

// Runs the remap once without and once with writing back, then does the same kind of pass over a
// preload data. The recorded IDs give both the set of references visited and their order.
TEST(BundleObjects, RemappingVisitsOnlyReferencesAndWritesThemBack)
{
    AssetBundle* empty = MakeObject<AssetBundle>();
    empty->m_PreloadTable.push_back(BundleReference(7));
    empty->m_MainAsset.asset = BundleReference(9);
    empty->m_Dependencies = {"never visited"};
    RecordingRemap remap;
    // With the last argument false the functor is still asked about each reference, but its
    // answers are dropped: the table below keeps 7 and does not become 107.
    PPtrRemapTransfer lookOnly(0, &remap, false);
    empty->VirtualRedirectTransfer(lookOnly);
    EXPECT_EQ(remap.visited, (std::vector<int32_t>{7, 9}));
    EXPECT_EQ(InstanceIDsOf(empty->m_PreloadTable), std::vector<int32_t>{7});

    AssetBundle* filled = MakeFilledBundle();
    RecordingRemap shift;
    PPtrRemapTransfer writeBack(0, &shift, true);
    filled->VirtualRedirectTransfer(writeBack);
    // The order follows the stored fields: the preload table, the container sorted by path, then
    // the main asset. 10 appears twice because a repeated ID is asked about again for each slot
    // that holds it.
    EXPECT_EQ(shift.visited, (std::vector<int32_t>{7, 8, 9, 10, 20, 21, 10}));
    EXPECT_EQ(InstanceIDsOf(filled->m_PreloadTable), (std::vector<int32_t>{107, 108, 109}));
    EXPECT_EQ(ContainerOf(*filled), (std::vector<std::pair<std::string, int32_t>>{
                                        {"a", 110}, {"textures/hero.png", 120}, {"textures/hero.png", 121}}));
    EXPECT_EQ(filled->m_MainAsset.asset.GetInstanceID(), 110);

    PreloadData* preload = MakeObject<PreloadData>();
    preload->m_Assets.push_back(BundleReference(3));
    preload->m_Assets.push_back(BundleReference(4));
    RecordingRemap assets;
    PPtrRemapTransfer preloadRemap(0, &assets, true);
    preload->VirtualRedirectTransfer(preloadRemap);
    EXPECT_EQ(assets.visited, (std::vector<int32_t>{3, 4}));
    dynamic_array<int32_t> ids;
    // The 99 is there to be lost: GetAssets replaces the array's content, so only 103 and 104
    // remain.
    ids.push_back(99);
    preload->GetAssets(ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{103, 104}));
    DestroySingleObject(empty);
    DestroySingleObject(filled);
    DestroySingleObject(preload);
}

namespace
{
// A written data folder with a bundle file beside it, read back through the
// persistent manager.
class BundleFileFixture : public FileSystemFolderTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the paths built by Data lie under m_Folder. The
        // engine data must be on disk before the manager starts.
        FileSystemFolderTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteEngineDataFolder(Data(""), EngineDataDescription(), error)) << error;
        InitPersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        // Lookups go back to the tests' own stored objects once the manager is gone, so tests that
        // run later do not depend on it.
        SetPersistentObjectProvider(&GetStoredObjects());
        FileSystemFolderTest::TearDown();
    }
    std::string Data(const char* name) const { return m_Folder + "/Data/" + name; }
    // Turns a path and a local ID into an instance ID and loads that object. Callers cast the
    // result, and a null after the cast means either a failed load or an object of another type.
    Object* Load(const std::string& path, int64_t localID)
    {
        return GetPersistentManager().LoadObject(
            GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), localID));
    }
};
}

TEST_F(BundleFileFixture, BundleAndPreloadDataComeBackFromTheirFiles)
{
    // Every scene's companion file and the managers' assets file carry a
    // preload data under local ID 1.
    for (const char* file : {"globalgamemanagers.assets", "sharedassets0.assets"})
    {
        PreloadData* preload = dynamic_cast<PreloadData*>(Load(Data(file), 1));
        ASSERT_NE(preload, nullptr) << file;
        EXPECT_TRUE(preload->m_Assets.empty());
        DestroySingleObject(preload);
    }

    // The bundle's references point at the preload data written beside it
    // (local ID 2) and at the bundle itself (local ID 1).
    AssetBundle* bundle = MakeFilledBundle();
    PreloadData* preload = MakeObject<PreloadData>();
    preload->SetName("companion");
    preload->m_Dependencies = {"ui", "textures"};
    preload->m_Assets.push_back(BundleReference(bundle->GetInstanceID()));
    // The table and container are emptied because the filled bundle's IDs 7 to 21 belong to no
    // object in this file. What replaces them refers to the two objects being written.
    bundle->m_PreloadTable.clear();
    bundle->m_PreloadTable.push_back(BundleReference(preload->GetInstanceID()));
    bundle->m_Container.clear();
    bundle->m_Container.emplace("main", BundleEntry(0, 1, bundle->GetInstanceID()));
    bundle->m_Container.emplace("main", BundleEntry(0, 0, preload->GetInstanceID()));
    bundle->m_MainAsset = BundleEntry(0, 1, preload->GetInstanceID());
    SerializedFileWriter writer;
    // Numbering starts at 1 and follows the list, so the bundle gets local ID 1 and the preload
    // data 2. The loads below rely on that order.
    ASSERT_TRUE(AddObjectsWithLocalReferences(writer, 1, {bundle, preload}));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    const std::string path = Data("bundle.assets");
    WriteFile("Data/bundle.assets", ToVector(bytes));

    AssetBundle* read = dynamic_cast<AssetBundle*>(Load(path, 1));
    ASSERT_NE(read, nullptr);
    PreloadData* readPreload = dynamic_cast<PreloadData*>(Load(path, 2));
    ASSERT_NE(readPreload, nullptr);
    // The written objects are still alive under their own IDs, so the expected references are
    // taken from the loaded pair and not from the originals.
    const int32_t bundleID = read->GetInstanceID();
    const int32_t preloadID = readPreload->GetInstanceID();
    EXPECT_EQ(read->m_RuntimeCompatibility, 5u);
    EXPECT_EQ(read->m_AssetBundleName, "ui");
    EXPECT_EQ(read->m_Dependencies, (std::vector<std::string>{"x", "four", "fives"}));
    EXPECT_TRUE(read->m_IsStreamedSceneAssetBundle);
    EXPECT_EQ(InstanceIDsOf(read->m_PreloadTable), std::vector<int32_t>{preloadID});
    EXPECT_EQ(ContainerOf(*read),
              (std::vector<std::pair<std::string, int32_t>>{{"main", bundleID}, {"main", preloadID}}));
    EXPECT_EQ(read->m_MainAsset.asset.GetInstanceID(), preloadID);
    EXPECT_STREQ(readPreload->GetName(), "companion");
    EXPECT_EQ(readPreload->m_Dependencies, (std::vector<std::string>{"ui", "textures"}));
    EXPECT_EQ(InstanceIDsOf(readPreload->m_Assets), std::vector<int32_t>{bundleID});
    // The element type is spelled out because the list mixes two pointer types, from which the
    // loop could not deduce one.
    for (Object* object : std::vector<Object*>{bundle, preload, read, readPreload})
        DestroySingleObject(object);
}
