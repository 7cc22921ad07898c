// Loads bundles whose serialized file is damaged the way a script does: the
// bundle's bytes arrive as a download stream, are converted into a folder
// of "mem:/", integrated on the main thread, then the script loads the
// named asset and all assets, and unloads the bundle with its objects. The
// bundle (an AssetBundle object at path ID 1 with two assets) is written
// once by the engine's serialized-file writer and packed by the test
// archive builder. The first byte picks the block compression, threaded
// conversion and the damage: byte patches to the serialized file (three
// bytes a patch: a 16-bit position and the byte to store), or the file cut
// at a position with the rest of the input put in its place. The second
// byte sets the size of the pieces fed. Bad data must come out as a failed
// load or a missing asset, never as a crash, a hang, a leak, a huge
// allocation or work out of proportion to the input.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadAsset.h"
#include "Runtime/Loading/Bundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "tests/support/Archive/ArchiveBuilder.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "fuzz/support/QuietConsole.h"
#include "fuzz/support/StoredFileFuzz.h"

namespace
{
template <class T>
T* NewObject()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// The serialized file of the bundle "heroes": "hero" names the first asset
// (preloading both), "sidekick" the second.
std::string WriteSerializedFile()
{
    AssetBundle* bundle = NewObject<AssetBundle>();
    PreloadData* hero = NewObject<PreloadData>();
    PreloadData* sidekick = NewObject<PreloadData>();
    hero->SetName("companion");
    hero->m_Dependencies = {"shared"};
    sidekick->SetName("sidekick");
    sidekick->m_Assets.push_back(PPtr<Object>());
    sidekick->m_Assets.back().SetInstanceID(hero->GetInstanceID());
    for (PreloadData* asset : {hero, sidekick})
    {
        PPtr<Object> reference;
        reference.SetInstanceID(asset->GetInstanceID());
        bundle->m_PreloadTable.push_back(reference);
    }
    AssetInfo heroInfo;
    heroInfo.preloadIndex = 0;
    heroInfo.preloadSize = 2;
    heroInfo.asset = bundle->m_PreloadTable[0];
    AssetInfo sidekickInfo;
    sidekickInfo.preloadIndex = 1;
    sidekickInfo.preloadSize = 1;
    sidekickInfo.asset = bundle->m_PreloadTable[1];
    bundle->m_Container.emplace("hero", heroInfo);
    bundle->m_Container.emplace("sidekick", sidekickInfo);
    bundle->m_MainAsset = heroInfo;
    bundle->m_AssetBundleName = "heroes";
    SerializedFileWriter writer;
    dynamic_array<uint8_t> file(MemLabel::DynamicArray);
    const bool written =
        AddObjectsWithLocalReferences(writer, 1, {bundle, hero, sidekick}) && writer.WriteToBytes(file);
    DestroySingleObject(bundle);
    DestroySingleObject(hero);
    DestroySingleObject(sidekick);
    if (!written)
        abort();
    return std::string(file.begin(), file.end());
}

const std::string& StoredSerializedFile()
{
    static const std::string file = WriteSerializedFile();
    return file;
}

// What a script does with a bundle that loaded.
void UseBundle(AssetBundle& bundle)
{
    LoadAssetFromBundle(bundle, "hero", nullptr);
    LoadAssetFromBundle(bundle, "sidekick", nullptr);
    dynamic_array<Object*> all(MemLabel::TempAlloc);
    LoadAssetWithSubAssetsFromBundle(bundle, "", nullptr, all);
    UnloadAssetBundle(bundle, true);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    RunInitCallbacks();
    RegisterSafeReadConversions();
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    InitializeObjectModel(hooks);
    CreateFileSystem();
    AsyncReadManager::Initialize();
    InitPersistentManager();
    StoredSerializedFile();
    // The managers' tables (and the "archive:/" handler the first bundle
    // creates) live in memory the leak check cannot see into: they go at
    // exit, in the player's shutdown order, before that check runs.
    std::atexit(
        []
        {
            CleanupPersistentManager();
            AsyncReadManager::Cleanup();
            CleanupObjectModel();
            RunCleanupCallbacks();
            DestroyFileSystem();
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const uint32_t kCodes[] = {0, 2, 1}; // stored, LZ4, LZMA
    ArchiveBuildOptions options;
    options.blockCodes = {kCodes[data[0] % 3]};
    options.blockSize = 16 * 1024;
    const bool threaded = data[0] / 3 % 2 == 1;
    const bool splice = data[0] / 6 % 2 == 1;
    const size_t piece = (size_t(data[1]) + 1) * 64;
    const std::vector<ArchiveBuildNode> nodes = {
        {"CAB-heroes", stored_file_fuzz::Damage(StoredSerializedFile(), data + 2, size - 2, splice), 4u},
        {"CAB-heroes.resS", MakeTestBytes(4096, 7), 0u},
    };
    const BuiltArchive archive = BuildArchive(nodes, options);

    auto* operation = new AssetBundleLoadFromStreamAsyncOperation("http://bundles.test/heroes");
    operation->SetThreadedConversion(threaded);
    bool fed = true;
    for (size_t at = 0; at < archive.bytes.size() && fed; at += piece)
        fed = operation->Feed(archive.bytes.data() + at, std::min(piece, archive.bytes.size() - at));
    if (fed && operation->Finish())
    {
        operation->IntegrateMainThread();
        if (AssetBundle* bundle = operation->GetAssetBundle())
            UseBundle(*bundle);
    }
    operation->Release();
    operation->Release();
    return 0;
}
