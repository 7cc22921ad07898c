// The list of scenes that are loaded or being loaded, the active scene,
// the scenes whose load is being integrated, and the root objects kept
// across single-scene loads. Each scene owns its root transforms and its
// four level managers.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/Transform/Transform.h"

class LoadedObjectQueue;
class LoadSceneOperation;
class Object;

class Scene
{
public:
    enum LoadState
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
    };
    static constexpr int kLevelManagerCount = 4;

    int32_t GetHandle() const { return m_Handle; }
    const std::string& GetPath() const { return m_Path; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    int GetBuildIndex() const { return m_BuildIndex; }
    int GetLoadState() const { return m_LoadState; }
    void SetLoadState(int state) { m_LoadState = state; }
    const int32_t* GetLevelManagerIDs() const { return m_LevelManagers; }

    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Roots still listed leave the list first.
    ~Scene();

    // Root transforms by instance ID, the latest to become a root first.
    std::vector<int32_t> GetRoots() const;
    // Moves the transform into this scene's roots.
    void AddRootTransform(Transform& transform);
    void RemoveRootTransform(Transform& transform);
    void UnlinkAllRoots();

    // Finds the four managers among the objects just loaded; missing ones
    // are created with their defaults.
    void LoadLevelManagers(const LoadedObjectQueue* loaded);
    void InstallLevelManagers() const;
    void DestroyLevelManagers();

private:
    friend class RuntimeSceneManager;
    int32_t m_Handle = 0;
    std::string m_Path;
    std::string m_Name;
    std::string m_SharedAssetsPath;
    uint8_t m_Guid[16] = {};
    int m_BuildIndex = -1;
    int m_LoadState = kNotLoaded;
    int32_t m_LevelManagers[kLevelManagerCount] = {};
    SceneRootList m_RootList;
};

struct ResolvedScene
{
    std::string path;
    std::string levelFile;
    std::string sharedAssetsPath;
    int buildIndex = -1;
};

// Installs itself as the hierarchy's scene-root provider while it exists.
class RuntimeSceneManager : public SceneRootProvider
{
public:
    RuntimeSceneManager();
    ~RuntimeSceneManager() override;
    Scene* GetLastLoadedScene() const override { return m_Scenes.empty() ? nullptr : m_Scenes.back(); }
    SceneRootList& GetSceneRootList(Scene& scene) override { return scene.m_RootList; }
    virtual Scene* GetSceneByHandle(int32_t handle);
    virtual bool MergeScenes(Scene& source, Scene& destination);

    bool ResolveScene(const std::string& nameOrPath, int buildIndex, ResolvedScene& out);
    // Load modes: 0 single, 1 additive, 2 first level. The caller owns one
    // reference of the operation.
    LoadSceneOperation* LoadSceneAsync(const std::string& path, const std::string& levelFile,
                                       const std::string& sharedAssetsPath, int buildIndex, int loadMode,
                                       bool mustCompleteNextFrame, Scene** outScene);
    Scene* LoadScene(const std::string& path, const std::string& levelFile, const std::string& sharedAssetsPath,
                     int buildIndex, int loadMode);
    Scene* CreateEmptyScene();
    Scene* GetActiveScene() const override;
    bool SetActiveScene(Scene* scene);
    bool UnloadScene(Scene& scene);
    bool RemoveScene(Scene& scene);
    void UnloadAllScenes();
    void BeginIntegration(Scene& scene) { m_Integrating.push_back(&scene); }
    void EndIntegration();

    bool DontDestroyOnLoad(Object& object);
    void CollectKeptObjects(std::set<int32_t>& instanceIDs);
    void ClearKeptObjects() { m_KeptObjects.clear(); }

    const std::vector<Scene*>& GetScenes() const { return m_Scenes; }
    // The scene a transform's root belongs to, by the root's instance ID.
    Scene* FindSceneOfRoot(int32_t transformID) const;

private:
    std::vector<Scene*> m_Scenes;
    Scene* m_Active = nullptr;
    std::vector<Scene*> m_Integrating;
    std::vector<int32_t> m_KeptObjects;
};

RuntimeSceneManager& GetRuntimeSceneManager();
bool HasRuntimeSceneManager();
void CreateRuntimeSceneManager();
void DeleteRuntimeSceneManager();

// Destroys the world before a single-scene load: every game object that is
// neither persistent nor kept, roots first, then the loaded scenes.
void DestroyWorldBeforeSingleSceneLoad();
// After every scene integration: the after-load callbacks, the log's
// reported-once table cleared, the physics settings' awake step, the
// delayed calls of the scene-load mask, the quality level re-applied.
void CleanupAfterSceneLoad();
