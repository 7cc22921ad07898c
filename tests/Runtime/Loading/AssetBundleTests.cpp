/*
 * Checks how asset bundles are looked up, registered, preloaded, unloaded and loaded. The helpers
 * build bundles in memory: each container entry names an asset and a range of the bundle's preload
 * table, and CollectPreloadData follows those ranges through the dependencies registered with an
 * AssetBundleManager. Several tests use tens of thousands of entries so that repeated walks over
 * the same data show up as run time. The manager refers to bundles it does not own, so tests take
 * them out before they are destroyed where the manager would outlive them. The load tests drive an
 * operation's result handling without opening a file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Loading/AssetBundleManager.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadAsset.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"

namespace
{
// Builds a pointer from an instance ID alone. The lookup tests compare IDs only, so they can use
// numbers such as 10 with no object behind them.
PPtr<Object> Reference(int32_t instanceID)
{
    PPtr<Object> pointer;
    pointer.SetInstanceID(instanceID);
    return pointer;
}

// The bundle is constructed directly and owned by the returned pointer. A test that registers it
// with a manager has to keep that pointer alive for as long as the manager may hand the bundle
// out.
std::unique_ptr<AssetBundle> MakeBundle(const std::string& name, bool scenes = false)
{
    auto bundle = std::make_unique<AssetBundle>(MemLabel::BaseObject);
    bundle->m_AssetBundleName = name;
    bundle->m_IsStreamedSceneAssetBundle = scenes;
    return bundle;
}

// An entry whose preload range is the given instance IDs, appended to the
// table.
void AddEntry(AssetBundle& bundle, const std::string& path, int32_t asset, std::vector<int32_t> preload = {})
{
    AssetInfo info;
    // The index is taken before the new slots are pushed. With three slots already in the table
    // and two IDs to add, the entry gets index 3 and size 2. An empty list gives a range of size
    // 0.
    info.preloadIndex = static_cast<int32_t>(bundle.m_PreloadTable.size());
    info.preloadSize = static_cast<int32_t>(preload.size());
    info.asset = Reference(asset);
    for (int32_t id : preload)
        bundle.m_PreloadTable.push_back(Reference(id));
    // The container keeps entries with equal keys side by side, so adding a path twice gives two
    // assets and replaces nothing.
    bundle.m_Container.emplace(path, info);
}

// One entry for each slot of the preload table, its asset the slot's and
// its range from that slot to the table's end: the ranges add up to the
// square of the entries.
void AddEntriesToTheTablesEnd(AssetBundle& bundle)
{
    // The table must be filled before this is called, because its size decides both the number of
    // entries and where the ranges end. Three slots give the ranges (0, 3), (1, 2) and (2, 1).
    const int32_t count = static_cast<int32_t>(bundle.m_PreloadTable.size());
    char path[16];
    for (int32_t i = 0; i < count; ++i)
    {
        AssetInfo info;
        info.preloadIndex = i;
        info.preloadSize = count - i;
        info.asset = bundle.m_PreloadTable[size_t(i)];
        // The zero padding makes the order of the keys match the order of the slots: unpadded,
        // "a10" would sort before "a2". Five digits cover the 20000 entries used here.
        std::snprintf(path, sizeof(path), "a%05d", i);
        bundle.m_Container.emplace(path, info);
    }
}

// Collects the asset IDs in container order. An empty result means that the lookup found nothing.
std::vector<int32_t> AssetsOf(const AssetBundle::Range& range)
{
    std::vector<int32_t> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.asset.GetInstanceID());
    return ids;
}
}

TEST(AssetBundleLookup, PathsAreNormalisedAndBareNamesCompletedFromTheFirstMatchingKey)
{
    std::unique_ptr<AssetBundle> bundle = MakeBundle("ui");
    AddEntry(*bundle, "assets/ui/hero.png", 10);
    AddEntry(*bundle, "textures/hero.png", 20);
    AddEntry(*bundle, "textures/hero.png", 21);
    AddEntry(*bundle, "z/hero.txt", 30);
    EXPECT_EQ(bundle->GetHideFlags(), 61u);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    const struct
    {
        const char* query;
        std::vector<int32_t> assets;
    } cases[] = {
        {"Textures\\Hero.PNG", {20, 21}}, // lower-cased, '\' made '/', duplicates kept in order
        {"hero", {10}},                   // first key in order whose name without extension matches
        {"hero.txt", {30}},               // with an extension the whole last component is compared
        {"HERO.PNG", {10}},
        {"a/hero", {}}, // a path is never completed
        {"unknown", {}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(AssetsOf(bundle->GetPathRange(entry.query)), entry.assets) << entry.query;
}

TEST(AssetBundleLookup, EveryAssetOfALargeBundleIsFoundByItsBareName)
{
    // Completing a bare name walked the whole container on every lookup:
    // at this size those walks take far longer than the test may run.
    constexpr int kAssets = 100000;
    std::unique_ptr<AssetBundle> bundle = MakeBundle("many");
    for (int i = 0; i < kAssets; ++i)
        AddEntry(*bundle, "assets/a" + std::to_string(i) + ".png", i + 1);
    int found = 0;
    // Each comparison adds 0 or 1, so many wrong lookups show up as one failed count and not as
    // thousands of messages.
    for (int i = 0; i < kAssets; ++i)
        found += AssetsOf(bundle->GetPathRange("a" + std::to_string(i))) == std::vector<int32_t>{i + 1};
    EXPECT_EQ(found, kAssets);
    // Asset a7 was stored with the ID 7 + 1 = 8. The query also has to be lower-cased and matched
    // with its extension.
    EXPECT_EQ(AssetsOf(bundle->GetPathRange("A7.PNG")), std::vector<int32_t>{8});

    // A key added in front of a name's first one takes the name over.
    AddEntry(*bundle, "aaa/a5.png", -5);
    // "aaa/a5.png" sorts before "assets/a5.png". The container grows here after lookups have
    // already been answered, so nothing remembered from those lookups may hide the new key.
    EXPECT_EQ(AssetsOf(bundle->GetPathRange("a5")), std::vector<int32_t>{-5});
}

TEST(AssetBundleLookup, PreloadSetsFollowDependenciesAndAreOrderedByFileAndIdentifier)
{
    InitPersistentManager();
    PersistentManager& manager = GetPersistentManager();
    // File indices in the order the paths are first met.
    const int32_t a5 = manager.GetInstanceIDFromPathAndLocalID("a.assets", 5);
    const int32_t b2 = manager.GetInstanceIDFromPathAndLocalID("b.assets", 2);
    const int32_t a9 = manager.GetInstanceIDFromPathAndLocalID("a.assets", 9);
    const int32_t a1 = manager.GetInstanceIDFromPathAndLocalID("a.assets", 1);
    // The identifiers are requested out of order, so the sorted results expected below differ from
    // the order of these calls.
    const int32_t b1 = manager.GetInstanceIDFromPathAndLocalID("b.assets", 1);
    {
        // The inner scope ends the manager and the bundles before the persistent manager is
        // cleaned up.
        AssetBundleManager bundles;
        std::unique_ptr<AssetBundle> textures = MakeBundle("textures");
        std::unique_ptr<AssetBundle> shaders = MakeBundle("shaders");
        AddEntry(*textures, "hero.png", b2, {a9, b1});
        textures->m_Dependencies = {"shaders"};
        AddEntry(*shaders, "hero.shader", b1, {a1});
        bundles.RegisterAssetBundle(*textures);
        bundles.RegisterAssetBundle(*shaders);

        dynamic_array<int32_t> ids(MemLabel::TempAlloc);
        ids.push_back(b2);
        ids.push_back(a5);
        // The unknown name is skipped. In "textures", b2 is the asset of hero.png, whose range
        // adds a9 and b1. That bundle depends on "shaders", where b1 is the asset of hero.shader
        // and adds a1. No entry has a5 as its asset, so it stays in the list and brings nothing
        // with it.
        bundles.CollectPreloadData({"not loaded", "textures"}, ids, false);
        EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{a1, a5, a9, b1, b2}));

        // Without dependencies the list itself is ordered.
        ids.clear();
        for (int32_t id : {b1, a9, a1})
            ids.push_back(id);
        bundles.CollectPreloadData({}, ids, false);
        EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{a1, a9, b1}));
        // None of them is a script.
        bundles.CollectPreloadData({}, ids, true);
        // The call works on the sorted list left by the previous one. With the last argument true
        // only scripts are kept, which leaves nothing.
        EXPECT_TRUE(ids.empty());
        // The manager was declared before the bundles and so is destroyed after them. Taking them
        // out here keeps it from holding pointers to destroyed bundles.
        bundles.UnregisterAssetBundle(*textures);
        bundles.UnregisterAssetBundle(*shaders);
    }
    CleanupPersistentManager();
    // Gives the stored-object provider back to the tests that run after this one.
    SetPersistentObjectProvider(&GetStoredObjects());
}

TEST(AssetBundleLookup, APreloadChainAsLongAsItsBundleIsFollowedToItsEndAndAroundItsCycle)
{
    // A bundle that depends on itself, each asset's range naming the next
    // asset: one step of the walk per entry, tens of thousands deep, and
    // the last asset leads back to the first.
    constexpr int32_t kAssets = 50000;
    AssetBundleManager bundles;
    std::unique_ptr<AssetBundle> chain = MakeBundle("chain");
    chain->m_Dependencies = {"chain"};
    char path[16];
    for (int32_t i = 0; i < kAssets; ++i)
    {
        std::snprintf(path, sizeof(path), "a%05d", i);
        // Entry i has the ID 2 * (i + 1) and preloads the next entry's asset. Entry 0 has ID 2 and
        // names 4; the last, with ID 100000, wraps round through the remainder and names 2 again.
        AddEntry(*chain, path, 2 * (i + 1), {2 * ((i + 1) % kAssets + 1)});
    }
    bundles.RegisterAssetBundle(*chain);

    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    ids.push_back(2);
    bundles.CollectPreloadData(chain->m_Dependencies, ids, false);
    // Exactly one ID per entry shows that the walk reached the end and that closing the cycle did
    // not add ID 2 twice. The loop below also needs this size before it indexes the list.
    ASSERT_EQ(ids.size(), size_t(kAssets));
    for (int32_t i = 0; i < kAssets; ++i)
        ASSERT_EQ(ids[size_t(i)], 2 * (i + 1)) << i;
    bundles.UnregisterAssetBundle(*chain);
}

TEST(AssetBundleLookup, OverlappingRangesThroughADependencyAreWalkedOnceEach)
{
    // Each asset's range runs from its own slot to the end of the table,
    // through the bundle's dependency on itself.
    constexpr int32_t kAssets = 20000;
    AssetBundleManager bundles;
    std::unique_ptr<AssetBundle> wide = MakeBundle("wide");
    wide->m_Dependencies = {"wide"};
    for (int32_t i = 0; i < kAssets; ++i)
        wide->m_PreloadTable.push_back(Reference(2 * (i + 1)));
    AddEntriesToTheTablesEnd(*wide);
    bundles.RegisterAssetBundle(*wide);
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    ids.push_back(2);
    // Starting from ID 2, the first range already covers the whole table. Walking every asset's
    // full range would visit 20000 * 20001 / 2 slots, about 200 million.
    bundles.CollectPreloadData(wide->m_Dependencies, ids, false);
    ASSERT_EQ(ids.size(), size_t(kAssets));
    // The result is sorted, so its last ID is that of the last slot, 40000.
    EXPECT_EQ(ids.back(), 2 * kAssets);
    bundles.UnregisterAssetBundle(*wide);
}

TEST(AssetBundleLookup, LoadingEveryAssetPreloadsEachSlotOnceHoweverTheRangesOverlap)
{
    // Every entry's range runs from its own slot to the end of the table:
    // the ranges add up to the square of the entries, the new slots of each
    // to one.
    constexpr int kAssets = 20000;
    std::unique_ptr<AssetBundle> bundle = MakeBundle("overlapping");
    std::vector<PreloadData*> assets;
    for (int i = 0; i < kAssets; ++i)
    {
        // Real objects are needed here, unlike in the lookup tests, because the load returns
        // object pointers.
        assets.push_back(MakeObject<PreloadData>());
        bundle->m_PreloadTable.push_back(Reference(assets.back()->GetInstanceID()));
    }
    AddEntriesToTheTablesEnd(*bundle);
    dynamic_array<Object*> all(MemLabel::TempAlloc);
    LoadAssetWithSubAssetsFromBundle(*bundle, "", nullptr, all);
    ASSERT_EQ(all.size(), size_t(kAssets));
    // Results follow the container's order, which the padded keys keep equal to the order of
    // creation.
    EXPECT_EQ(all.back(), assets.back());
    for (PreloadData* asset : assets)
        DestroySingleObject(asset);
}

TEST(AssetBundleLookup, LoadingEveryAssetIndexesADependencyOnce)
{
    // Each asset of the bundle preloads one slot of its own, looked up in
    // the large container of the bundle it depends on.
    constexpr int kAssets = 20000;
    // The load call below is given a bundle but no manager, so the dependency has to be registered
    // with the global one to be found by name.
    AssetBundleManager& bundles = GetAssetBundleManager();
    std::unique_ptr<AssetBundle> main = MakeBundle("main");
    std::unique_ptr<AssetBundle> dependency = MakeBundle("dependency");
    main->m_Dependencies = {"dependency"};
    std::vector<PreloadData*> assets;
    for (int i = 0; i < kAssets; ++i)
    {
        assets.push_back(MakeObject<PreloadData>());
        AddEntry(*main, "", assets.back()->GetInstanceID(), {assets.back()->GetInstanceID()});
        // The dependency's entries have no preload range, so they add nothing to the result. Only
        // the size of its container matters, as it would be searched again for each of the 20000
        // assets.
        AddEntry(*dependency, "", 2 * (i + 1));
    }
    bundles.RegisterAssetBundle(*main);
    bundles.RegisterAssetBundle(*dependency);
    dynamic_array<Object*> all(MemLabel::TempAlloc);
    LoadAssetWithSubAssetsFromBundle(*main, "", nullptr, all);
    EXPECT_EQ(all.size(), size_t(kAssets));
    // The global manager outlives this test, so both bundles have to leave it before their owners
    // delete them.
    bundles.UnregisterAssetBundle(*main);
    bundles.UnregisterAssetBundle(*dependency);
    for (PreloadData* asset : assets)
        DestroySingleObject(asset);
}

TEST(AssetBundleLookup, ScenesRegisterOnceNamesAreReplacedAndUnregisteredWhateverTheyPointAt)
{
    AssetBundleManager bundles;
    ArchiveStorageReader firstReader;
    // Marks the directory as already read, so the node added by hand is used and no archive file
    // is needed.
    firstReader.directoryRead = true;
    StorageNode node;
    node.path = "CAB-1f2e";
    firstReader.directory.push_back(node);
    std::unique_ptr<AssetBundle> first = MakeBundle("levels", true);
    std::unique_ptr<AssetBundle> second = MakeBundle("levels", true);
    first->m_ArchiveReader = &firstReader;
    for (AssetBundle* bundle : {first.get(), second.get()})
    {
        AddEntry(*bundle, "assets/scenes/level1.unity", 0);
        AddEntry(*bundle, "assets/scenes/level2.unity", 0);
    }
    std::vector<std::string> names;
    // A scene's name is the last component of its path without the extension.
    first->GetSceneNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"level1", "level2"}));

    bundles.RegisterAssetBundle(*first);
    // Capturing starts after the first registration, so only the messages of the second one are
    // compared.
    LogCapture capture;
    bundles.RegisterAssetBundle(*second);
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"Level 'level1' is already registered with another AssetBundle",
                                        "Level 'level2' is already registered with another AssetBundle"}));
    // The second bundle does not replace a scene that is already registered, so the path still
    // comes from the first bundle's archive. The bundle name follows the opposite rule below.
    EXPECT_EQ(bundles.GetLevelPath("level1"), "archive:/CAB-1f2e/BuildPlayer-level1");
    EXPECT_EQ(bundles.GetLevelPath("Level1"), "") << "scene names are case-sensitive";
    EXPECT_EQ(bundles.FindAssetBundleByName("levels"), second.get()) << "the later bundle takes the name";

    bundles.UnregisterAssetBundle(*first);
    // The name entry is removed by name alone. It pointed at the second bundle, but unregistering
    // the first one removes it all the same.
    EXPECT_EQ(bundles.FindAssetBundleByName("levels"), nullptr);
    EXPECT_EQ(bundles.GetLevelPath("level1"), "");
    // The reader is a local object, so the bundle lets go of it before being destroyed.
    first->m_ArchiveReader = nullptr;
}

TEST(AssetBundleLookup, MountNamesAndSerializedFileExtensions)
{
    // Each row holds the path, the archive name and the mount prefix. A "BuildPlayer-" name loses
    // its extension. The leading "CAB-" is case-sensitive, so "cab-lower" gives no name and the
    // bare scheme as its prefix.
    const char* const names[][3] = {
        {"CAB-1f2e", "CAB-1f2e/", "archive:/CAB-1f2e/"},
        {"CustomAssetBundle-9", "CustomAssetBundle-9/", "archive:/CustomAssetBundle-9/"},
        {"BuildPlayer-Level1.sharedAssets", "BuildPlayer-Level1/", "archive:/BuildPlayer-Level1/"},
        {"cab-lower", "", "archive:/"},
    };
    for (const auto& entry : names)
    {
        EXPECT_EQ(GetAssetBundleArchiveName(entry[0]), entry[1]) << entry[0];
        EXPECT_EQ(GetAssetBundleMountPrefix(entry[0]), entry[2]) << entry[0];
    }
    // A path without an extension counts as a serialized file, and extensions are compared with
    // their case.
    const std::pair<const char*, bool> extensions[] = {
        {"a/b", true}, {"x.assets", true}, {"x.sharedAssets", true}, {"x.ASSETS", false}, {"x.resS", false}};
    for (const auto& [path, serialized] : extensions)
        EXPECT_EQ(HasSerializedFileExtension(path), serialized) << path;
}

TEST(AssetBundleUnload, ABundleWhoseArchiveIsGoneIsReportedAndLeftAlone)
{
    // Created as a full object so that it is entered in the instance ID map, which is checked
    // after the unload. No archive reader is set on it.
    AssetBundle* bundle = MakeObject<AssetBundle>();
    bundle->m_AssetBundleName = "released";
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    const int32_t id = bundle->GetInstanceID();
    LogCapture capture;
    UnloadAssetBundle(*bundle, true);
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"Resource file has already been unloaded."}));
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("released"), nullptr) << "forgotten all the same";
    EXPECT_EQ(FindInstanceIDInMap(id), bundle) << "nothing more is undone";
    // The unload left the object alive, so the test has to destroy it.
    DestroySingleObject(bundle);
}

namespace
{
// A load that has opened the given archive, as OpenArchive leaves it.
class OpenedBundleLoad : public AssetBundleLoadFromAsyncOperation
{
public:
    OpenedBundleLoad(const std::string& path, ArchiveStorageReader* reader) : AssetBundleLoadFromAsyncOperation(path)
    {
        // Sets the inherited reader directly, so IntegrateMainThread can run without the step that
        // opens the file.
        m_Reader = reader;
    }
};
}

TEST(AssetBundleLoad, AnArchiveThatListsNoFileFailsAsOneWithoutSerializedData)
{
    // Nothing to mount: the load says why instead of ending with neither a
    // bundle nor a result.
    auto* reader = KOVEX_NEW(ArchiveStorageReader, MemLabel::File)();
    // The directory counts as read but holds no node. The reader is on the heap because it is
    // handed to the load; the test does not free it itself.
    reader->directoryRead = true;
    auto* load = new OpenedBundleLoad("empty.bundle", reader);
    LogCapture capture;
    load->IntegrateMainThread();
    EXPECT_EQ(load->GetResult(), kAssetBundleLoadNoSerializedData);
    EXPECT_EQ(load->GetResultMessage(),
              "The AssetBundle 'empty.bundle' can't be loaded because it doesn't have serialized data.");
    // One failure gives exactly one logged line, with the same text that is stored as the result
    // message.
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{load->GetResultMessage()});
    EXPECT_EQ(load->GetAssetBundleInstanceID(), 0);
    // A new operation starts with two references, both held by its creator, so it takes two
    // releases to let go of it.
    load->Release();
    load->Release();
}

TEST(AssetBundleLoad, EachResultCodeHasItsMessageTheFirstStaysAndACancelIsNotLogged)
{
    const struct
    {
        int code;
        const char* message;
    } codes[] = {
        {1, "Cancelled loading AssetBundle 'a.bundle'."},
        {2, "AssetBundle 'a.bundle' has invalid crc!"},
        {3, "Failed to initialize cache for the AssetBundle 'a.bundle'."},
        {4, "The 'a.bundle' file is not a valid AssetBundle."},
        {5, "The AssetBundle 'a.bundle' can't be loaded because it doesn't have serialized data."},
        {6, "The AssetBundle 'a.bundle' can't be loaded because it was not built with the right version or build "
            "target."},
        {7, "The AssetBundle 'a.bundle' can't be loaded because another AssetBundle with the same files is already "
            "loaded."},
        {8, "Failed to read data for the AssetBundle 'a.bundle'."},
        {9, "Failed to decompress data for the AssetBundle 'a.bundle'."},
        {42, "The AssetBundle 'a.bundle' can't be loaded because of internal error."},
    };
    // Code 42 has no text of its own and gets the general internal error message.
    for (const auto& entry : codes)
    {
        auto* load = new AssetBundleLoadFromAsyncOperation("a.bundle");
        EXPECT_EQ(load->GetReferenceCount(), 2) << "both references are the creator's";
        LogCapture capture;
        // A result of 0 does not count as the first one: the code set next still takes effect. The
        // code after that is ignored together with its text, even when both codes are 6.
        load->SetResult(0);
        EXPECT_EQ(load->GetResult(), 0);
        EXPECT_FALSE(load->HasResultMessage()) << "nothing is stored for 0";
        load->SetResult(entry.code);
        load->SetResult(6, "a later failure");
        EXPECT_EQ(load->GetResult(), entry.code);
        EXPECT_EQ(load->GetResultMessage(), entry.message);
        // A cancel, code 1, stores its message like the others but logs nothing.
        const std::vector<std::string> logged =
            entry.code == 1 ? std::vector<std::string>{} : std::vector<std::string>{entry.message};
        EXPECT_EQ(capture.Messages(), logged) << entry.code;
        load->Release();
        load->Release();
    }
}
