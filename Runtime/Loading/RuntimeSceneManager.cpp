/*
 * Keeps the scenes, knows which one is active, and carries out loading, merging and unloading. The
 * manager owns its Scene objects; a scene only links its root transforms and stores its level
 * managers as instance IDs, so deleting one destroys no game objects. A load creates a scene in
 * the loading state and queues an operation, EndIntegration marks it loaded, and activation puts
 * its level managers into the global slots. For a single load the old world is destroyed first,
 * objects before scenes, and a cleanup step brings devices and managers up to date afterwards.
 */
#include "Runtime/Loading/RuntimeSceneManager.h"

#include <algorithm>
#include <memory>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Threads/Ticks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "platform/system/MonotonicClock.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/SceneLoadCleanupHooks.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Serialize/Persistent/LoadedObjectQueue.h"
#include "Runtime/Serialize/Persistent/ObjectCopy.h"

namespace
{
// The hide flag bit that spares a game object when the world is destroyed before a single scene
// load.
constexpr uint32_t kKeepMark = 4;

Kovex::GameObject* GameObjectOf(Object& object)
{
    if (auto* gameObject = dynamic_cast<Kovex::GameObject*>(&object))
        return gameObject;
    if (auto* component = dynamic_cast<Kovex::Component*>(&object))
        return component->GetGameObjectPtr();
    return nullptr;
}

void DestroyRootGameObjects(const std::vector<int32_t>& roots)
{
    // Each ID is looked up only when its turn comes, since destroying one root may already have
    // destroyed a later one.
    for (int32_t id : roots)
        if (auto* transform = dynamic_cast<Transform*>(InstanceIDToObject(id)))
            if (transform->GetGameObjectPtr() != nullptr)
                DestroyObjectImmediateChecked(transform->GetGameObjectPtr(), true);
}
}

Scene::~Scene()
{
    // The roots outlive the scene and must not keep pointing at it.
    UnlinkAllRoots();
}

std::vector<int32_t> Scene::GetRoots() const
{
    // A copy of IDs, which stays usable while the roots are unlinked or destroyed.
    std::vector<int32_t> roots;
    for (const SceneRootListNode* node = m_RootList.head; node != nullptr; node = node->next)
        roots.push_back(node->owner->GetInstanceID());
    return roots;
}

void Scene::AddRootTransform(Transform& transform)
{
    // Returning early keeps a root that is already here at its place in the list.
    if (transform.IsInSceneRootList() && transform.GetScene() == this)
        return;
    // A transform is linked into one scene's list at a time, so it leaves its old scene first.
    SceneRootListUnlink(transform);
    SceneRootListLink(*this, transform);
}

void Scene::RemoveRootTransform(Transform& transform)
{
    // A root of another scene is left where it is.
    if (transform.IsInSceneRootList() && transform.GetScene() == this)
        SceneRootListUnlink(transform);
}

void Scene::UnlinkAllRoots()
{
    // Unlinking changes the head, so it is read afresh each round instead of following next
    // pointers of unlinked nodes.
    while (m_RootList.head != nullptr)
        SceneRootListUnlink(*m_RootList.head->owner);
}

// Finds this scene's manager for each level slot among the loaded objects and creates a default
// one where none was loaded. With a null queue, as for an empty scene, nothing is searched.
void Scene::LoadLevelManagers(const LoadedObjectQueue* loaded)
{
    const ManagerContext& context = GetGlobalManagerContext();
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        m_LevelManagers[i] = 0;
        const int classID = context.classIDs[kSceneSettings + i];
        // The slot keeps ID 0 when no class is registered for it.
        if (classID == 0)
            continue;
        if (loaded != nullptr)
            for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
                for (const LoadedObjectQueue::Entry& entry : loaded->GetBucket(bucket))
                {
                    if (entry.classID != classID)
                        continue;
                    // The first manager found wins; further ones of the class are reported and not
                    // used.
                    if (m_LevelManagers[i] != 0)
                    {
                        ErrorString(
                            FormatString("Multiple managers are loaded of type: %s", Object::ClassIDToString(classID)));
                        continue;
                    }
                    m_LevelManagers[i] = entry.instanceID;
                }
        const RTTI* rtti = Object::ClassIDToRTTI(classID);
        // Either the scene brought its own manager, or the class cannot be created and the slot
        // stays 0.
        if (m_LevelManagers[i] != 0 || rtti == nullptr || rtti->factory == nullptr)
            continue;
        Object* manager = Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        // A created manager has no stored data, so it gets its defaults before it is woken.
        manager->Reset();
        manager->AwakeAfterLoad(0);
        manager->SetName(Object::ClassIDToString(classID));
        m_LevelManagers[i] = manager->GetInstanceID();
    }
}

