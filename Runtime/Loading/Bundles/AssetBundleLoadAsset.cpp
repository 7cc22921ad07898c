/*
 * Loads assets out of a bundle's container by name, with two preload rounds for each accepted
 * entry. Both public loaders pick a range of container entries and hand it to LoadMatching, which
 * preloads scripts, dereferences the asset, asks the caller's filter and preloads the rest if the
 * object is accepted. The slot sets and the entry index live for one load, so overlapping entries
 * share that work.
 */
#include "Runtime/Loading/Bundles/AssetBundleLoadAsset.h"

#include "Runtime/Loading/AssetBundleManager.h"
#include "Runtime/Loading/AssetEntryIndex.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Loading/PreloadSlotSet.h"

#include <algorithm>

namespace
{
// Appends the instance IDs of the untaken slots of the entry's range and
// takes them: a slot preloaded once in this load needs nothing more.
void TakeSlots(const AssetBundle& bundle, const AssetInfo& info, PreloadSlotSet& slots, dynamic_array<int32_t>& ids)
{
    const auto [first, end] = bundle.PreloadSlotsOf(info);
    // With ranges [0,4) and [2,6), the first entry takes slots 0 to 3 and the second starts at
    // FirstUntaken(2) = 4, adding only 4 and 5.
    for (size_t slot = slots.FirstUntaken(first); slot < end; slot = slots.FirstUntaken(slot + 1))
    {
        ids.push_back(bundle.m_PreloadTable[slot].GetInstanceID());
        slots.Take(slot);
    }
}

void PreloadEntry(const AssetBundle& bundle, const AssetInfo& info, bool scriptsOnly, PreloadSlotSet& slots,
                  AssetEntryIndex& index)
{
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    TakeSlots(bundle, info, slots, ids);
    if (ids.empty())
        return;
    GetAssetBundleManager().CollectPreloadData(bundle.m_Dependencies, ids, scriptsOnly, &index);
    for (int32_t id : ids)
        PPtrToObject(id);
}

// Entries in order; stops after the first match when asked.
void LoadMatching(AssetBundle& bundle, AssetBundle::Range range, const AssetTypeFilter& accepts, bool firstOnly,
                  dynamic_array<Object*>& output)
{
    // Entries' ranges may overlap: each pass takes every slot once.
    PreloadSlotSet scripts;
    // Kept apart from the script set: the script round takes the same slots, so one shared set
    // would leave the full round nothing to load.
    PreloadSlotSet everything;
    AssetEntryIndex index;
    for (auto it = range.first; it != range.second; ++it)
    {
        const AssetInfo& info = it->second;
        PreloadEntry(bundle, info, true, scripts, index);
        Object* object = PPtrToObject(info.asset.GetInstanceID());
        // A rejected entry has taken script slots but none in everything, so a later accepted
        // entry that shares them still preloads them in full.
        if (object == nullptr || (accepts && !accepts(*object)))
            continue;
        PreloadEntry(bundle, info, false, everything, index);
        output.push_back(object);
        if (firstOnly)
            return;
    }
}
}

Object* LoadAssetFromBundle(AssetBundle& bundle, const std::string& name, const AssetTypeFilter& accepts)
{
    dynamic_array<Object*> found(MemLabel::TempAlloc);
    LoadMatching(bundle, bundle.GetPathRange(name), accepts, true, found);
    return found.empty() ? nullptr : found[0];
}

void LoadAssetWithSubAssetsFromBundle(AssetBundle& bundle, const std::string& name, const AssetTypeFilter& accepts,
                                      dynamic_array<Object*>& output)
{
    const AssetBundle::Range range = name.empty()
                                         ? AssetBundle::Range(bundle.m_Container.begin(), bundle.m_Container.end())
                                         : bundle.GetPathRange(name);
    LoadMatching(bundle, range, accepts, false, output);
}
