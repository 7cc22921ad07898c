/*
 * Checks the table of global managers: the class expected in a slot, loading from stored files,
 * and access outside the range. Stored files are faked by filling a shared provider with entries;
 * preloading reads the managers from one path, and loading then needs a PreloadData object from a
 * second path. Manager slots and stored entries outlive a test, so the loading tests use separate
 * path prefixes and destroy the managers they loaded.
 */
#include <gtest/gtest.h>

#include "Runtime/Loading/Objects/GlobalManagerLoading.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"

namespace
{
// A "globalgamemanagers" whose objects are the expected class of each
// slot, except where `override` says otherwise.
void StoreManagers(const std::string& path, int overriddenSlot = -1, int overrideClass = -1)
{
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        // A class of -1 means the slot has no object, whether it comes from the table or the
        // override. Stored IDs start at 1, so slot 0 is found under ID 1.
        const int classID = slot == overriddenSlot ? overrideClass : GetGlobalManagerContext().classIDs[slot];
        if (classID != -1)
            GetStoredObjects().AddStoredObject(path, slot + 1, classID);
    }
}

void DestroyLoadedManagers()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        if (GameManager* manager = GetGlobalManager(slot))
            DestroySingleObject(manager);
}

TEST(GlobalManagers, ExpectedClassesPerSlot)
{
    const ManagerContext& context = GetGlobalManagerContext();
    EXPECT_EQ(context.classIDs[kPlayerSettings], 129);
    EXPECT_EQ(context.classIDs[kTagManager], 78);
    EXPECT_EQ(context.classIDs[kDelayedCallManager], 98);
    EXPECT_EQ(context.classIDs[kRuntimeInitializeOnLoadManager], 300);
    EXPECT_EQ(context.classIDs[kRenderSettings], 104);
    for (int slot : {15, 17, 18, 20, 21, 22, 23, 26})
        EXPECT_EQ(context.classIDs[slot], -1) << slot;
}

TEST(GlobalManagers, PreloadStopsAtWrongClass)
{
    // Slots before the mismatch may already hold loaded managers, so they are destroyed before the
    // next case starts.
    StoreManagers("wrong/globalgamemanagers", kBuildSettings, kClassTagManager);
    EXPECT_EQ(PreloadGlobalManagers("wrong/globalgamemanagers"),
              "Could..... not preload global game manager #10   i=2");
    DestroyLoadedManagers();
    EXPECT_EQ(PreloadGlobalManagers("absent/globalgamemanagers"),
              "Could..... not preload global game manager #0   i=0");
}

TEST(GlobalManagers, LoadHonoursMaskAndMovesInstanceIDsPastReserved)
{
    const std::string managers = "good/globalgamemanagers";
    const std::string assets = "good/globalgamemanagers.assets";
    StoreManagers(managers);
    EXPECT_EQ(PreloadGlobalManagers(managers), "");
    // The managers are stored but the assets path is still empty, so loading stops at the missing
    // PreloadData.
    EXPECT_EQ(LoadGlobalManagers(managers, assets, ~0u), "PreloadData is missing. It should always be there.");
    DestroyLoadedManagers();

    // Stored before the PreloadData entry because its instance ID must be known when the callback
    // that fills the asset list captures it.
    const int32_t assetID = GetStoredObjects().AddStoredObject(assets, 2, kClassTestComponent);
    GetStoredObjects().AddStoredObject(assets, 1, kClassPreloadData,
                                       [assetID](Object& object)
                                       {
                                           PPtr<Object> asset;
                                           asset.SetInstanceID(assetID);
                                           static_cast<PreloadData&>(object).m_Assets.push_back(asset);
                                       });
    // Bit n of the mask stands for slot n; clearing one bit must keep that manager out while the
    // others load.
    const uint32_t withoutTime = ~0u & ~(1u << kTimeManager);
    EXPECT_EQ(LoadGlobalManagers(managers, assets, withoutTime), "");
    EXPECT_FALSE(HasGlobalManager(kTimeManager));
    EXPECT_TRUE(HasGlobalManager(kTagManager));
    EXPECT_NE(FindInstanceIDInMap(assetID), nullptr);
    // Runtime IDs count downwards and persistent IDs upwards, so the two limits point in opposite
    // directions.
    EXPECT_LE(PeekNextRuntimeInstanceID(), -10002);
    EXPECT_GE(GetStoredObjects().PeekNextPersistentInstanceID(), 10000);

    // Runtime IDs continue below the reserved range.
    Object* runtime = MakeObject<TestComponent>();
    EXPECT_LE(runtime->GetInstanceID(), -10002);
    DestroySingleObject(runtime);

    UnloadAndDestroyObject(FindInstanceIDInMap(assetID));
    UnloadAndDestroyObject(PPtrToObject(GetStoredObjects().GetInstanceIDFromPathAndLocalID(assets.c_str(), 1)));
    DestroyLoadedManagers();
}

TEST(GlobalManagers, DestroyedManagerLeavesItsSlotAndBadSlotsAreReported)
{
    TimeManager* time = MakeObject<TimeManager>();
    SetGlobalManager(kTimeManager, time);
    EXPECT_EQ(GetGlobalManager(kTimeManager), time);
    EXPECT_STREQ(time->GetName(), "TimeManager");
    // No explicit reset of the slot follows; destruction alone must clear it.
    DestroySingleObject(time);
    EXPECT_EQ(GetGlobalManager(kTimeManager), nullptr);

    LogCapture capture;
    // 27 is one past the last slot and -1 one before the first, so both ends of the range check
    // are covered.
    SetGlobalManager(27, nullptr);
    SetGlobalManager(-1, nullptr);
    EXPECT_EQ(capture.CountExactly("Global manager slot 27 is out of range [0...26]"), 1u);
    EXPECT_EQ(capture.CountExactly("Global manager slot -1 is out of range [0...26]"), 1u);
}
}
