#include "Runtime/Loading/LoadSceneOperation.h"

#include <set>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Loading/AssetBundleManager.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Loading/SceneActivationHooks.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
constexpr uint32_t kSceneKeepMark = 4;

// Assets that are integrated through the integration queue even when they
// are stored in the scene file.
bool IsSceneAssetClass(int classID)
{
    for (int base : {kClassMaterial, kClassSprite, kClassAnimationClip, kClassTexture, kClassMesh})
        if (IsDerivedFrom(classID, base))
            return true;
    return false;
}
}

LoadSceneOperation::LoadSceneOperation(Scene& scene, const std::string& scenePath, int loadMode,
                                       bool mustCompleteNextFrame)
    : m_Scene(scene), m_ScenePath(scenePath), m_LoadedObjects(MemLabel::Serialization), m_LoadMode(loadMode),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
}

void LoadSceneOperation::CollectPreloadSet(dynamic_array<int32_t>& preload)
{
    const std::string& sharedAssets = m_Scene.GetSharedAssetsPath();
    if (sharedAssets.empty())
        return;
    PersistentManager& manager = GetPersistentManager();
    const int32_t id = manager.GetInstanceIDFromPathAndLocalID(sharedAssets.c_str(), 1);
    LockObjectCreation();
    Object* object = FindInstanceIDInMap(id);
    UnlockObjectCreation();
    if (object == nullptr && manager.GetSerializedClassID(id) != -1)
    {
        // Read on this thread; the main thread integrates it with the rest.
        ProgressRecord none;
        manager.LoadObjectsThreaded(&id, 1, none);
        object = manager.FindThreadedObject(id);
    }
    PreloadData* preloadData = dynamic_cast<PreloadData*>(object);
    if (preloadData == nullptr)
        return;
    // Scripts first, then in file order, through the bundles it names.
    dynamic_array<int32_t> assets(MemLabel::TempAlloc);
    preloadData->GetAssets(assets);
    GetAssetBundleManager().CollectPreloadData(preloadData->m_Dependencies, assets, false);
    for (int32_t id : assets)
        preload.push_back(id);
}

void LoadSceneOperation::ReportSceneFileError(PersistentManager& manager)
{
    std::string error = manager.LoadFileCompletelyError(m_ScenePath.c_str());
    // A file that does not exist leaves no load result; it is an error all
    // the same, or the scene would come up empty without a word.
    if (error.empty() && !manager.IsFileOpen(m_ScenePath.c_str()))
        error = "Failed to load '" + m_ScenePath + "' because the file does not exist.";
    if (!error.empty())
        ErrorString(error.c_str());
}