void Scene::InstallLevelManagers() const
{
    // An ID that no longer resolves installs null, so the previous scene's manager does not linger
    // in the slot.
    for (int i = 0; i < kLevelManagerCount; ++i)
        SetGlobalManager(kSceneSettings + i, dynamic_cast<GameManager*>(InstanceIDToObject(m_LevelManagers[i])));
}

void Scene::DestroyLevelManagers()
{
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        Object* manager = InstanceIDToObject(m_LevelManagers[i]);
        if (manager != nullptr)
        {
            // The slot is emptied only if it still holds this scene's manager, as another scene
            // may have been activated since. It happens before the destruction, so the slot never
            // points at a destroyed object.
            if (GetGlobalManager(kSceneSettings + i) == manager)
                SetGlobalManager(kSceneSettings + i, nullptr);
            DestroySingleObject(manager);
        }
        m_LevelManagers[i] = 0;
    }
}

RuntimeSceneManager::RuntimeSceneManager()
{
    SetSceneRootProvider(this);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    for (Scene* scene : m_Scenes)
        delete scene;
    // A newer manager may have registered itself already, and its registration must stay.
    if (GetSceneRootProvider() == this)
        SetSceneRootProvider(nullptr);
}

Scene* RuntimeSceneManager::GetSceneByHandle(int32_t handle)
{
    for (Scene* scene : m_Scenes)
        if (scene->m_Handle == handle)
            return scene;
    return nullptr;
}

bool RuntimeSceneManager::MergeScenes(Scene& source, Scene& destination)
{
    // Adding a root to the destination unlinks it from the source, which advances the head. The
    // two scenes must differ: adding a root to its own scene changes nothing and the loop would
    // not end.
    while (source.m_RootList.head != nullptr)
        destination.AddRootTransform(*source.m_RootList.head->owner);
    // The roots have to be moved by now, since removal destroys those still linked. If removal is
    // refused, the result is false but the roots stay in the destination.
    return RemoveScene(source);
}

Scene* RuntimeSceneManager::FindSceneOfRoot(int32_t transformID) const
{
    // The result is null for an unknown ID, for an object that is no transform and for a transform
    // that is not a scene root.
    const auto* transform = dynamic_cast<const Transform*>(FindInstanceIDInMap(transformID));
    return transform != nullptr && transform->IsInSceneRootList() ? transform->GetScene() : nullptr;
}

// Turns a name or a build index into the files to load. Index -1 means search by name; otherwise
// the name serves only for the error message.
bool RuntimeSceneManager::ResolveScene(const std::string& name, int buildIndex, ResolvedScene& out)
{
    out = ResolvedScene();
    BuildSettings* settings = dynamic_cast<BuildSettings*>(GetGlobalManager(kBuildSettings));
    // Without build settings the count is 0, so the range check below fails before the null
    // pointer is used.
    const int sceneCount = settings != nullptr ? static_cast<int>(settings->scenes.size()) : 0;
    int index = buildIndex;
    if (buildIndex == -1)
        index = settings != nullptr ? settings->GetSceneIndex(name) : -1;
    else if (buildIndex >= sceneCount)
        return false;
    // A negative index other than -1 is refused like an unknown scene
    // rather than read before the start of the lists.
    if (index >= 0 && index < sceneCount && index < static_cast<int>(settings->levels.size()))
    {
        out.path = settings->scenes[index].c_str();
        out.levelFile = settings->levels[index];
        out.buildIndex = index;
    }
    if (!out.path.empty())
    {
        // Build index 3 gives "sharedassets3.assets".
        out.sharedAssetsPath = FormatString("sharedassets%d.assets", out.buildIndex).c_str();
        return true;
    }
    ErrorString(
        FormatString("Scene '%s' (%d) couldn't be loaded because it has not been added to the build settings or "
                     "the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                     "File->Build Settings...",
                     name.c_str(), buildIndex));
    return false;
}

