// The table of contents of a bundle: asset paths to objects, the objects
// each asset needs loaded first, the bundles it depends on, whether it
// holds scenes; and the process-wide registry of loaded bundles by name
// and by scene.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class ArchiveStorageReader;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;
};

// Paths ordered bytewise, the shorter first on a common prefix.
struct BytewiseLess
{
    bool operator()(const std::string& a, const std::string& b) const { return a.compare(b) < 0; }
};

class AssetBundle : public NamedObject
{
public:
    static constexpr int kClassID = 142;
    typedef std::multimap<std::string, AssetInfo, BytewiseLess> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    explicit AssetBundle(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "AssetBundle"; }

    // The entries under the path: lower-cased, '\' made '/', and a bare
    // file name completed from the first key whose last component matches.
    Range GetPathRange(const std::string& path) const;
    bool CollectPreloadForAsset(int32_t instanceID, dynamic_array<int32_t>& output) const;
    void GetSceneNames(std::vector<std::string>& names) const;

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    ArchiveStorageReader* m_ArchiveReader = nullptr;
    std::string m_TemporaryFolder;
    std::string m_AssetBundleName;
    std::vector<std::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;
};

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
    void CollectPreloadData(const std::vector<std::string>& dependencies, dynamic_array<int32_t>& ids,
                            bool scriptsOnly) const;

private:
    void CollectRecursive(const std::vector<std::string>& dependencies, const dynamic_array<int32_t>& ids,
                          std::map<int32_t, bool>& collected) const;
    std::vector<std::pair<std::string, AssetBundle*>> m_NameToBundle;  // sorted by strcmp
    std::map<std::string, AssetBundle*, BytewiseLess> m_LevelToBundle;
};

AssetBundleManager& GetAssetBundleManager();

std::string GetAssetBundleArchiveName(const std::string& firstNodePath);
std::string GetAssetBundleMountPrefix(const std::string& firstNodePath);
bool HasSerializedFileExtension(const std::string& path);
