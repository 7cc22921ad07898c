// Loading one scene: its preload set, its companion asset file and its own
// objects on the loading thread; integration in time slices and activation
// in its load mode on the main thread, at the earliest one step after the
// loading finished.
#pragma once

#include <string>

#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Serialize/Persistent/LoadedObjectQueue.h"

class PersistentManager;
class Scene;

class LoadSceneOperation : public LoadOperation
{
public:
    enum LoadMode
    {
        kLoadSingle = 0,
        kLoadAdditive = 1,
        kLoadFirstLevel = 2,
    };

    LoadSceneOperation(Scene& scene, const std::string& scenePath, int loadMode, bool mustCompleteNextFrame);

    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    void Perform() override;
    bool IntegrateTimeSliced(int milliseconds) override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }

    Scene& GetScene() const { return m_Scene; }

private:
    void CollectPreloadSet(dynamic_array<int32_t>& preload);
    // Logs why the scene file did not open: damaged, newer or missing.
    void ReportSceneFileError(PersistentManager& manager);
    void Activate();
    void Attach();

    Scene& m_Scene;
    std::string m_ScenePath;
    LoadedObjectQueue m_LoadedObjects;
    int m_LoadMode;
    bool m_AllowSceneActivation = true;
    bool m_ActivationDeferred = false;
    bool m_MustCompleteNextFrame;
};
