#include "Runtime/Objects/GameManager.h"

#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentObjectProvider.h"

namespace
{
const char* const kSlotClassNames[kManagerCount] = {
    "PlayerSettings",   "InputManager",          "TagManager",         "AudioManager",
    "ScriptMapper",     "MonoManager",           "GraphicsSettings",   "TimeManager",
    "DelayedCallManager", "PhysicsManager",      "BuildSettings",      "QualitySettings",
    "ResourceManager",  "NetworkManager",        "MasterServerInterface", "NavMeshAreas",
    "Physics2DSettings", "KovexAdsSettings",     "ClusterInputManager", "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager", "KovexAnalyticsManager", "KovexConnectSettings", "SceneSettings",
    "RenderSettings",   "LightmapSettings",      "NavMeshSettings",
};

Object* LoadFromFile(const std::string& path, int64_t localID)
{
    PersistentObjectProvider* persistent = GetPersistentObjectProvider();
    return persistent != nullptr ? PPtrToObject(persistent->GetInstanceIDFromPathAndLocalID(path.c_str(), localID))
                                 : nullptr;
}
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

std::string PreloadGlobalManagers(const std::string& managersPath)
{
    static const int kPreloadSlots[] = {kPlayerSettings, kInputManager, kBuildSettings,
                                        kGraphicsSettings, kQualitySettings, kRuntimeInitializeOnLoadManager};
    ManagerContext& context = GetGlobalManagerContext();
    for (int i = 0; i < 6; ++i)
    {
        const int slot = kPreloadSlots[i];
        Object* object = LoadFromFile(managersPath, slot + 1);
        context.managers[slot] = dynamic_cast<GameManager*>(object);
        if (context.managers[slot] == nullptr ||
            !IsDerivedFrom(context.managers[slot]->GetClassIDBits(), context.classIDs[slot]))
        {
            char message[128];
            std::snprintf(message, sizeof(message), "Could..... not preload global game manager #%i   i=%i", slot, i);
            return message;
        }
    }
    return std::string();
}

std::string LoadGlobalManagers(const std::string& managersPath, const std::string& assetsPath, uint32_t slotMask)
{
    ManagerContext& context = GetGlobalManagerContext();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        if ((slotMask & (1u << slot)) == 0 || context.classIDs[slot] == -1)
            continue;
        context.managers[slot] = dynamic_cast<GameManager*>(LoadFromFile(managersPath, slot + 1));
    }

    PreloadData* preload = dynamic_cast<PreloadData*>(LoadFromFile(assetsPath, 1));
    if (preload == nullptr)
        return "PreloadData is missing. It should always be there.";
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    preload->GetAssets(ids);
    PersistentObjectProvider* persistent = GetPersistentObjectProvider();
    persistent->LoadObjectsAndIntegrate(ids.data(), static_cast<int>(ids.size()));
    if (persistent->LoadWholeFile(assetsPath.c_str()) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";

    persistent->ReserveLowInstanceIDs();
    return std::string();
}