void LoadSceneOperation::Perform()
{
    PersistentManager& manager = GetPersistentManager();
    dynamic_array<int32_t> preload(MemLabel::TempAlloc);
    CollectPreloadSet(preload);

    // The scene's own objects, global managers left out; the positions of
    // those that go to the loaded-object queue rather than the
    // integration queue.
    dynamic_array<int64_t> kept(MemLabel::TempAlloc);
    std::vector<size_t> sceneObjectPositions;
    manager.Lock();
    {
        dynamic_array<int64_t> identifiers(MemLabel::TempAlloc);
        // The classes come with the listing: asking for each object's class
        // looked the scene's path up once an object.
        dynamic_array<int32_t> classIDs(MemLabel::TempAlloc);
        manager.GetLoadableObjectIDsAndClasses(m_ScenePath.c_str(), identifiers, classIDs);
        for (size_t i = 0; i < identifiers.size(); ++i)
        {
            const int classID = classIDs[i];
            if (IsDerivedFrom(classID, kClassGlobalGameManager))
                continue;
            if (!IsSceneAssetClass(classID))
                sceneObjectPositions.push_back(kept.size());
            kept.push_back(identifiers[i]);
        }
    }
    // Asked once the listing above has opened the scene file: before that
    // there is no result to tell, and a damaged file would load silently.
    ReportSceneFileError(manager);
    manager.Unlock();

    ProgressRecord progress;
    progress.output = GetProgressField();
    progress.weight = 0.9f;
    progress.total = static_cast<float>(preload.size() + kept.size());
    AddIntegrationCallback(progress);

    manager.LoadObjectsThreaded(preload.data(), static_cast<int>(preload.size()), progress);
    const std::string& sharedAssets = m_Scene.GetSharedAssetsPath();
    if (!sharedAssets.empty())
        manager.LoadFileObjectsThreaded(sharedAssets.c_str(), nullptr, nullptr, -1, false, progress);
    QueueRemainingThreadedObjects();

    manager.Lock();
    if (!kept.empty())
    {
        // Preallocated IDs follow from the identifiers: base + 2 x identifier,
        // the base just above every ID handed out so far.
        const int32_t base = manager.GetRemapper().GetHighestID() + 2;
        dynamic_array<int32_t> ids(MemLabel::TempAlloc);
        ids.resize_initialized(kept.size(), 0);
        if (manager.LoadFileObjectsThreaded(m_ScenePath.c_str(), kept.data(), ids.data(), static_cast<int>(kept.size()),
                                            true, progress) == 0)
        {
            dynamic_array<int32_t> sceneObjects(MemLabel::TempAlloc);
            for (size_t position : sceneObjectPositions)
                sceneObjects.push_back(base + static_cast<int32_t>(2 * kept[position]));
            m_LoadedObjects.Reserve(sceneObjects.size());
            manager.ExtractThreadedObjects(sceneObjects.data(), static_cast<int>(sceneObjects.size()), m_LoadedObjects);
            QueueRemainingThreadedObjects();
        }
    }
    for (const std::string* path : std::initializer_list<const std::string*>{&m_ScenePath, &sharedAssets})
        if (!path->empty() && !manager.IsExternalStreamLoaded(path->c_str()))
            manager.UnloadStream(path->c_str(), false);
    manager.Unlock();
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateTimeSliced(int milliseconds)
{
    if (!LoadOperation::IntegrateTimeSliced(milliseconds))
        return false;
    if (m_ActivationDeferred || GetStatus() != kPerformed)
        return true;
    m_ActivationDeferred = true;
    return false;
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.BeginIntegration(m_Scene);
    LoadOperation::IntegrateMainThread();
    Activate();
    scenes.EndIntegration();
    // The clean-up follows every scene integration, additive ones too, once
    // the scene has left the list of scenes being integrated.
    CleanupAfterSceneLoad();
    m_LoadedObjects.Clear();
    SetProgress(1.0f);
}

void LoadSceneOperation::Attach()
{
    // The loaded objects are mended before the scene takes its roots: a
    // GameObject that lost its Transform gets a new one here, which joins
    // this scene's roots as it awakes.
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
        for (const LoadedObjectQueue::Entry& entry : m_LoadedObjects.GetBucket(bucket))
            if (Object* object = InstanceIDToObject(entry.instanceID))
                object->CheckConsistency();
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
        for (const LoadedObjectQueue::Entry& entry : m_LoadedObjects.GetBucket(bucket))
            if (auto* transform = dynamic_cast<Transform*>(entry.object))
                if (transform->GetParent() == nullptr)
                    m_Scene.AddRootTransform(*transform);
    m_Scene.LoadLevelManagers(&m_LoadedObjects);
    if (m_LoadMode != kLoadAdditive)
        m_Scene.InstallLevelManagers();
    GetGlobalCallbacks().beforeSceneObjectsAwake.Invoke(m_Scene.GetHandle(), &m_LoadedObjects, m_LoadMode);
    m_LoadedObjects.AwakeAllObjects();
    GetGlobalCallbacks().afterSceneObjectsAwake.Invoke(m_Scene.GetHandle(), &m_LoadedObjects, m_LoadMode);
}

void LoadSceneOperation::Activate()
{
    if (m_LoadMode == kLoadAdditive)
    {
        m_LoadedObjects.RegisterAllObjects();
        Attach();
        return;
    }
    if (void (*hideKeyboard)() = GetSceneActivationHooks().hideKeyboard)
        hideKeyboard();
    // Objects kept across loads carry the keep mark while the old world
    // is destroyed; those that had it before keep it.
    std::set<int32_t> kept;
    GetRuntimeSceneManager().CollectKeptObjects(kept);
    std::vector<int32_t> marked;
    for (int32_t id : kept)
    {
        Object* object = InstanceIDToObject(id);
        if (object != nullptr && (object->GetHideFlags() & kSceneKeepMark) == 0)
        {
            object->SetHideFlags(object->GetHideFlags() | kSceneKeepMark);
            marked.push_back(id);
        }
    }
    // Video textures pause before the objects that play them are destroyed;
    // stopping them (which frees a webcam's capture) is the quit's business.
    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    DestroyWorldBeforeSingleSceneLoad();
    for (int32_t id : marked)
        if (Object* object = InstanceIDToObject(id))
            object->SetHideFlags(object->GetHideFlags() & ~kSceneKeepMark);

    m_LoadedObjects.RegisterAllObjects();
    Attach();
    MessageData data;
    data.SetData(m_Scene.GetBuildIndex());
    SendMessageToEveryActiveGameObject(kOnLevelWasLoaded, data);
    GetGlobalCallbacks().sceneLoading.Invoke();
    if (TimeManager* time = GetTimeManager())
        time->DidLoadLevel();
    if (m_LoadMode == kLoadFirstLevel)
        if (GameManager* physics = GetGlobalManager(kPhysicsManager))
            physics->AwakeAfterLoad(0);
}
