// The process-wide registry of loaded bundles, by name and by scene, and
// the preload sets collected through it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Loading/Objects/AssetBundle.h"

class AssetEntryIndex;

class AssetBundleManager
{
public:
    void RegisterAssetBundle(AssetBundle& bundle);
    void UnregisterAssetBundle(AssetBundle& bundle);
    AssetBundle* FindAssetBundleByName(const std::string& name) const;
    std::string GetLevelPath(const std::string& sceneName) const;
    // Replaces ids with the ordered preload set: scripts first, then by
    // file and local identifier; through the dependencies' bundles when
    // there are any.
    // The index of the bundles' entries may be kept by a caller that
    // collects many sets; without one each call indexes what it reaches.
    void CollectPreloadData(const std::vector<std::string>& dependencies, dynamic_array<int32_t>& ids, bool scriptsOnly,
                            AssetEntryIndex* index = nullptr) const;

private:
    // The IDs and, through the dependencies' bundles, every ID their
    // preload ranges reach.
    void CollectClosure(const std::vector<std::string>& dependencies, const dynamic_array<int32_t>& ids,
                        std::set<int32_t>& collected, AssetEntryIndex& index) const;
    std::vector<std::pair<std::string, AssetBundle*>> m_NameToBundle; // sorted by strcmp
    std::map<std::string, AssetBundle*, BytewiseLess> m_LevelToBundle;
};

AssetBundleManager& GetAssetBundleManager();

std::string GetAssetBundleArchiveName(const std::string& firstNodePath);
std::string GetAssetBundleMountPrefix(const std::string& firstNodePath);
bool HasSerializedFileExtension(const std::string& path);
