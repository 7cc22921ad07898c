// The bases of the engine's settings and service singletons, and the fixed
// table of 27 slots through which every subsystem finds them.
#pragma once

#include <string>

#include "Runtime/Objects/BaseObject.h"

class GameManager : public Object
{
public:
    static constexpr int kClassID = kClassGameManager;
    explicit GameManager(MemLabel label) : Object(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "GameManager"; }

    void CleanupBeforeDestroy() override;
    virtual void ShutdownHook() {}
    virtual void FrameUpdate() {}
};

class GlobalGameManager : public GameManager
{
public:
    static constexpr int kClassID = kClassGlobalGameManager;
    explicit GlobalGameManager(MemLabel label) : GameManager(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "GlobalGameManager"; }
    const char* GetName() const override { return GetClassName(); }
    DECLARE_OBJECT_SERIALIZE()
};

class LevelGameManager : public GameManager
{
public:
    static constexpr int kClassID = kClassLevelGameManager;
    explicit LevelGameManager(MemLabel label) : GameManager(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "LevelGameManager"; }
    const char* GetName() const override { return GetClassName(); }
    DECLARE_OBJECT_SERIALIZE()
};

enum ManagerSlot
{
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kMonoManager = 5,
    kGraphicsSettings = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettings = 10,
    kQualitySettings = 11,
    kResourceManager = 12,
    kNetworkManager = 13,
    kMasterServerInterface = 14,
    kNavMeshAreas = 15,
    kPhysics2DSettings = 16,
    kKovexAdsSettings = 17,
    kClusterInputManager = 18,
    kRuntimeInitializeOnLoadManager = 19,
    kCloudWebServicesManager = 20,
    kKovexAnalyticsManager = 21,
    kKovexConnectSettings = 22,
    kSceneSettings = 23,
    kRenderSettings = 24,
    kLightmapSettings = 25,
    kNavMeshSettings = 26,
    kManagerCount = 27,
    kGlobalManagerCount = 23,
};

struct ManagerContext
{
    GameManager* managers[kManagerCount] = {};
    int32_t classIDs[kManagerCount] = {};
};

// No bounds check: the slot is a constant of the table.
inline ManagerContext& GetGlobalManagerContext()
{
    static ManagerContext context;
    return context;
}
inline GameManager* GetGlobalManager(int slot)
{
    return GetGlobalManagerContext().managers[slot];
}
inline void* GetGlobalManagerPtr(int slot)
{
    return GetGlobalManagerContext().managers[slot];
}
GlobalGameManager* GetGlobalGameManager(int slot);
inline bool HasGlobalManager(int slot)
{
    return GetGlobalManagerContext().managers[slot] != nullptr;
}
// Checked: a slot from outside the table is reported and ignored.
void SetGlobalManager(int slot, GameManager* manager);
// The expected class name of each slot.
const char* GetGlobalManagerSlotClassName(int slot);
void InitializeGlobalManagerClassIDs();
