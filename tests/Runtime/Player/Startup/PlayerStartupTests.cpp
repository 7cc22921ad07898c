/*
 * Boots the player against a data folder written into a temporary directory, then checks what
 * start-up, first-level loading and clean-up leave behind. The fixture writes the folder before
 * every test; a typical test then calls PlayerInitRuntime, PlayerInitEngineNoGraphics, a graphics
 * start and PlayerLoadFirstLevelOrVR, and ends with PlayerCleanup followed by PlayerFinalCleanup.
 * Player state, device environment, loop steps and callback lists belong to the whole process, so
 * a test that changes them puts them back for the next one. Results are read from captured stdout,
 * the log, the live objects, thread counts and events gathered in file-level globals.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Jobs/BackgroundJobQueue.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/RenderLoops/RenderLoopRegistration.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/RichTextTags.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/Textures/BaseVideoTexture.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/Runtime/Loading/LiveObjects.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/support/Archive/ArchiveBuilder.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "tools/make-engine-data/HiddenShaderTexts.h"

namespace
{
// The class list with what the built-in font needs.
ObjectModelStartupHooks DataWriterHooks()
{
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    // The assignment replaces the hook that came with the engine's list, so this hook registers
    // the texture and text classes and nothing else.
    hooks.registerClasses = []
    {
        RegisterTextureClasses();
        RegisterTextClasses();
    };
    return hooks;
}

// An application folder whose "Data" the data writer fills (it needs the
// object model for a moment).
class PlayerStartupTest : public ::testing::Test
{
protected:
    // A fatal assertion in here skips the test body, but TearDown still runs, so the wait time and
    // the defaults are put back even when the folder could not be written.
    void SetUp() override
    {
        m_Temporary.emplace("kovex-player");
        ASSERT_FALSE(m_Temporary->path().empty());
        m_App = m_Temporary->path();
        // Reset here and again in TearDown, so that a test does not start with the standard
        // defaults object another test has used.
        NSUserDefaults::resetStandardUserDefaults();
        Thread::SetMainThreadID();
        InitializeObjectModel(DataWriterHooks());
        EngineDataDescription description;
        // These three are the "Object 0" to "Object 2" that the tests look for once the first
        // level is loaded.
        description.firstLevelGameObjects = 3;
        std::string error;
        // The result is held until the object model is down again. Asserting at once would return
        // from SetUp with the model still up, and the boot in the next test would start on top of
        // it.
        const bool written = WriteEngineDataFolder(Data(""), description, error);
        CleanupObjectModel();
        ASSERT_TRUE(written) << error;
        // Zero takes the sleep out of the preload manager's waiting, to keep the tests quick;
        // TearDown sets 0.010 again.
        PreloadManager::SetWaitSleepSeconds(0);
    }
    void TearDown() override
    {
        PreloadManager::SetWaitSleepSeconds(0.010);
        NSUserDefaults::resetStandardUserDefaults();
        m_Temporary.reset();
    }
    // An empty name gives the folder itself with a trailing slash, m_App + "/Data/", which is the
    // form handed to the writer and to the player.
    std::string Data(const char* name) const { return m_App + "/Data/" + name; }

    std::optional<TemporaryFolder> m_Temporary;
    // Passed to start-up as the application path, and also the place where tests put files of
    // their own, beside "Data".
    std::string m_App;
};
}

namespace
{
// The root game objects' names in the first level's root order.
std::vector<std::string> RootNames(const Scene& scene)
{
    // Roots are held as instance IDs. One that does not resolve to a component is skipped, so the
    // result can be shorter than the root list; callers check the count as well as the names.
    std::vector<std::string> names;
    for (int32_t id : scene.GetRoots())
        if (auto* transform = dynamic_cast<Kovex::Component*>(InstanceIDToObject(id)))
            names.push_back(transform->GetGameObject().GetName());
    return names;
}

// What the network manager allows when the quit list runs.
int g_ViewIDsAtQuit = -1;
void RecordViewIDsAtQuit()
{
    // Without a network manager the value stays at -1, which tells "not there" and "never called"
    // apart from a real count.
    if (auto* network = dynamic_cast<NetworkManager*>(GetGlobalManager(kNetworkManager)))
        g_ViewIDsAtQuit = network->GetMinimumAllocatableViewIDs();
}

// Packs every file of the data folder into "data.kovex3d" and removes the
// loose files.
void PackDataFolder(const std::string& data)
{
    // Works in three passes: read everything, remove what was read, write the archive. Removing
    // files while the recursive iterator is still walking would leave it unspecified what the walk
    // sees, and writing the archive first would make it pack itself.
    std::vector<ArchiveBuildNode> nodes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The path is stored relative to the data folder, so <data>/level0 becomes "level0", the
        // name it had in the loose folder.
        nodes.push_back({std::filesystem::relative(entry.path(), data).string(),
                         std::string(std::istreambuf_iterator<char>(in), {}), 4});
    }
    // Only files that made it into the node list are removed. Subfolders stay behind, empty.
    for (const ArchiveBuildNode& node : nodes)
        std::filesystem::remove(data + "/" + node.path);
    const std::vector<uint8_t> bytes = BuildArchive(nodes, ArchiveBuildOptions()).bytes;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // archive is complete when the function returns.
    std::ofstream(data + "/data.kovex3d", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}

namespace
{
// Records the block of the loading thread's temporary allocator when it is
// performed, after asking for temporary memory of the given size.
class TempBlockProbe : public PreloadManagerOperation
{
public:
    // A request of 0 makes the probe measure without allocating.
    explicit TempBlockProbe(size_t request) : m_Request(request) {}
    void Perform() override
    {
        // Freed at once, since only the peak it causes matters. The block is refitted after an
        // operation and not during it, so the size read below is still the one from before this
        // request.
        if (m_Request != 0)
            KOVEX_FREE(MemLabel::TempAlloc, KOVEX_MALLOC(MemLabel::TempAlloc, m_Request));
        // The allocator is looked up for the calling thread, so the measuring has to happen inside
        // Perform; asked from the test's thread it would give that thread's block.
        TLSAllocator<StackAllocator>* temp = GetMemoryManager().GetTempAllocator();
        StackAllocator* stack = temp != nullptr ? temp->GetThreadAllocator() : nullptr;
        blockSize = stack != nullptr ? stack->GetBlockSize() : 0;
    }
    // Written on the loading thread. The test reads it only after
    // WaitForAllAsyncOperationsToComplete has returned. It stays 0 when the thread has no
    // temporary allocator.
    size_t blockSize = 0;

private:
    size_t m_Request;
};
}

// First in this program: the player's final clean-up shuts the memory
// manager down for the rest of the process, and the loading thread's
// temporary block needs it running.
TEST(LoadingThreadMemory, TheLoadingThreadHasALargerTemporaryBlockRefittedAfterEveryOperation)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    ASSERT_TRUE(GetMemoryManager().IsInitialized());
    PreloadManager::SetWaitSleepSeconds(0);
    PreloadManager& manager = GetPreloadManager();
    // 0x50000 is 327680 bytes, asked for by the first probe. The second asks for nothing and shows
    // what the first left behind, so the order in which they are queued matters.
    auto* overflowing = new TempBlockProbe(0x50000);
    auto* after = new TempBlockProbe(0);
    manager.AddToQueue(overflowing);
    manager.AddToQueue(after);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(overflowing->blockSize, PreloadManager::kLoadingThreadTempAllocatorSize);
    EXPECT_GE(after->blockSize, size_t(0x50000)) << "the block grew to the peak the operation before reached";
    // Both sizes have been read by now; the probes must not be touched after their Release.
    overflowing->Release();
    after->Release();
    DeletePreloadManager();
    PreloadManager::SetWaitSleepSeconds(0.010);
}

// Boots twice in one process, first from loose files and then from the archive made of the same
// files. The second pass therefore also shows that the first shut down completely enough to start
// again.
TEST_F(PlayerStartupTest, AHeadlessBootReachesTheFirstLevelAndShutsDownWithEveryThreadJoined)
{
    std::vector<std::string> firstRoots;
    for (bool packed : {false, true})
    {
        SCOPED_TRACE(packed ? "from data.kovex3d" : "from the data folder");
        // Packing waits until the first pass has shut down, because it deletes the loose files
        // that pass was reading.
        if (packed)
            PackDataFolder(Data(""));
        // Taken before any engine thread of this pass starts; the count after the final clean-up
        // has to come back to it.
        const int threadsBefore = EngineThreadCount();
        testing::internal::CaptureStdout();
        PlayerInitRuntime(0, nullptr);
        // Repeated on purpose: a second call must neither fail nor print the banner again, which
        // is checked below.
        PlayerInitRuntime(0, nullptr);
        const bool started = PlayerInitEngineNoGraphics(Data(""), m_App) && PlayerInitEngineGraphics();
        // Graphics has already started in the line above, so this asks whether a repeated start
        // still reports success.
        const bool again = InitializeEngineGraphics();
        if (started)
            PlayerLoadFirstLevelOrVR();
        // The capture ends before anything is asserted. Otherwise a failing assertion would leave
        // it open, and gtest allows only one stdout capture at a time.
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started && again) << printed;
        EXPECT_EQ(GetFileSystem()->GetPlayerDataArchive() != nullptr, packed);
        const std::string banner = std::string("Initialize engine version: ") + GetEngineVersionBanner() + "\n";
        EXPECT_NE(printed.find(banner), std::string::npos) << printed;
        // The first and the last occurrence are at the same position only if there is just one.
        EXPECT_EQ(printed.find(banner), printed.rfind(banner)) << "printed once: " << printed;

        // Every frame step whose library the player links is installed; the
        // shell's two (application events, Game Center replies) come with
        // the shell's interface, the rest with no library of this tree.
        const PlayerLoopSteps& steps = GetPlayerLoopSteps();
        // Each step is reduced to whether it is set and paired with its name, so one loop can
        // check them all and a failure says which step is absent.
        const std::pair<const char*, bool> installed[] = {
            {"updateVisibilityStates", steps.updateVisibilityStates != nullptr},
            {"collectRenderTextures", steps.collectRenderTextures != nullptr},
            {"getGUIFlag", steps.getGUIFlag != nullptr},
            {"updateSkinnedMeshes", steps.updateSkinnedMeshes != nullptr},
            {"updateRenderers", steps.updateRenderers != nullptr},
            {"renderTextureCameras", steps.renderTextureCameras != nullptr},
            {"activateBackBuffer", steps.activateBackBuffer != nullptr},
            {"renderCameras", steps.renderCameras != nullptr},
            {"offsetCameraProjections", steps.offsetCameraProjections != nullptr},
            {"restoreCameraProjections", steps.restoreCameraProjections != nullptr},
            {"sharpenTextures", steps.sharpenTextures != nullptr},
            {"restoreTextures", steps.restoreTextures != nullptr},
            {"clearIntermediateRenderers", steps.clearIntermediateRenderers != nullptr},
        };
        for (const auto& [name, set] : installed)
            EXPECT_TRUE(set) << name;
        // The GUI flag is the input manager's.
        if (InputManager* input = GetInputManagerPtr())
        {
            // The flag is changed on the input manager and read back through the step, which shows
            // that the step looks it up on every call. It is set back to false for the rest of the
            // pass.
            EXPECT_FALSE(steps.getGUIFlag());
            input->m_GUIFlag = true;
            EXPECT_TRUE(steps.getGUIFlag());
            input->m_GUIFlag = false;
        }
        else
        {
            ADD_FAILURE() << "the boot loads the input manager";
        }

        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        ASSERT_EQ(scenes.GetScenes().size(), 1u) << "the initial empty scene went with the old world";
        Scene* level = scenes.GetActiveScene();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->GetName(), "Main");
        EXPECT_EQ(level->GetBuildIndex(), 0);
        EXPECT_EQ(level->GetLoadState(), Scene::kLoaded);
        EXPECT_EQ(LiveGameObjectNames(), (std::set<std::string>{"Object 0", "Object 1", "Object 2"}));
        // The name set above has no order, so the root order is compared separately: the loose
        // pass records it and the packed pass has to repeat it.
        if (packed)
            EXPECT_EQ(RootNames(*level), firstRoots) << "the same objects in the same order";
        else
            firstRoots = RootNames(*level);
        EXPECT_EQ(firstRoots.size(), 3u);
        EXPECT_NE(GetGlobalManager(kRenderSettings), nullptr);
        EXPECT_NE(GetTimeManager(), nullptr);
        EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
        EXPECT_TRUE(GetPreloadManager().IsThreadRunning());
        EXPECT_GT(EngineThreadCount(), threadsBefore);
        // The persistent manager brought the safe-read conversions, graphics
        // the built-in resource table; both go at clean-up.
        EXPECT_NE(FindConversionFunction("int", "float"), nullptr);
        EXPECT_EQ(GetBuiltinResourceManager().GetResources().size(), 71u);

        // Pause: a quiet pause does not lift a full one; running in the
        // background resumes.
        SetPlayerPause(2, true);
        SetPlayerPause(1, true);
        // The level goes to 2, ignores the request for 1, and drops to 0 only when running in the
        // background is switched on.
        EXPECT_EQ(GetPlayerPause(), 2);
        SetRunInBackground(true);
        EXPECT_EQ(GetPlayerPause(), 0);

        // The network managers' shut-down runs before the quit list.
        auto* network = dynamic_cast<NetworkManager*>(GetGlobalManager(kNetworkManager));
        ASSERT_NE(network, nullptr);
        // 50 is merely different from the 100 expected later. If the quit list ran before the
        // network manager's shut-down, the callback would record 50.
        network->SetMinimumAllocatableViewIDs(50);
        g_ViewIDsAtQuit = -1;
        GetGlobalCallbacks().playerQuit.Register(&RecordViewIDsAtQuit);
        // The accessor brings the background queue up, as the first frame does.
        ASSERT_TRUE(GetBackgroundJobQueue()->IsCreated());
        EXPECT_TRUE(PlayerCleanup(true));
        // The callback lists outlive the clean-up, so the function has to be taken out again or
        // the second pass would register it twice.
        GetGlobalCallbacks().playerQuit.Unregister(&RecordViewIDsAtQuit);
        EXPECT_EQ(g_ViewIDsAtQuit, 100) << "the network manager was reset by its shut-down";
        EXPECT_FALSE(GetBackgroundJobQueue()->IsCreated()) << "the engine release stops the background queue";
        EXPECT_FALSE(HasPreloadManager());
        EXPECT_FALSE(HasRuntimeSceneManager());
        EXPECT_EQ(FindConversionFunction("int", "float"), nullptr);
        EXPECT_TRUE(GetBuiltinResourceManager().GetResources().empty());
        PlayerFinalCleanup();
        // The second call finds everything already gone and must be harmless.
        PlayerFinalCleanup();
        EXPECT_EQ(EngineThreadCount(), threadsBefore) << "every engine thread is joined";
        // PlayerCleanup does not stand in for this: the state object belongs to the process and is
        // set back to its defaults so the next boot starts like the first.
        GetPlayerState() = PlayerState();
    }
}

TEST_F(PlayerStartupTest, TheDataWriterRefusesABuiltinFontFileItCannotRead)
{
    // One path does not exist and the other is a folder. The folder matters because on some
    // platforms opening one succeeds and only the reading fails.
    for (const std::string& file : {m_App + "/none.ttf", m_App})
    {
        // SetUp has taken the object model down again, and the writer needs it, so each case
        // brings up its own.
        InitializeObjectModel(DataWriterHooks());
        EngineDataDescription description;
        description.builtinFontFile = file;
        std::string error;
        const bool written = WriteEngineDataFolder(Data(""), description, error);
        CleanupObjectModel();
        EXPECT_FALSE(written);
        EXPECT_EQ(error, "could not read the built-in font's file " + file);
        // SetUp had already written this file, so finding it shows that a refused writing does not
        // remove the folder.
        EXPECT_TRUE(std::filesystem::is_regular_file(Data("kovex default resources"))) << "the folder stays";
    }
}

TEST_F(PlayerStartupTest, AMissingManagersFileOrManagerStopsStartUpWithItsText)
{
    // The managers file without local ID 11 (the build settings, slot 10,
    // third in the start-up order).
    const std::string managers = Data("globalgamemanagers");
    std::string written;
    {
        std::ifstream in(managers, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The bytes are copied into the opened file, while "written" itself stays in use below: the
    // record offsets are counted from its start.
    OpenedSerializedFile opened = OpenSerializedFileInMemory(std::vector<uint8_t>(written.begin(), written.end()));
    ASSERT_EQ(opened.result, kSerializedFileOpened);
    SerializedFileWriter withoutBuild;
    for (const auto& [pathID, record] : opened.file->GetObjects())
    {
        // An object's local ID is its manager slot plus one, so slot 10 is stored under 11.
        // Everything else is copied across unchanged.
        if (pathID == kBuildSettings + 1)
            continue;
        // The type tree remains owned by the opened file, which therefore has to live until the
        // writer has finished.
        withoutBuild.AddType(record.typeKey, opened.file->GetTypes().at(record.typeKey).tree.get());
        ASSERT_TRUE(withoutBuild.AddObject(pathID, record.typeKey, record.classID, written.data() + record.dataStart,
                                           record.dataSize));
    }
    const std::string partial = m_App + "/Partial";
    std::filesystem::create_directories(partial);
    // Writing needs a file system, but the boots below create their own. This one is taken down
    // before the result is asserted, so a failure does not leave it behind.
    CreateFileSystem();
    const bool writtenPartial = withoutBuild.WriteToFile((partial + "/globalgamemanagers").c_str());
    DestroyFileSystem();
    ASSERT_TRUE(writtenPartial);

    struct Case
    {
        std::string dataFolder;
        const char* printed;
    };
    // The first folder exists but holds nothing. In the second, "#10" is the slot and "i=2" the
    // zero-based position, which is the third manager in the order.
    const Case cases[] = {
        {m_App + "/Empty", "No GlobalGameManagers file was found, quitting player!\n"},
        {partial, "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #10   i=2\n"},
    };
    std::filesystem::create_directories(m_App + "/Empty");
    const int threadsBefore = EngineThreadCount();
    for (const Case& entry : cases)
    {
        PlayerInitRuntime(0, nullptr);
        // Starts after PlayerInitRuntime, so the comparison covers only what the failing start
        // prints. It is an exact match: one extra line would fail it.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(PlayerInitEngineNoGraphics(entry.dataFolder, m_App));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), entry.printed);
        // A start that stopped halfway is cleaned up with the same two calls as a full one, and
        // must also give back all its threads.
        EXPECT_TRUE(PlayerCleanup(true));
        PlayerFinalCleanup();
        EXPECT_EQ(EngineThreadCount(), threadsBefore) << entry.dataFolder;
    }
    GetPlayerState() = PlayerState();
}

// The data folder given relative to the working directory boots as an
// absolute one does; a first level that is damaged or missing is reported
// rather than leaving an empty scene unexplained.
TEST_F(PlayerStartupTest, ARelativeDataFolderBootsAndADamagedOrMissingFirstLevelIsReported)
{
    // An absolute path, although the boot is given "Data". The expected messages are built from
    // it, so they also check that the relative folder was resolved before the level was loaded.
    const std::string level = Data("level0");
    std::string intact;
    {
        std::ifstream in(level, std::ios::binary);
        intact.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Truncates first, so writing the half-length level leaves no tail of the longer file behind.
    auto writeLevel = [&](const std::string& bytes)
    {
        std::ofstream(level, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        std::string error;
    };
    // Every case prepares the file from the intact bytes or removes it, so none depends on what
    // the case before left on disk. The cut keeps the first size / 2 bytes.
    const Case cases[] = {
        {"intact", [&] { writeLevel(intact); }, ""},
        {"cut in half", [&] { writeLevel(intact.substr(0, intact.size() / 2)); },
         "Unknown error occurred while loading '" + level + "'."},
        {"missing", [&] { std::filesystem::remove(level); },
         "Failed to load '" + level + "' because the file does not exist."},
    };
    // The working directory is shared by the process and is put back at the end. The loop uses
    // only EXPECT checks, since a fatal one would return before that.
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(m_App);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.prepare();
        PlayerInitRuntime(0, nullptr);
        testing::internal::CaptureStdout();
        LogCapture log;
        const bool started = PlayerInitEngineNoGraphics("Data", m_App) && PlayerInitEngineGraphics();
        if (started)
            PlayerLoadFirstLevelOrVR();
        const std::string printed = testing::internal::GetCapturedStdout();
        // A bad first level does not make start-up fail; it shows in the log and in the empty
        // world checked below.
        EXPECT_TRUE(started) << printed;
        if (c.error.empty())
        {
            EXPECT_EQ(LiveGameObjectNames(), (std::set<std::string>{"Object 0", "Object 1", "Object 2"}));
            // "while loading" is part of the message for the damaged level, so the intact boot
            // must not log it.
            EXPECT_EQ(log.Count("while loading"), 0u);
        }
        else
        {
            EXPECT_TRUE(LiveGameObjectNames().empty());
            // Exactly one entry: the failure must be reported, and not a second time by another
            // step.
            EXPECT_EQ(log.Count(c.error), 1u);
        }
        EXPECT_TRUE(PlayerCleanup(true));
        PlayerFinalCleanup();
        GetPlayerState() = PlayerState();
    }
    std::filesystem::current_path(working);
}

namespace
{
// Points at the vector of the running test, and is null while no StartupEventRecorder exists.
std::vector<std::string>* g_StartupEvents = nullptr;

// With no recorder alive the event is dropped, so a callback that runs late does not write into a
// vector that is gone.
void RecordStartupEvent(const std::string& event)
{
    if (g_StartupEvents != nullptr)
        g_StartupEvents->push_back(event);
}

void OnManagersLoaded()
{
    RecordStartupEvent("managers loaded");
}
void OnGraphicsInitialized()
{
    RecordStartupEvent("graphics initialised");
}
void OnPlayerQuit()
{
    RecordStartupEvent("player quit");
}
void OnPlayerPause(bool paused)
{
    RecordStartupEvent(paused ? "paused" : "resumed");
}
void OnBeforeObjectsDestroyed()
{
    RecordStartupEvent("before objects destroyed");
}
void OnWorldDestroyed()
{
    RecordStartupEvent("world destroyed");
}
void OnActiveSceneChanged(int previous, int next)
{
    // An ID of 0 means no scene. After the world is destroyed there is no previous scene, so the
    // first level is recorded as "first scene active" too.
    RecordStartupEvent(previous == 0 && next != 0 ? "first scene active" : "scene active");
}
// Counted atomically instead of going into the event vector, which has no lock: wake-ups belong to
// the loading thread, and their number and timing are not fixed.
std::atomic<int> g_LoadingThreadWakeUps{0};
void OnLoadingThreadWakeUp()
{
    g_LoadingThreadWakeUps.fetch_add(1);
}

// List and function are separate template parameters because the callbacks take different
// arguments: none, a bool, or two ints.
template <class List, class Function>
void Enlist(List& list, Function function, bool registering)
{
    if (registering)
        list.Register(function);
    else
        list.Unregister(function);
}

// One function serves both directions, so what is registered is exactly what is unregistered. A
// list added here needs no second edit.
void EnlistStartupRecorders(bool registering)
{
    GlobalCallbacks& lists = GetGlobalCallbacks();
    Enlist(lists.globalManagersLoaded, &OnManagersLoaded, registering);
    Enlist(lists.graphicsInitialized, &OnGraphicsInitialized, registering);
    Enlist(lists.playerQuit, &OnPlayerQuit, registering);
    Enlist(lists.playerPause, &OnPlayerPause, registering);
    Enlist(lists.beforeObjectsDestroyed, &OnBeforeObjectsDestroyed, registering);
    Enlist(lists.worldDestroyed, &OnWorldDestroyed, registering);
    Enlist(lists.activeSceneChanged, &OnActiveSceneChanged, registering);
    Enlist(lists.loadingThreadWakeUp, &OnLoadingThreadWakeUp, registering);
}

// Every list the start-up and shut-down run, registered for one test.
struct StartupEventRecorder
{
    // Keeps a pointer to the caller's vector, so the vector must be declared before the recorder
    // and outlive it. Since that pointer is a single global, only one recorder may exist at a
    // time.
    explicit StartupEventRecorder(std::vector<std::string>& events)
    {
        // Set before registering and cleared after unregistering, so the callbacks have a target
        // for as long as they are in the lists.
        g_StartupEvents = &events;
        EnlistStartupRecorders(true);
    }
    ~StartupEventRecorder()
    {
        EnlistStartupRecorders(false);
        g_StartupEvents = nullptr;
    }
};
}

TEST_F(PlayerStartupTest, TheGlobalCallbackListsRunAtTheirEventsInStartUpOrder)
{
    std::vector<std::string> events;
    // In place before the boot begins, because the managers are loaded as early as
    // PlayerInitEngineNoGraphics.
    StartupEventRecorder recorder(events);
    g_LoadingThreadWakeUps = 0;
    PlayerInitRuntime(0, nullptr);
    testing::internal::CaptureStdout();
    const bool started = PlayerInitEngineNoGraphics(Data(""), m_App) && PlayerInitEngineGraphics();
    if (started)
        PlayerLoadFirstLevelOrVR();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << printed;
    // The second argument decides whether the change is announced. The four calls give "paused",
    // nothing, "paused" and "resumed"; the silent return to 0 is what makes the second pause a
    // real change.
    SetPlayerPause(2, true);
    SetPlayerPause(0, false); // not announced
    SetPlayerPause(2, true);
    SetPlayerPause(0, true);
    EXPECT_TRUE(PlayerCleanup(true));
    PlayerFinalCleanup();
    GetPlayerState() = PlayerState();

    // The initial empty scene becomes active, then the first level replaces
    // the world and becomes active in its turn; the clean-up's own pause is
    // not announced.
    EXPECT_EQ(events, (std::vector<std::string>{"managers loaded", "graphics initialised", "first scene active",
                                                "world destroyed", "first scene active", "paused", "paused", "resumed",
                                                "player quit", "before objects destroyed"}));
    EXPECT_GE(g_LoadingThreadWakeUps.load(), 1) << "the first level went through the loading thread";
}

namespace
{
void OnGraphicsStartup()
{
    // Comes from the graphics start-up list, which EnlistStartupRecorders does not cover, so the
    // test using it clears that list itself.
    RecordStartupEvent("graphics start-up");
}
void OnClearIntermediateRenderers()
{
    RecordStartupEvent("intermediate renderers cleared");
}

// A video texture that says when it is stopped.
class StopRecordingVideoTexture : public BaseVideoTexture
{
public:
    explicit StopRecordingVideoTexture(MemLabel label) : BaseVideoTexture(label) {}
    void Update() override {}
    void Stop() override
    {
        // Asked before the base class stops the texture, and only recorded if it was playing, so
        // stopping an idle one adds no event.
        if (IsPlaying())
            RecordStartupEvent("video stopped");
        BaseVideoTexture::Stop();
    }
};

// The device factory of a machine without OpenGL ES.
GfxDevice* NoGLESDevice(int, bool)
{
    return nullptr;
}
int NoRenderingAPI()
{
    return 0;
}
// A device whose driver reports OpenGL ES 2.0 although ES 3 was asked for.
GfxDevice* OldDriverGLESDevice(int level, bool)
{
    GfxDevice* device = CreateGfxDeviceGLES(level);
    // Overwritten after the device is made, so that whatever its creation stores in the caps
    // cannot replace the 2.0.
    GetGraphicsCaps().gles.majorVersion = 2;
    GetGraphicsCaps().gles.minorVersion = 0;
    return device;
}
}

TEST_F(PlayerStartupTest, StartUpWithGraphicsMakesTheDeviceRunsTheListsAndReleasesTheDeviceAtCleanup)
{
    std::vector<std::string> events;
    StartupEventRecorder recorder(events);
    // Registered before the boot, as the list runs during the graphics start, between "managers
    // loaded" and "graphics initialised".
    ASSERT_TRUE(RegisterGraphicsStartupCallback(&OnGraphicsStartup));
    // Goes straight into the loop steps. The expected events contain its entry only if start-up
    // leaves a step that is already set in place.
    GetPlayerLoopSteps().clearIntermediateRenderers = &OnClearIntermediateRenderers;
    // The EGL display and its rasteriser threads live as long as the
    // process: a device made and deleted first opens them.
    KOVEX_DELETE(CreateGfxDeviceGLES(3), MemLabel::GfxDevice);
    const int threadsBefore = EngineThreadCount();
    PlayerInitRuntime(0, nullptr);
    testing::internal::CaptureStdout();
    const bool started = PlayerInitEngineNoGraphics(Data(""), m_App) && PlayerInitApplicationGraphics();
    if (started)
        PlayerLoadFirstLevelOrVR();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << printed;
    // Spelt the way start-up prints it, as the failure tests below show; with any other spelling
    // this check could never fail.
    EXPECT_EQ(printed.find("intialization failed"), std::string::npos) << printed;

    ASSERT_TRUE(IsGfxDevice());
    // Nothing stands in front of the device here, so the real device and the current one are the
    // same object.
    EXPECT_EQ(GetRealGfxDevice(), &GetGfxDevice());
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_TRUE(TextureIdMapExists());
    EXPECT_NE(GetJobQueue(), nullptr);
    EXPECT_EQ(GetBuiltinResourceManager().GetResources().size(), 71u);
    // The built-in font is the dynamic font the writer stored, with its
    // atlas texture.
    Font* font = GetBuiltinFont();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->m_FontSize, 16);
    EXPECT_TRUE(font->HasCharacter('A'));
    const uint16_t text[] = {'K', 'o', 'v', 'e', 'x'};
    // Having a character and having it in the atlas are different things: caching the five letters
    // is what puts 'K' into the texture for the next check.
    EXPECT_TRUE(font->CacheFontForText(text, 5, 0, 0, {}, 1.0f));
    EXPECT_TRUE(font->HasCharacterInTexture('K', 0, 0));
    ASSERT_NE(static_cast<Texture*>(font->m_Texture), nullptr);
    Scene* level = GetRuntimeSceneManager().GetActiveScene();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetBuildIndex(), 0);
    EXPECT_EQ(level->GetLoadState(), Scene::kLoaded);
    EXPECT_EQ(LiveGameObjectNames(), (std::set<std::string>{"Object 0", "Object 1", "Object 2"}));
    // Leaving play drops the renderers queued for one frame.
    GetGlobalCallbacks().exitPlayMode.Invoke();
    // The quit stops what plays, through the audio module.
    auto* video = KOVEX_NEW(StopRecordingVideoTexture, MemLabel::BaseObject)(MemLabel::BaseObject);
    // Made by hand, so it needs an ID and a Reset before it can play. The test never deletes it
    // and leaves it for clean-up.
    Object::AssignRuntimeInstanceID(video);
    video->Reset();
    video->Play();
    // One temporary render texture still taken, one given back.
    RenderBufferManager& pool = *GetRenderBufferManager();
    // The two sizes differ so that the requests cannot be met by the same texture; after the
    // release below, one counts as taken and one as free.
    RenderTexture* taken = pool.GetTempBuffer(16, 16, 0, 0, 0, 1, 1);
    RenderTexture* free = pool.GetTempBuffer(32, 32, 0, 0, 0, 1, 1);
    ASSERT_NE(taken, nullptr);
    ASSERT_NE(free, nullptr);
    pool.ReleaseTempBuffer(free);
    ASSERT_EQ(pool.GetTakenCount(), 1u);
    ASSERT_EQ(pool.GetFreeCount(), 1u);

    EXPECT_TRUE(PlayerCleanup(true));
    // Read through the reference obtained before clean-up: the pool itself outlasts PlayerCleanup
    // and only its contents go.
    EXPECT_EQ(pool.GetTakenCount(), 0u) << "the pool forgets the textures the clean-up destroyed";
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetRealGfxDevice(), nullptr);
    EXPECT_FALSE(TextureIdMapExists());
    EXPECT_EQ(GetJobQueue(), nullptr);
    // The list for leaving play is emptied with graphics.
    GetGlobalCallbacks().exitPlayMode.Invoke();
    PlayerFinalCleanup();
    GetPlayerState() = PlayerState();
    // The recorder's destructor undoes only the callback lists, so the start-up list, the loop
    // step and the device environment are put back by hand.
    ClearGraphicsStartupCallbacks();
    GetPlayerLoopSteps().clearIntermediateRenderers = nullptr;
    GetGfxDeviceEnvironment() = GfxDeviceEnvironment();
    EXPECT_EQ(EngineThreadCount(), threadsBefore) << "every engine thread is joined";

    // "intermediate renderers cleared" appears once although exitPlayMode was invoked twice,
    // because the second call came after graphics had emptied the list.
    EXPECT_EQ(events, (std::vector<std::string>{"managers loaded", "graphics start-up", "graphics initialised",
                                                "first scene active", "world destroyed", "first scene active",
                                                "intermediate renderers cleared", "video stopped", "player quit",
                                                "before objects destroyed"}));
}

// The player settings' multithreaded-rendering switch puts the client device
// in front of the GLES device; off, the GLES device is used directly.
TEST_F(PlayerStartupTest, ThePlayerSettingChoosesTheThreadedDevice)
{
    KOVEX_DELETE(CreateGfxDeviceGLES(3), MemLabel::GfxDevice);
    for (const bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        // Each pass starts from a default environment, so the choice made in the threaded pass
        // does not carry over into the direct one.
        GetGfxDeviceEnvironment() = GfxDeviceEnvironment();
        PlayerInitRuntime(0, nullptr);
        testing::internal::CaptureStdout();
        bool started = PlayerInitEngineNoGraphics(Data(""), m_App);
        EXPECT_EQ(GetBuiltinFont(), nullptr) << "no built-in resources before graphics";
        // The setting can only be changed in this gap: the player settings arrive with the
        // managers, and the graphics start that follows already reads them.
        if (started)
            GetPlayerSettings().m_MobileMTRendering = threaded;
        started = started && PlayerInitApplicationGraphics();
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started) << printed;
        // The cast gives null for a plain GLES device, so the one pointer answers which kind of
        // device was made and guards the client checks below.
        GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&GetGfxDevice());
        EXPECT_EQ(client != nullptr, threaded);
        EXPECT_EQ(GetGfxThreadingMode(), threaded ? int(kGfxThreadingModeThreaded) : int(kGfxThreadingModeNone));
        EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES3x);
        // Asked for before the table was filled and kept from the start
        // before, the built-in font is still found in this start.
        Font* font = GetBuiltinFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(GetBuiltinFont(), font);
        if (client != nullptr)
        {
            EXPECT_TRUE(client->IsThreaded());
            // With a client in front, the current device is the client and the real one is the
            // device it wraps; in the direct pass they are one object.
            EXPECT_EQ(GetRealGfxDevice(), client->GetWrappedDevice());
            EXPECT_NE(printed.find("GfxDevice: creating device client; threaded=1"), std::string::npos) << printed;
        }
        EXPECT_TRUE(PlayerCleanup(true));
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_EQ(GetRealGfxDevice(), nullptr);
        PlayerFinalCleanup();
        GetPlayerState() = PlayerState();
    }
    GetGfxDeviceEnvironment() = GfxDeviceEnvironment();
}

TEST_F(PlayerStartupTest, ADeviceThatCannotBeMadeIsReportedAndTheEngineStillShutsDown)
{
    // A null entry installs no function for that hook, so each case breaks exactly one of the two
    // steps: choosing an API or making the device.
    struct Case
    {
        const char* what;
        int (*api)();
        GfxDevice* (*factory)(int, bool);
    };
    const Case cases[] = {
        {"no rendering API", &NoRenderingAPI, nullptr},
        {"the OpenGL ES device fails", nullptr, &NoGLESDevice},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        GetGfxDeviceEnvironment() = GfxDeviceEnvironment();
        GetGfxDeviceEnvironment().getRenderingAPI = entry.api;
        GetGfxDeviceEnvironment().createGLESDevice = entry.factory;
        PlayerInitRuntime(0, nullptr);
        testing::internal::CaptureStdout();
        const bool managers = PlayerInitEngineNoGraphics(Data(""), m_App);
        // Kept apart from the managers' result, because the test needs the managers to succeed and
        // only the graphics to fail.
        const bool graphics = managers && PlayerInitApplicationGraphics();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(managers) << printed;
        EXPECT_FALSE(graphics);
        // The complete output after PlayerInitRuntime, the same for both cases.
        EXPECT_EQ(printed, "   gfx device intialization failed\n");
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_TRUE(GetBuiltinResourceManager().GetResources().empty()) << "graphics never started";
        EXPECT_TRUE(PlayerCleanup(true));
        PlayerFinalCleanup();
        GetPlayerState() = PlayerState();
    }
    GetGfxDeviceEnvironment() = GfxDeviceEnvironment();
}

TEST_F(PlayerStartupTest, AnUnsupportedGPUStopsGraphicsStartUpWithTheCapsTextAndTheDeviceIsStillReleased)
{
    GetGfxDeviceEnvironment() = GfxDeviceEnvironment();
    // Unlike the cases before, a device does get made here; it is turned down afterwards because
    // of the version in its caps.
    GetGfxDeviceEnvironment().createGLESDevice = &OldDriverGLESDevice;
    PlayerInitRuntime(0, nullptr);
    testing::internal::CaptureStdout();
    const bool managers = PlayerInitEngineNoGraphics(Data(""), m_App);
    const bool graphics = managers && PlayerInitApplicationGraphics();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(managers) << printed;
    EXPECT_FALSE(graphics);
    const std::string refused = "PlayerInitEngineGraphics: GPU not supported; OpenGL ES 3.0 is required.";
    ASSERT_NE(printed.find(refused), std::string::npos) << printed;
    // "2.0" is the version OldDriverGLESDevice put into the caps. The closing line lacks the word
    // "device", which separates this failure from the one where no device was made.
    EXPECT_TRUE(printed.ends_with("only supports OpenGL 2.0\n   gfx intialization failed\n")) << printed;
    // The refused device is still installed when start-up gives up, and releasing it is left to
    // PlayerCleanup.
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_TRUE(PlayerCleanup(true));
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetRealGfxDevice(), nullptr);
    PlayerFinalCleanup();
    GetPlayerState() = PlayerState();
    GetGfxDeviceEnvironment() = GfxDeviceEnvironment();
}

TEST_F(PlayerStartupTest, TheEnginesGraphicsStartLoadsTheAlwaysIncludedShadersAndNoOtherHiddenOne)
{
    // The graphics settings and the hidden shaders are written by their own
    // classes.
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    // Replaces the hook as DataWriterHooks does, with the shader and render loop classes added to
    // the same two groups.
    hooks.registerClasses = []
    {
        RegisterShaderRuntimeClasses();
        RegisterTextureClasses();
        RegisterTextClasses();
        RegisterRenderLoopClasses();
    };
    InitializeObjectModel(hooks);
    EngineDataDescription description;
    // The folder from SetUp is written over with this description, which names one hidden shader
    // to include.
    description.alwaysIncludedShaders = {"Hidden/CubeBlur"};
    std::string error;
    const bool written = WriteEngineDataFolder(Data(""), description, error);
    CleanupObjectModel();
    ASSERT_TRUE(written) << error;

    // Seen as the engine's graphics start ends, before the remaining
    // managers (the script mapper, which names every hidden shader) load.
    PlayerInitRuntime(0, nullptr);
    testing::internal::CaptureStdout();
    // InitializeEngineGraphics is called directly in place of PlayerInitEngineGraphics, so the
    // boot stops at the point the test wants to look at.
    const bool started = PlayerInitEngineNoGraphics(Data(""), m_App) && InitializeEngineGraphics();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << printed;
    // Looked for without loading: the instance IDs of the built-in file's
    // objects, then whether each object is in memory.
    auto loadedShaderName = [](const char* name) -> std::string
    {
        for (const HiddenShaderText& text : GetHiddenShaderTexts())
            if (std::strcmp(text.name, name) == 0)
            {
                const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(
                    "library/kovex default resources", text.localID);
                // Searches only the objects already in memory. A lookup that loads on demand would
                // bring the shader in and make the check meaningless.
                auto* shader = dynamic_cast<Shader*>(FindInstanceIDInMap(id));
                return shader != nullptr ? shader->GetName() : "not loaded";
            }
        return "no such hidden shader";
    };
    EXPECT_EQ(loadedShaderName("Hidden/CubeBlur"), "Hidden/CubeBlur");
    EXPECT_EQ(loadedShaderName("Hidden/CubeBlend"), "not loaded") << "one not included waits for its first use";
    EXPECT_TRUE(PlayerCleanup(true));
    PlayerFinalCleanup();
    GetPlayerState() = PlayerState();
}

namespace
{
// A screen of a size whose PNG takes a while to encode, read back as noise
// (which does not compress), so that a save not waited for is still busy
// when clean-up would return.
class BigNoiseScreen : public ScreenManager
{
public:
    // At four bytes a pixel, 2048 x 1536 gives 12582912 bytes of noise to encode.
    int GetWidth() const override { return 2048; }
    int GetHeight() const override { return 1536; }
};

class NoiseDevice : public RecordingGfxDevice
{
public:
    bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba32) override
    {
        // A fixed seed gives the same picture in every run. The top byte of the state is used
        // because the low bits of such a generator repeat after short periods.
        uint32_t state = 12345;
        for (size_t i = 0; i < static_cast<size_t>(width) * height * 4; ++i)
        {
            state = state * 1664525u + 1013904223u;
            rgba32[i] = static_cast<uint8_t>(state >> 24);
        }
        return true;
    }
};

// The callback takes no arguments, so the path reaches it through this pointer, which the test
// must set before clean-up runs.
std::string* g_CapturePath = nullptr;

// A capture taken as the objects go, just before the rest of clean-up.
void CaptureAsObjectsAreDestroyed()
{
    // Screen and device live on this function's stack, so the previous ones have to be back in
    // place before it returns. The save may go on afterwards and must not need either of them.
    BigNoiseScreen screen;
    NoiseDevice device;
    ScreenManager* previousScreen = GetScreenManagerPtr();
    // The unchecked getter is used because this boot starts no graphics, so there may be no device
    // to remember.
    GfxDevice* previousDevice = GetUncheckedGfxDevice();
    SetScreenManager(&screen);
    SetGfxDevice(&device);
    // The request only notes the path; the call after it reads the pixels and starts the save.
    RequestScreenCapture(*g_CapturePath, 1);
    CaptureScreenIfRequested();
    SetGfxDevice(previousDevice);
    SetScreenManager(previousScreen);
}
}

TEST_F(PlayerStartupTest, CleanupWaitsForTheCaptureBeingSaved)
{
    std::string path = m_App + "/shot.png";
    g_CapturePath = &path;
    // Registered before the boot, and run by PlayerCleanup, so the save begins while clean-up is
    // already under way.
    GetGlobalCallbacks().beforeObjectsDestroyed.Register(&CaptureAsObjectsAreDestroyed);
    PlayerInitRuntime(0, nullptr);
    testing::internal::CaptureStdout();
    const bool started = PlayerInitEngineNoGraphics(Data(""), m_App);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << printed;
    EXPECT_TRUE(PlayerCleanup(true));
    GetGlobalCallbacks().beforeObjectsDestroyed.Unregister(&CaptureAsObjectsAreDestroyed);

    // The whole file is there the moment clean-up returns.
    png_image image;
    // libpng's simplified API expects a zeroed structure with the version filled in before the
    // first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << "no complete PNG header";
    // Set after the header is read and before the size is computed. RGB takes three bytes a pixel,
    // so the buffer holds 2048 x 1536 x 3 = 9437184 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Decodes every row, so a file that has a good header but ends early fails here.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << "the PNG was cut short";
    EXPECT_EQ(image.width, 2048u);
    EXPECT_EQ(image.height, 1536u);
    // Comes after the file has been checked. Waiting earlier would finish the save and hide a
    // clean-up that had returned too soon.
    WaitForScreenCaptureSave();
    PlayerFinalCleanup();
    GetPlayerState() = PlayerState();
    // The path is a local of this test, so the global must not keep pointing at it.
    g_CapturePath = nullptr;
}
