/*
 * Loads scenes from a data folder written afresh for each fixture test and checks what a load does
 * to the world: which game objects live, which scene is active, which roots and managers it has
 * and what is logged. SetUp writes the folder, then creates the persistent manager, the global
 * managers and the scene manager, in that order, as each needs the one before. The loading tests
 * start from an empty scene and bring in a level as the first level, additively or as a single
 * scene. They follow objects by instance ID, which can still be looked up once the object is gone.
 * The last test needs no fixture and checks the two clean-up hooks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <filesystem>
#include <set>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Loading/SceneActivationHooks.h"
#include "Runtime/Loading/SceneLoadCleanupHooks.h"
#include "Runtime/Loading/Objects/GlobalManagerLoading.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/CloneObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/Runtime/Loading/LiveObjects.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/Runtime/Serialize/FileSystemFolderTest.h"
#include "tests/support/sandbox/TemporarySandbox.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
// Collects IDs and not pointers, because destroying one object can take others on the list with
// it, such as a child with its parent. Those are then looked up as null and skipped.
void DestroyEveryGameObject()
{
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    Object::FindAllDerivedObjects(kClassGameObject, ids);
    for (int32_t id : ids)
        if (Object* object = InstanceIDToObject(id))
            DestroyObjectImmediateChecked(object, true);
}

void DestroyManagerSlots()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        if (GameManager* manager = GetGlobalManager(slot))
        {
            // The slot is emptied before the manager is destroyed, so that nothing can reach a
            // half-destroyed manager through it.
            SetGlobalManager(slot, nullptr);
            DestroySingleObject(manager);
        }
}

// Returns false when the status has not been seen within 20 seconds. The main thread stays in this
// loop, so no step of its own can integrate the operation meanwhile and carry it past kPerformed.
bool WaitUntilPerformed(PreloadManagerOperation& operation)
{
    // Bounded in real time: the loading thread does not follow the
    // virtual clock.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit)
    {
        if (operation.GetStatus() == PreloadManagerOperation::kPerformed)
            return true;
        std::this_thread::yield();
    }
    return false;
}

// The data folder of a build of two scenes whose first level holds three
// root game objects, loaded as far as the global managers.
class SceneLoadFixture : public FileSystemFolderTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the paths from Data() are built on its folder.
        FileSystemFolderTest::SetUp();
        // Reset here and again in TearDown, so that a shared defaults object does not carry over
        // from one test to the next.
        NSUserDefaults::resetStandardUserDefaults();
        PreloadManager::SetWaitSleepSeconds(0);
        EngineDataDescription description;
        // The position in this list is the build index: Main is 0 and Stage is 1, which gives the
        // file names level0 and level1 with sharedassets0 and sharedassets1.
        description.scenes = {"Assets/Scenes/Main.scene", "Assets/Scenes/Stage.scene"};
        description.firstLevelGameObjects = 3;
        // Called after the fixture's own values are filled in and before the folder is written, so
        // an override can add to them or change them.
        Describe(description);
        std::string error;
        ASSERT_TRUE(WriteEngineDataFolder(Data(""), description, error)) << error;
        InitPersistentManager();
        // Both loading functions return an error text, and an empty one means success. The
        // assertion then prints the text on failure.
        ASSERT_EQ(PreloadGlobalManagers(Data("globalgamemanagers")), "");
        ASSERT_EQ(LoadGlobalManagers(Data("globalgamemanagers"), Data("globalgamemanagers.assets"), ~0u), "");
        CreateRuntimeSceneManager();
    }
    void TearDown() override
    {
        // The preload manager goes first, so that its thread and its queued operations are gone
        // before the scenes, the objects and the persistent manager they work with.
        DeletePreloadManager();
        DeleteRuntimeSceneManager();
        // Whatever a test left alive is destroyed here, since the tests count and name all live
        // game objects and would otherwise see those of an earlier one.
        DestroyEveryGameObject();
        DestroyManagerSlots();
        CleanupPersistentManager();
        SetPersistentObjectProvider(&GetStoredObjects());
        PreloadManager::SetWaitSleepSeconds(0.010);
        NSUserDefaults::resetStandardUserDefaults();
        FileSystemFolderTest::TearDown();
    }
    // What a fixture adds to the build's description.
    virtual void Describe(EngineDataDescription&) {}
    // An empty name gives the data folder itself, with a slash at the end.
    std::string Data(const char* name) const { return m_Folder + "/Data/" + name; }

    // The scene is handed out at once, while it is still loading. The caller gets a reference to
    // the operation and has to release it.
    LoadSceneOperation* LoadFirstLevelAsync(int mode, Scene** scene)
    {
        return GetRuntimeSceneManager().LoadSceneAsync("Assets/Scenes/Main.scene", Data("level0"),
                                                       Data("sharedassets0.assets"), 0, mode, false, scene);
    }

    // Members and not locals of SetUp, so that both are in place before SetUp runs and last until
    // after TearDown.
    TemporarySandbox sandbox;
    VirtualClock clock;
};

// The first level also holds "Lost", a game object written without its
// Transform.
class LostTransformFixture : public SceneLoadFixture
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        EngineDataDescription::ScriptedObject lost;
        lost.name = "Lost";
        lost.componentFields = [](Kovex::GameObject& gameObject)
        {
            // The pointer is fetched first, as the game object can no longer give it once the
            // entry is removed. The entry goes before the Transform is destroyed, so that the game
            // object does not keep one for a dead component.
            Kovex::Component* transform = gameObject.GetTransform();
            gameObject.RemoveComponentEntry(0);
            DestroySingleObject(transform);
        };
        description.firstLevelScripts.push_back(lost);
    }
};

// Returns the first match in the order of the search, or null. The search is limited to game
// objects, which is what makes the static_cast valid.
Kovex::GameObject* FindGameObjectNamed(const char* name)
{
    dynamic_array<Object*> gameObjects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassGameObject, gameObjects);
    for (Object* object : gameObjects)
        if (std::string(object->GetName()) == name)
            return static_cast<Kovex::GameObject*>(object);
    return nullptr;
}
}

TEST_F(LostTransformFixture, AGameObjectThatLostItsTransformLoadsAsARootAndUnloads)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.CreateEmptyScene();
    LogCapture capture;
    Scene* scene = scenes.LoadScene("Assets/Scenes/Main.scene", Data("level0"), Data("sharedassets0.assets"), 0,
                                    LoadSceneOperation::kLoadAdditive);
    EXPECT_EQ(capture.CountExactly("Transform component could not be found on game object. Adding one!"), 1u);
    Kovex::GameObject* lost = FindGameObjectNamed("Lost");
    ASSERT_NE(lost, nullptr);
    // The one component is the Transform added during the load, as the file holds none for this
    // object.
    ASSERT_EQ(lost->GetComponentCount(), 1);
    EXPECT_EQ(lost->GetComponentClassIDAtIndex(0), kClassTransform);
    const int32_t transformID = lost->GetComponentAtIndex(0).GetInstanceID();
    // The list holds the instance IDs of Transforms and not of game objects, so it is searched for
    // transformID.
    const std::vector<int32_t>& roots = scene->GetRoots();
    // Three from the fixture's description and the one that lost its Transform.
    EXPECT_EQ(roots.size(), 4u);
    EXPECT_NE(std::find(roots.begin(), roots.end(), transformID), roots.end()) << "the mended one is a root";
    EXPECT_EQ(scenes.FindSceneOfRoot(transformID), scene);

    // Unloading destroys it with the scene's other roots.
    const int32_t lostID = lost->GetInstanceID();
    // The empty scene made at the start is still there after an additive load, so this is not the
    // last scene and can be unloaded.
    EXPECT_TRUE(scenes.UnloadScene(*scene));
    EXPECT_EQ(InstanceIDToObject(lostID), nullptr);
    EXPECT_EQ(InstanceIDToObject(transformID), nullptr);
    EXPECT_EQ(LiveGameObjectNames(), std::set<std::string>{});
}

TEST_F(SceneLoadFixture, TheFirstLevelActivatesOneStepAfterLoadingAndOnlyWhenAllowed)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    Scene* initial = scenes.CreateEmptyScene();
    ASSERT_EQ(scenes.GetActiveScene(), initial);
    Scene* scene = nullptr;
    LoadSceneOperation* operation = LoadFirstLevelAsync(LoadSceneOperation::kLoadFirstLevel, &scene);
    // Refused before the first step, while the loading thread is not yet running, so that no
    // activation can slip in.
    operation->SetAllowSceneActivation(false);
    EXPECT_EQ(scene->GetLoadState(), Scene::kLoading);
    EXPECT_EQ(scene->GetName(), "Main");
    EXPECT_EQ(scene->GetSharedAssetsPath(), Data("sharedassets0.assets"));

    PreloadManager& preload = GetPreloadManager();
    EXPECT_FALSE(preload.UpdatePreloadingSingleStep(0, 0)); // starts "KovexPreload"
    ASSERT_TRUE(WaitUntilPerformed(*operation));
    // Loading alone brings the progress to 0.9; the rest comes with the activation, after which it
    // is 1.0.
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_EQ(LiveGameObjectNames(), std::set<std::string>{}) << "nothing is registered before activation";

    // The first finished slice defers activation; later ones wait for
    // permission, however many steps run.
    for (int step = 0; step < 3; ++step)
    {
        EXPECT_FALSE(preload.UpdatePreloadingSingleStep(0, 4)) << step;
        EXPECT_FALSE(operation->IsDone());
    }
    operation->SetAllowSceneActivation(true);
    // The deferred slice was used up in the loop above, so with permission given a single step
    // activates the scene and returns true.
    EXPECT_TRUE(preload.UpdatePreloadingSingleStep(0, 4));
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    // Gives back the test's own reference. The operation may be gone after this, so all checks on
    // it come before.
    operation->Release();

    EXPECT_EQ(LiveGameObjectNames(), (std::set<std::string>{"Object 0", "Object 1", "Object 2"}));
    EXPECT_EQ(scene->GetLoadState(), Scene::kLoaded);
    EXPECT_EQ(scene->GetRoots().size(), 3u);
    ASSERT_EQ(scenes.GetScenes(), std::vector<Scene*>{scene}) << "the initial scene went with the old world";
    EXPECT_EQ(scenes.GetActiveScene(), scene);
    // The level's own managers, read from its file, are installed.
    for (int slot : {kRenderSettings, kLightmapSettings})
    {
        ASSERT_NE(GetGlobalManager(slot), nullptr) << slot;
        EXPECT_FALSE(GetGlobalManager(slot)->IsPersistent()) << "scene objects get preallocated IDs";
    }
    EXPECT_FALSE(GetPersistentManager().IsFileOpen(Data("level0").c_str())) << "closed after the load";

    LogCapture capture;
    // Main is the only scene left, so the unload is refused: one message is logged and the scene
    // stays loaded.
    EXPECT_FALSE(scenes.UnloadScene(*scene));
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"Unloading the last scene Main(index: 0), is not supported. Please use "
                                       "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to "
                                       "another scene."});
    EXPECT_EQ(scene->GetLoadState(), Scene::kLoaded);
}

namespace
{
// What a single activation asks of the shell and the audio module before it
// destroys the previous scene, and the level-loaded callbacks after: each
// call noted with whether the game object watched was still alive then.
struct ActivationJournal
{
    int32_t watchedID = 0;
    std::vector<std::string> calls;
    void Add(const char* call)
    {
        // The lookup is made at the moment of the call and gives null once the object is
        // destroyed. The keyboard call, for example, is noted as "hide keyboard before" while the
        // old world is still alive.
        calls.push_back(std::string(call) + (InstanceIDToObject(watchedID) != nullptr ? " before" : " after"));
    }
};
// The hooks and callbacks are lambdas without captures, so they reach the journal through this
// global. It has to point at a journal for as long as they or JournalAudio are installed.
ActivationJournal* g_ActivationJournal = nullptr;

// Notes the stopping and the pausing of video textures and does nothing else; the other methods
// return null, false or 0. Stopping is noted too, so that the expected list shows that an
// activation pauses the textures and does not stop them.
class JournalAudio final : public IAudio
{
public:
    void SetPause(bool) override {}
    void SetPausedByPlayer(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override { g_ActivationJournal->Add("stop video textures"); }
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override { g_ActivationJournal->Add("pause video textures"); }
    void VideoTextureSweepA() override {}
    void VideoTextureSweepB() override {}
    AudioClip* CreateAudioClipFromWebStream(WWW*, bool, bool, int) override { return nullptr; }
    bool IsFormatSupported(const char*) override { return false; }
    FMOD::DSP* GetOrCreateDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) override { return nullptr; }
    void DestroyAudioCustomFilter(AudioCustomFilter*) override {}
    FMOD::DSP* GetDSP(AudioCustomFilter*) override { return nullptr; }
    int SetDSPBypass(FMOD::DSP*, bool) override { return 0; }
    void AwakeAudioManager(int) override {}
};
}

TEST_F(SceneLoadFixture, ASingleActivationHidesTheKeyboardPausesVideoTexturesAndTellsTheLevelLoadedCallbacks)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.CreateEmptyScene();
    // Loaded before the journal and the hooks are in place, so this activation leaves no entries.
    scenes.LoadScene("Assets/Scenes/Main.scene", Data("level0"), Data("sharedassets0.assets"), 0,
                     LoadSceneOperation::kLoadFirstLevel);
    ActivationJournal journal;
    g_ActivationJournal = &journal;
    JournalAudio audio;
    IAudio* const savedAudio = GetIAudio();
    SetIAudio(&audio);
    // The hooks are shared by the whole process and reached by reference. The copy below is what
    // puts them back at the end for later tests.
    SceneActivationHooks& hooks = GetSceneActivationHooks();
    const SceneActivationHooks savedHooks = hooks;
    hooks.hideKeyboard = [] { g_ActivationJournal->Add("hide keyboard"); };
    // Kept in a variable, because Unregister has to be given the same callback as Register.
    GlobalEventCallback levelLoaded = [] { g_ActivationJournal->Add("level loaded"); };
    GetGlobalCallbacks().sceneLoading.Register(levelLoaded);

    // Created after the first level, so it belongs to the world that the single load destroys.
    // Only its ID is kept, since a pointer would dangle by then.
    journal.watchedID = CreateGameObject("Old", {"Transform"})->GetInstanceID();
    scenes.LoadScene("Assets/Scenes/Main.scene", Data("level0"), Data("sharedassets0.assets"), 0,
                     LoadSceneOperation::kLoadAdditive);
    EXPECT_EQ(journal.calls, std::vector<std::string>{}) << "an additive load keeps the world as it is";
    scenes.LoadScene("Assets/Scenes/Main.scene", Data("level0"), Data("sharedassets0.assets"), 0,
                     LoadSceneOperation::kLoadSingle);
    EXPECT_EQ(InstanceIDToObject(journal.watchedID), nullptr);
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"hide keyboard before", "pause video textures before", "level loaded after"}));

    // Everything installed is taken out again before the journal and the audio object, both
    // locals, go out of scope.
    GetGlobalCallbacks().sceneLoading.Unregister(levelLoaded);
    hooks = savedHooks;
    SetIAudio(savedAudio);
    g_ActivationJournal = nullptr;
}

TEST_F(SceneLoadFixture, ASingleLoadReplacesTheWorldButKeepsWhatMustSurvive)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.CreateEmptyScene();
    Scene* first = scenes.LoadScene("Assets/Scenes/Main.scene", Data("level0"), Data("sharedassets0.assets"), 0,
                                    LoadSceneOperation::kLoadFirstLevel);
    ASSERT_EQ(scenes.GetActiveScene(), first);

    // Keeper is to survive and take its child along, and Gone has nothing to protect it. Marked
    // gets hide flag 4 before it is kept, so the checks after the load can tell a mark that was
    // there before from one that was set just for the load.
    Kovex::GameObject* keeper = CreateGameObject("Keeper", {"Transform"});
    Kovex::GameObject* gone = CreateGameObject("Gone", {"Transform"});
    Kovex::GameObject* marked = CreateGameObject("Marked", {"Transform"});
    marked->SetHideFlags(4);
    Kovex::GameObject* child = CreateGameObject("Child", {"Transform"});
    dynamic_cast<Transform*>(child->GetTransform())->SetParent(dynamic_cast<Transform*>(keeper->GetTransform()));
    {
        LogCapture capture;
        // Refused because Child now has a parent. It survives the load all the same, as part of
        // Keeper's hierarchy.
        EXPECT_FALSE(scenes.DontDestroyOnLoad(*child->GetTransform()));
        EXPECT_EQ(capture.Messages(), std::vector<std::string>{"DontDestroyOnLoad only work for root GameObjects or "
                                                               "components on root GameObjects."});
    }
    // A root can be given by a component, as here, or by its game object, as on the next line.
    EXPECT_TRUE(scenes.DontDestroyOnLoad(*keeper->GetTransform()));
    EXPECT_TRUE(scenes.DontDestroyOnLoad(*marked));
    // Taken before the load, because the pointer to the destroyed object may not be used after it.
    const int32_t goneID = gone->GetInstanceID();
    const int32_t keeperID = keeper->GetInstanceID();

    Scene* second = scenes.LoadScene("Assets/Scenes/Main.scene", Data("level0"), Data("sharedassets0.assets"), 0,
                                     LoadSceneOperation::kLoadSingle);
    EXPECT_EQ(InstanceIDToObject(goneID), nullptr);
    // Compares the pointer as well, so Keeper has to be the very same object and not a new one
    // under its ID.
    ASSERT_EQ(InstanceIDToObject(keeperID), keeper);
    EXPECT_EQ(keeper->GetHideFlags() & 4, 0u) << "the keep mark is taken off again";
    EXPECT_EQ(marked->GetHideFlags() & 4, 4u) << "a mark it had before stays";
    EXPECT_EQ(LiveGameObjectNames(),
              (std::set<std::string>{"Child", "Keeper", "Marked", "Object 0", "Object 1", "Object 2"}));
    // Both loads bring in objects of the same names, so the set of names cannot tell old from new.
    // The scene list shows that the first scene is gone.
    EXPECT_EQ(scenes.GetScenes(), std::vector<Scene*>{second});
    EXPECT_EQ(scenes.GetActiveScene(), second);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued()) << "the unload of unused assets ran too";

    // A kept object destroyed meanwhile leaves the kept list.
    DestroyObjectImmediateChecked(keeper, true);
    std::set<int32_t> kept;
    scenes.CollectKeptObjects(kept);
    EXPECT_EQ(kept.count(keeperID), 0u);
    EXPECT_EQ(kept.count(marked->GetInstanceID()), 1u);
}

TEST_F(SceneLoadFixture, ScenesAreResolvedByNameOrIndexAndUnknownOnesRefused)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    const std::string unknown =
        "Scene '%s' (%d) couldn't be loaded because it has not been added to the build settings or the AssetBundle "
        "has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings...";
    struct Case
    {
        const char* name;
        int index;
        bool resolved;
        const char* path;
        const char* message;
    };
    // A lookup by name goes with index -1, and a lookup by index with an empty name. The build has
    // the scenes 0 and 1, so 5 lies past the end.
    const Case cases[] = {
        {"Stage", -1, true, "Assets/Scenes/Stage.scene", nullptr},
        {"", 1, true, "Assets/Scenes/Stage.scene", nullptr},
        {"", 5, false, "", nullptr},
        {"Nowhere", -1, false, "", "Nowhere|-1"},
        // A negative index other than "by name" is refused, not read
        // before the start of the scene list.
        {"", -3, false, "", "|-3"},
    };
    for (const Case& entry : cases)
    {
        LogCapture capture;
        // Made anew for each case, since a refused lookup is expected to leave the path empty and
        // an older result would hide that.
        ResolvedScene resolved;
        EXPECT_EQ(scenes.ResolveScene(entry.name, entry.index, resolved), entry.resolved) << entry.index;
        EXPECT_EQ(resolved.path, entry.path);
        if (entry.resolved)
        {
            // Both cases that resolve mean Stage, which has index 1. The file names come without
            // the data folder in front.
            EXPECT_EQ(resolved.levelFile, "level1");
            EXPECT_EQ(resolved.sharedAssetsPath, "sharedassets1.assets");
        }
        std::vector<std::string> expected;
        if (entry.message != nullptr)
        {
            // The name and the index are packed into one string and split at the bar: "Nowhere|-1"
            // gives Nowhere and -1, and "|-3" gives an empty name and -3.
            const std::string parts = entry.message;
            const std::string name = parts.substr(0, parts.find('|'));
            const int index = std::stoi(parts.substr(parts.find('|') + 1));
            char text[512];
            // The text is about 200 characters long, so it fits into the 512 bytes with these
            // short names; snprintf would cut off a longer one.
            std::snprintf(text, sizeof(text), unknown.c_str(), name.c_str(), index);
            expected.push_back(text);
        }
        // For a scene that resolves the expected list is empty, so this also checks that a
        // successful lookup logs nothing.
        EXPECT_EQ(capture.Messages(), expected) << entry.name << " " << entry.index;
    }
}

TEST_F(SceneLoadFixture, AnAdditiveLoadKeepsTheWorldAndASecondSceneCanBeUnloaded)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.CreateEmptyScene();
    Scene* first = scenes.LoadScene("Assets/Scenes/Main.scene", Data("level0"), Data("sharedassets0.assets"), 0,
                                    LoadSceneOperation::kLoadFirstLevel);
    GameManager* firstRenderSettings = GetGlobalManager(kRenderSettings);
    Kovex::GameObject* extra = CreateGameObject("Extra", {"Transform"});
    const int32_t extraID = extra->GetInstanceID();
    // A root made at run time joins the latest scene.
    EXPECT_EQ(scenes.FindSceneOfRoot(extra->GetTransform()->GetInstanceID()), first);

    // The same level a second time. Its object names repeat those of the first scene, so the
    // checks go by counts, IDs and scene pointers.
    Scene* added = scenes.LoadScene("Assets/Scenes/Main.scene", Data("level0"), Data("sharedassets0.assets"), 0,
                                    LoadSceneOperation::kLoadAdditive);
    EXPECT_EQ(scenes.GetScenes(), (std::vector<Scene*>{first, added}));
    EXPECT_EQ(scenes.GetActiveScene(), first) << "an additive scene does not become active";
    EXPECT_EQ(GetGlobalManager(kRenderSettings), firstRenderSettings) << "nor installs its managers";
    EXPECT_NE(InstanceIDToObject(extraID), nullptr);
    EXPECT_EQ(added->GetRoots().size(), 3u);
    dynamic_array<Object*> gameObjects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassGameObject, gameObjects);
    EXPECT_EQ(gameObjects.size(), 7u) << "three of each scene and the extra one";

    // Unloading the active one of two makes the other active and destroys
    // its roots, the extra one among them.
    static int unloadedHandle;
    // Static, so that a lambda without captures can set it. It is reset here because it would keep
    // its value if the test ran again in the same process.
    unloadedHandle = 0;
    SceneUnloadedCallback recordUnload = [](int handle) { unloadedHandle = handle; };
    GetGlobalCallbacks().sceneUnloaded.Register(recordUnload);
    EXPECT_TRUE(scenes.UnloadScene(*first));
    GetGlobalCallbacks().sceneUnloaded.Unregister(recordUnload);
    EXPECT_EQ(unloadedHandle, first->GetHandle());
    // The Scene object outlives its unloading and stays listed as not loaded until RemoveScene
    // takes it off, so the pointer can still be read here. It is not used after that.
    EXPECT_EQ(first->GetLoadState(), Scene::kNotLoaded);
    EXPECT_EQ(scenes.GetActiveScene(), added);
    gameObjects.clear();
    Object::FindObjectsOfType(kClassGameObject, gameObjects);
    // Of the seven, the first scene's three and the extra one are gone, which leaves the three of
    // the added scene.
    EXPECT_EQ(gameObjects.size(), 3u);
    EXPECT_EQ(InstanceIDToObject(extraID), nullptr);
    EXPECT_TRUE(scenes.RemoveScene(*first));
    EXPECT_EQ(scenes.GetScenes(), std::vector<Scene*>{added});
}

TEST_F(SceneLoadFixture, OnlyRootsAreListedInAScene)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    Scene* scene = scenes.CreateEmptyScene();
    Kovex::GameObject* parent = CreateGameObject("Parent", {"Transform"});
    Kovex::GameObject* child = CreateGameObject("Child", {"Transform"});
    Transform* parentTransform = dynamic_cast<Transform*>(parent->GetTransform());
    Transform* childTransform = dynamic_cast<Transform*>(child->GetTransform());
    // Returns a set, so that the comparisons do not depend on the order of the list.
    auto rootsOf = [](const Scene& of)
    {
        std::set<int32_t> roots;
        for (int32_t id : of.GetRoots())
            roots.insert(id);
        return roots;
    };
    // Neither has a parent yet, so both are roots of the one scene there is.
    EXPECT_EQ(rootsOf(*scene), (std::set<int32_t>{parentTransform->GetInstanceID(), childTransform->GetInstanceID()}));

    // Gaining a parent leaves the list, losing it joins the active scene.
    ASSERT_TRUE(childTransform->SetParent(parentTransform));
    EXPECT_FALSE(childTransform->IsInSceneRootList());
    EXPECT_EQ(rootsOf(*scene), std::set<int32_t>{parentTransform->GetInstanceID()});
    // Uses Stage's path and index but reads the file of level0. All the test needs is a second
    // loaded scene that is the latest one without being the active one.
    Scene* other = scenes.LoadScene("Assets/Scenes/Stage.scene", Data("level0"), Data("sharedassets0.assets"), 1,
                                    LoadSceneOperation::kLoadAdditive);
    ASSERT_TRUE(childTransform->SetParent(nullptr));
    EXPECT_EQ(childTransform->GetScene(), scene) << "the active scene, not the latest";
    // Put back under its parent, so that the copy below is made from a child and not from a root.
    ASSERT_TRUE(childTransform->SetParent(parentTransform));

    // A copy of a child is a root, listed by its awake in the latest scene.
    Object* copy = CloneObject(child);
    ASSERT_NE(copy, nullptr);
    Transform* copyTransform = dynamic_cast<Transform*>(dynamic_cast<Kovex::GameObject*>(copy)->GetTransform());
    EXPECT_EQ(copyTransform->GetParent(), nullptr);
    EXPECT_EQ(scenes.FindSceneOfRoot(copyTransform->GetInstanceID()), other);
    // Counted while the copy is still listed, so destroying it has to take off exactly one.
    const size_t otherRoots = other->GetRoots().size();
    DestroyObjectImmediateChecked(copy, true);
    EXPECT_EQ(other->GetRoots().size(), otherRoots - 1) << "a destroyed root leaves the list";

    // Scenes that go take their list with them; the transforms stay sound.
    // Listeners hear of each loaded scene first.
    static std::vector<int> unloadedHandles;
    unloadedHandles.clear();
    SceneUnloadedCallback recordUnload = [](int handle) { unloadedHandles.push_back(handle); };
    // Read before the scenes are unloaded, as the Scene pointers are not used afterwards. The
    // order is that of loading, and the listeners have to hear of the scenes in the same order.
    const std::vector<int> loadedHandles = {scene->GetHandle(), other->GetHandle()};
    GetGlobalCallbacks().sceneUnloaded.Register(recordUnload);
    scenes.UnloadAllScenes();
    GetGlobalCallbacks().sceneUnloaded.Unregister(recordUnload);
    EXPECT_EQ(unloadedHandles, loadedHandles);
    EXPECT_FALSE(parentTransform->IsInSceneRootList());
    // Losing a parent otherwise joins the active scene. With no scene left the call still has to
    // succeed, and the Transform stays out of any list.
    ASSERT_TRUE(childTransform->SetParent(nullptr));
    EXPECT_FALSE(childTransform->IsInSceneRootList()) << "no scene left to join";
    // Unloading all scenes left these two alive, so the test destroys them itself. Child has no
    // parent any more and would not go with Parent.
    DestroyObjectImmediateChecked(parent, true);
    DestroyObjectImmediateChecked(child, true);
}

TEST_F(SceneLoadFixture, TheCompanionFilesPreloadDataIsLoadedWithTheScene)
{
    // The companion file: its preload data (local ID 1) lists a script
    // and a mesh stored beside it.
    PreloadData* preload = MakeObject<PreloadData>();
    Object* mesh = MakeObject<Object>(kClassMesh);
    Object* script = MakeObject<Object>(kClassMonoScript);
    for (Object* asset : {script, mesh})
    {
        PPtr<Object> reference;
        reference.SetInstanceID(asset->GetInstanceID());
        preload->m_Assets.push_back(reference);
    }
    SerializedFileWriter writer;
    // The local IDs count up from 1 in the order given here: the preload data is 1, the mesh 2 and
    // the script 3. The loop at the end relies on these numbers, so a change of order has to be
    // made in both places.
    ASSERT_TRUE(AddObjectsWithLocalReferences(writer, 1, {preload, mesh, script}));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    // The originals are destroyed before the load, so what is found later has to come from the
    // file. The cast gives the braced list one element type, which the loop needs.
    for (Object* object : {static_cast<Object*>(preload), mesh, script})
        DestroySingleObject(object);
    // Written before the scene is loaded, since the load below is given this very file as the
    // companion of level0.
    WriteFile("Data/sharedassets0.assets", std::vector<uint8_t>(bytes.begin(), bytes.end()));

    GetRuntimeSceneManager().CreateEmptyScene();
    GetRuntimeSceneManager().LoadScene("Assets/Scenes/Main.scene", Data("level0"), Data("sharedassets0.assets"), 0,
                                       LoadSceneOperation::kLoadFirstLevel);
    PersistentManager& manager = GetPersistentManager();
    for (int64_t localID : {2, 3})
    {
        // The originals and their instance IDs are gone, so the loaded objects are found through
        // the file's path and their local IDs.
        const int32_t id = manager.GetInstanceIDFromPathAndLocalID(Data("sharedassets0.assets").c_str(), localID);
        Object* loaded = FindInstanceIDInMap(id);
        ASSERT_NE(loaded, nullptr) << localID;
        EXPECT_EQ(loaded->GetClassID(), localID == 2 ? kClassMesh : kClassMonoScript);
    }
}

// The clean-up after a load releases the unused temporary render textures
// and updates the renderers, once each.
TEST(SceneLoadCleanup, ReleasesUnusedRenderTexturesAndUpdatesRenderers)
{
    static std::vector<std::string> calls;
    calls.clear();
    SceneLoadCleanupHooks& hooks = GetSceneLoadCleanupHooks();
    // A copy of the process-wide hooks, put back right after the call so that later tests do not
    // run the lambdas of this one.
    const SceneLoadCleanupHooks saved = hooks;
    hooks.releaseUnusedRenderTextures = [] { calls.push_back("release render textures"); };
    hooks.updateRenderers = [] { calls.push_back("update renderers"); };
    CleanupAfterSceneLoad();
    hooks = saved;
    // Compares the whole list, so a hook called twice or in the other order fails as well.
    EXPECT_EQ(calls, (std::vector<std::string>{"release render textures", "update renderers"}));
}
