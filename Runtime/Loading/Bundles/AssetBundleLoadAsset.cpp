#include "Runtime/Loading/Bundles/AssetBundleLoadAsset.h"

#include "Runtime/Loading/AssetBundleManager.h"
#include "Runtime/Loading/Objects/AssetBundle.h"

namespace
{
void PreloadEntry(const AssetBundle& bundle, const AssetInfo& info, bool scriptsOnly)
{
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    const int64_t first = info.preloadIndex;
    const int64_t end = first + info.preloadSize;
    // The range comes from the bundle's file: only the part inside the
    // table is taken.
    for (int64_t index = first < 0 ? 0 : first; index < end && index < int64_t(bundle.m_PreloadTable.size()); ++index)
        ids.push_back(bundle.m_PreloadTable[size_t(index)].GetInstanceID());
    GetAssetBundleManager().CollectPreloadData(bundle.m_Dependencies, ids, scriptsOnly);
    for (int32_t id : ids)
        PPtrToObject(id);
}

// Entries in order; stops after the first match when asked.
void LoadMatching(AssetBundle& bundle, AssetBundle::Range range, const AssetTypeFilter& accepts, bool firstOnly,
                  dynamic_array<Object*>& output)
{
    for (auto it = range.first; it != range.second; ++it)
    {
        const AssetInfo& info = it->second;
        PreloadEntry(bundle, info, true);
        Object* object = PPtrToObject(info.asset.GetInstanceID());
        if (object == nullptr || (accepts && !accepts(*object)))
            continue;
        PreloadEntry(bundle, info, false);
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
