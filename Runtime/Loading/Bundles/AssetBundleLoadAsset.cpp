#include "Runtime/Loading/Bundles/AssetBundleLoadAsset.h"

#include "Runtime/Loading/AssetBundleManager.h"
#include "Runtime/Loading/Objects/AssetBundle.h"

#include <algorithm>
#include <vector>

namespace
{
// The preload-table slots one load has already preloaded: each later entry
// takes only the slots of its range not taken before. Preloading loads
// objects (and what they lead to through the bundle's dependencies), so a
// slot preloaded once needs nothing more in this load, and entries whose
// ranges overlap cost what their ranges add, not their whole length each.
class PreloadedSlots
{
public:
    explicit PreloadedSlots(size_t tableSize) : m_TableSize(tableSize) {}

    // Appends the instance IDs of the untaken slots of [first, end) and
    // takes them.
    void Take(const AssetBundle& bundle, int64_t first, int64_t end, dynamic_array<int32_t>& ids)
    {
        // The range comes from the bundle's file: only the part inside the
        // table is taken.
        const size_t begin = static_cast<size_t>(std::clamp<int64_t>(first, 0, int64_t(m_TableSize)));
        const size_t stop = static_cast<size_t>(std::clamp<int64_t>(end, int64_t(begin), int64_t(m_TableSize)));
        if (begin == stop)
            return;
        if (m_Next.empty())
        {
            m_Next.resize(m_TableSize + 1);
            for (size_t i = 0; i <= m_TableSize; ++i)
                m_Next[i] = i;
        }
        for (size_t slot = Untaken(begin); slot < stop; slot = Untaken(slot + 1))
        {
            ids.push_back(bundle.m_PreloadTable[slot].GetInstanceID());
            m_Next[slot] = slot + 1;
        }
    }

private:
    // The first untaken slot at or after the given one.
    size_t Untaken(size_t slot)
    {
        size_t found = slot;
        while (m_Next[found] != found)
            found = m_Next[found];
        while (m_Next[slot] != found)
        {
            const size_t next = m_Next[slot];
            m_Next[slot] = found;
            slot = next;
        }
        return found;
    }

    size_t m_TableSize;
    std::vector<size_t> m_Next;
};

void PreloadEntry(const AssetBundle& bundle, const AssetInfo& info, bool scriptsOnly, PreloadedSlots& slots)
{
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    slots.Take(bundle, info.preloadIndex, int64_t(info.preloadIndex) + info.preloadSize, ids);
    if (ids.empty())
        return;
    GetAssetBundleManager().CollectPreloadData(bundle.m_Dependencies, ids, scriptsOnly);
    for (int32_t id : ids)
        PPtrToObject(id);
}

// Entries in order; stops after the first match when asked.
void LoadMatching(AssetBundle& bundle, AssetBundle::Range range, const AssetTypeFilter& accepts, bool firstOnly,
                  dynamic_array<Object*>& output)
{
    PreloadedSlots scripts(bundle.m_PreloadTable.size());
    PreloadedSlots everything(bundle.m_PreloadTable.size());
    for (auto it = range.first; it != range.second; ++it)
    {
        const AssetInfo& info = it->second;
        PreloadEntry(bundle, info, true, scripts);
        Object* object = PPtrToObject(info.asset.GetInstanceID());
        if (object == nullptr || (accepts && !accepts(*object)))
            continue;
        PreloadEntry(bundle, info, false, everything);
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