// The caller receives a reference to the operation and has to release it, as LoadScene does; the
// queue holds a separate one.
LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const std::string& path, const std::string& levelFile,
                                                        const std::string& sharedAssetsPath, int buildIndex,
                                                        int loadMode, bool mustCompleteNextFrame, Scene** outScene)
{
    Scene* scene = new Scene;
    scene->m_Handle = AllocateRuntimeInstanceID();
    scene->m_Path = path;
    scene->m_Name = DeletePathNameExtension(GetLastPathNameComponent(EngineString(path.c_str()))).c_str();
    scene->m_SharedAssetsPath = sharedAssetsPath;
    scene->m_BuildIndex = buildIndex;
    m_Scenes.push_back(scene);
    if (outScene != nullptr)
        *outScene = scene;
    LoadSceneOperation* operation = new LoadSceneOperation(*scene, levelFile, loadMode, mustCompleteNextFrame);
    // Set before queuing, because the loading thread may take the operation at once.
    scene->m_LoadState = Scene::kLoading;
    GetPreloadManager().AddToQueue(operation);
    if (loadMode == LoadSceneOperation::kLoadSingle)
        CreateUnloadUnusedAssetsOperation(true)->Release();
    return operation;
}

Scene* RuntimeSceneManager::LoadScene(const std::string& path, const std::string& levelFile,
                                      const std::string& sharedAssetsPath, int buildIndex, int loadMode)
{
    Scene* scene = nullptr;
    LoadSceneOperation* operation =
        LoadSceneAsync(path, levelFile, sharedAssetsPath, buildIndex, loadMode, true, &scene);
    // Waits for everything queued, not just this scene. The reference is held until after the
    // wait, so the operation stays valid throughout.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    return scene;
}

Scene* RuntimeSceneManager::CreateEmptyScene()
{
    Scene* scene = new Scene;
    scene->m_Handle = AllocateRuntimeInstanceID();
    // The managers and the loaded state must be in place first: SetActiveScene refuses a scene
    // that is not loaded and installs its managers.
    scene->LoadLevelManagers(nullptr);
    scene->m_LoadState = Scene::kLoaded;
    m_Scenes.push_back(scene);
    SetActiveScene(scene);
    return scene;
}

Scene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_Active != nullptr)
        return m_Active;
    // Until a first scene is active, the one whose integration began last stands in for it.
    return m_Integrating.empty() ? nullptr : m_Integrating.back();
}

bool RuntimeSceneManager::SetActiveScene(Scene* scene)
{
    // False also when the scene is already active, in which case no callback fires.
    if (scene == nullptr || scene->m_LoadState != Scene::kLoaded || scene == m_Active)
        return false;
    Scene* previous = m_Active;
    m_Active = scene;
    // Managers are switched before the callback, so listeners already see those of the new scene.
    // They get 0 as the previous handle if there was none.
    scene->InstallLevelManagers();
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous != nullptr ? previous->m_Handle : 0, scene->m_Handle);
    return true;
}

void RuntimeSceneManager::EndIntegration()
{
    if (m_Integrating.empty())
        return;
    Scene* scene = m_Integrating.back();
    m_Integrating.pop_back();
    // The state must change before the activation below, which accepts loaded scenes only.
    scene->m_LoadState = Scene::kLoaded;
    if (m_Active == nullptr)
        SetActiveScene(scene);
}

