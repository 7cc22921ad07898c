/*
 * Fills the global manager slots from the managers file in two passes, first a fixed set and then
 * the slots picked by a mask, and afterwards loads the assets those managers need. Both passes
 * stop at the first error they report and leave the slots filled so far as they are.
 */
#include "Runtime/Loading/Objects/GlobalManagerLoading.h"

#include <cstdio>

#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentObjectProvider.h"

namespace
{
Object* LoadManagerFromFile(const std::string& path, int64_t localID)
{
    PersistentObjectProvider* persistent = GetPersistentObjectProvider();
    return persistent != nullptr ? PPtrToObject(persistent->GetInstanceIDFromPathAndLocalID(path.c_str(), localID))
                                 : nullptr;
}
}

std::string PreloadGlobalManagers(const std::string& managersPath)
{
    static const int kPreloadSlots[] = {kPlayerSettings,   kInputManager,    kBuildSettings,
                                        kGraphicsSettings, kQualitySettings, kRuntimeInitializeOnLoadManager};
    ManagerContext& context = GetGlobalManagerContext();
    for (int i = 0; i < 6; ++i)
    {
        const int slot = kPreloadSlots[i];
        // A manager's local ID in the file is its slot plus one, so slot 0 is read from local ID
        // 1.
        Object* object = LoadManagerFromFile(managersPath, slot + 1);
        context.managers[slot] = dynamic_cast<GameManager*>(object);
        // The cast proves only that the object is some manager; the class check also catches a
        // manager of the wrong kind in this slot.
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
        // Unlike in the first pass, a manager that fails to load leaves a null slot and no
        // message.
        context.managers[slot] = dynamic_cast<GameManager*>(LoadManagerFromFile(managersPath, slot + 1));
    }

    PreloadData* preload = dynamic_cast<PreloadData*>(LoadManagerFromFile(assetsPath, 1));
    if (preload == nullptr)
        return "PreloadData is missing. It should always be there.";
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    preload->GetAssets(ids);
    // This cannot be null here: without a provider the preload data above would not have been
    // found either.
    PersistentObjectProvider* persistent = GetPersistentObjectProvider();
    persistent->LoadObjectsAndIntegrate(ids.data(), static_cast<int>(ids.size()));
    if (persistent->LoadWholeFile(assetsPath.c_str()) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";

    persistent->ReserveLowInstanceIDs();
    return std::string();
}
