#include "Runtime/Objects/GameManager.h"

#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentObjectProvider.h"

namespace
{
const char* const kSlotClassNames[kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshAreas",
    "Physics2DSettings",
    "KovexAdsSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "KovexAnalyticsManager",
    "KovexConnectSettings",
    "SceneSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

}

void GameManager::CleanupBeforeDestroy()
{
    Object::CleanupBeforeDestroy();
    ManagerContext& context = GetGlobalManagerContext();
    for (GameManager*& slot : context.managers)
        if (slot == this)
            slot = nullptr;
}

IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)
IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)

GlobalGameManager* GetGlobalGameManager(int slot)
{
    return static_cast<GlobalGameManager*>(GetGlobalManagerContext().managers[slot]);
}

void SetGlobalManager(int slot, GameManager* manager)
{
    if (slot < 0 || slot >= kManagerCount)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Global manager slot %d is out of range [0...%d]", slot,
                      kManagerCount - 1);
        ErrorString(message);
        return;
    }
    GetGlobalManagerContext().managers[slot] = manager;
}

const char* GetGlobalManagerSlotClassName(int slot)
{
    return slot >= 0 && slot < kManagerCount ? kSlotClassNames[slot] : "";
}

void InitializeGlobalManagerClassIDs()
{
    ManagerContext& context = GetGlobalManagerContext();
    for (int i = 0; i < kManagerCount; ++i)
        context.classIDs[i] = -1;
    for (int i = 0; i < kManagerCount; ++i)
        context.classIDs[i] = Object::StringToClassID(kSlotClassNames[i]);
}
