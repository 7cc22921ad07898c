// The container entries of bundles by the instance ID of their asset, in
// key order, each bundle indexed the first time it is asked: following an
// ID through a bundle's dependencies costs a lookup, not a walk of the
// dependency's container. A caller that collects many preload sets over
// the same bundles (loading every asset of one) keeps one index for all.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Loading/Objects/AssetBundle.h"

class AssetEntryIndex
{
public:
    typedef std::vector<const AssetInfo*> Entries;

    const Entries* Find(const AssetBundle& bundle, int32_t instanceID)
    {
        // Keyed by the bundle's identity as well as its address: a bundle
        // unloaded meanwhile never lends its index to one made in its place.
        auto [place, added] = m_Bundles.try_emplace(std::make_pair(&bundle, bundle.GetInstanceID()));
        if (added)
        {
            for (const auto& entry : bundle.m_Container)
                place->second[entry.second.asset.GetInstanceID()].push_back(&entry.second);
        }
        const auto found = place->second.find(instanceID);
        return found != place->second.end() ? &found->second : nullptr;
    }

private:
    std::map<std::pair<const AssetBundle*, int32_t>, std::unordered_map<int32_t, Entries>> m_Bundles;
};