// A scene that is already unloaded counts as success. An unknown scene, one still loading and the
// last loaded one are refused.
bool RuntimeSceneManager::UnloadScene(Scene& scene)
{
    if (std::find(m_Scenes.begin(), m_Scenes.end(), &scene) == m_Scenes.end())
        return false;
    if (scene.m_LoadState == Scene::kNotLoaded)
        return true;
    if (scene.m_LoadState == Scene::kLoading)
        return false;
    Scene* otherLoaded = nullptr;
    // The first other loaded scene in list order takes over if the active one goes.
    for (Scene* other : m_Scenes)
        if (other != &scene && other->m_LoadState == Scene::kLoaded && otherLoaded == nullptr)
            otherLoaded = other;
    if (otherLoaded == nullptr)
    {
        WarningString(
            FormatString("Unloading the last scene %s(index: %d), is not supported. Please use "
                         "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                         scene.m_Name.c_str(), scene.m_BuildIndex));
        return false;
    }
    if (m_Active == &scene)
    {
        m_Active = nullptr;
        // The replacement is activated before anything is destroyed, so its level managers fill
        // the global slots while the old ones go. As m_Active was cleared, listeners get 0 as the
        // previous handle.
        SetActiveScene(otherLoaded);
    }
    // Copied before unlinking, which empties the list.
    const std::vector<int32_t> roots = scene.GetRoots();
    scene.UnlinkAllRoots();
    DestroyRootGameObjects(roots);
    GetGlobalCallbacks().sceneUnloaded.Invoke(scene.m_Handle);
    scene.DestroyLevelManagers();
    // The Scene object stays in the list after an unload; RemoveScene is what deletes it.
    scene.m_LoadState = Scene::kNotLoaded;
    return true;
}

bool RuntimeSceneManager::RemoveScene(Scene& scene)
{
    if (!UnloadScene(scene))
        return false;
    m_Scenes.erase(std::find(m_Scenes.begin(), m_Scenes.end(), &scene));
    if (m_Active == &scene)
        m_Active = nullptr;
    delete &scene;
    return true;
}

void RuntimeSceneManager::UnloadAllScenes()
{
    // Listeners hear of every loaded scene before any goes, as a single
    // load replaces them all.
    for (Scene* scene : m_Scenes)
        if (scene->m_LoadState == Scene::kLoaded)
            GetGlobalCallbacks().sceneUnloaded.Invoke(scene->m_Handle);
    std::vector<Scene*> kept;
    for (Scene* scene : m_Scenes)
    {
        if (scene->m_LoadState == Scene::kLoading)
        {
            // A scene still loading stays, since its queued operation refers to it.
            kept.push_back(scene);
            continue;
        }
        if (scene->m_LoadState == Scene::kLoaded)
            scene->DestroyLevelManagers();
        delete scene; // detaches its roots, which stay
    }
    m_Scenes.swap(kept);
    // No scene is active from here until SetActiveScene accepts one, which EndIntegration tries
    // for the next scene it finishes.
    m_Active = nullptr;
}

// Keeps a root game object across scene loads; a component stands for its game object. Children
// are refused because they would go with their parent.
bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    Kovex::GameObject* gameObject = GameObjectOf(object);
    Transform* transform = gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
    if (gameObject == nullptr || (transform != nullptr && transform->GetParent() != nullptr))
    {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    const int32_t id = gameObject->GetInstanceID();
    // Marking an object twice records it once.
    if (std::find(m_KeptObjects.begin(), m_KeptObjects.end(), id) == m_KeptObjects.end())
        m_KeptObjects.push_back(id);
    if (transform != nullptr)
        SceneRootListUnlink(*transform);
    return true;
}

void RuntimeSceneManager::CollectKeptObjects(std::set<int32_t>& instanceIDs)
{
    instanceIDs.clear();
    for (size_t i = 0; i < m_KeptObjects.size();)
    {
        Object* object = InstanceIDToObject(m_KeptObjects[i]);
        if (object == nullptr)
        {
            // The last ID fills the gap and i stays, so that ID is checked next: A, dead, C
            // becomes A, C. The order of the list is therefore not kept.
            m_KeptObjects[i] = m_KeptObjects.back();
            m_KeptObjects.pop_back();
            continue;
        }
        CollectObjectDependencies(*object, instanceIDs);
        // Added explicitly, so the kept object is in the set whatever the dependency walk
        // collected.
        instanceIDs.insert(object->GetInstanceID());
        ++i;
    }
}

namespace
{
std::unique_ptr<RuntimeSceneManager>& SceneManagerInstance()
{
    static std::unique_ptr<RuntimeSceneManager> instance;
    return instance;
}
}

RuntimeSceneManager& GetRuntimeSceneManager()
{
    if (!SceneManagerInstance())
        CreateRuntimeSceneManager();
    return *SceneManagerInstance();
}
bool HasRuntimeSceneManager()
{
    return SceneManagerInstance() != nullptr;
}
void CreateRuntimeSceneManager()
{
    // The new manager is built, and registers as root provider, before the old one is destroyed;
    // the old destructor then leaves that registration alone.
    SceneManagerInstance() = std::make_unique<RuntimeSceneManager>();
}
void DeleteRuntimeSceneManager()
{
    SceneManagerInstance().reset();
}

void DestroyWorldBeforeSingleSceneLoad()
{
    const uint64_t start = GetAbsoluteTimeTicks();
    dynamic_array<Object*> gameObjects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassGameObject, gameObjects);
    // IDs are collected rather than pointers, because destroying one object may destroy others in
    // the list.
    std::vector<int32_t> collected;
    for (Object* object : gameObjects)
        if (!object->IsPersistent() && (object->GetHideFlags() & kKeepMark) == 0)
            collected.push_back(object->GetInstanceID());
    // The first pass destroys roots, which takes their children along.
    for (int32_t id : collected)
    {
        auto* gameObject = dynamic_cast<Kovex::GameObject*>(InstanceIDToObject(id));
        auto* transform = gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
        if (gameObject != nullptr && (transform == nullptr || transform->GetParent() == nullptr))
            DestroyObjectImmediateChecked(gameObject, true);
    }
    // The second pass catches what is left, such as an unmarked child below a parent that was
    // kept.
    for (int32_t id : collected)
        if (Object* object = InstanceIDToObject(id))
            DestroyObjectImmediateChecked(object, true);
    // The scenes go after their objects, so listeners of the unload callbacks run when the
    // collected game objects have been destroyed.
    GetRuntimeSceneManager().UnloadAllScenes();
    GetGlobalCallbacks().worldDestroyed.Invoke();
    // Ticks become nanoseconds, then seconds, then milliseconds: 2,500,000 ns print as 2.5.
    const float milliseconds = static_cast<float>(TicksToNanoseconds(GetAbsoluteTimeTicks() - start) * 1e-9) * 1000.0f;
    ConsolePrint("UnloadTime: %f ms\n", milliseconds);
}

// After every scene integration: the temporary render textures nothing
// uses go, the device forgets the state it cached (the load may have
// changed it behind its back), and renderers the load touched are brought
// up to date before the next frame reads them. The after-load list of the
// global callbacks is not run here: the scene-load operation has just run
// it with the scene and its loaded objects, and a second run would repeat
// every listener's work (the after-scene-load methods of the scripts among
// them).
SceneLoadCleanupHooks& GetSceneLoadCleanupHooks()
{
    static SceneLoadCleanupHooks hooks;
    return hooks;
}

void CleanupAfterSceneLoad()
{
    // Hooks that were not filled in are skipped, as are a missing device, physics manager,
    // delayed-call manager or quality settings.
    const SceneLoadCleanupHooks& hooks = GetSceneLoadCleanupHooks();
    if (hooks.releaseUnusedRenderTextures != nullptr)
        hooks.releaseUnusedRenderTextures();
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    ClearReportOnceSet();
    if (hooks.updateRenderers != nullptr)
        hooks.updateRenderers();
    if (GameManager* physics = GetGlobalManager(kPhysicsManager))
        physics->AwakeAfterLoad(0);
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->Update(kAfterLoadingCompleted);
    if (QualitySettings* quality = GetQualitySettingsIfLoaded())
        quality->ApplySettings(-1, false);
}
