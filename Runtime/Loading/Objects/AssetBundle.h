// The table of contents of a bundle: asset paths to objects, the objects
// each asset needs loaded first, the bundles it depends on, whether it
// holds scenes. At run time it also owns the archive its files are read
// through and the folder holding a converted archive.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

class ArchiveStorageReader;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(preloadIndex);
        TRANSFER(preloadSize);
        TRANSFER(asset);
    }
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
    // Equal paths are kept, in the order they were inserted.
    typedef std::multimap<std::string, AssetInfo, BytewiseLess> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    explicit AssetBundle(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "AssetBundle"; }
    bool IsExcludedFromDependencyTracking() const override { return true; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The entries under the path: lower-cased, '\' made '/', and a bare
    // file name completed from the first key whose last component matches.
    Range GetPathRange(const std::string& path) const;
    bool CollectPreloadForAsset(int32_t instanceID, dynamic_array<int32_t>& output) const;
    // The table slots [first, end) of an entry's preload range: a range
    // from a damaged bundle is cut to the table.
    std::pair<size_t, size_t> PreloadSlotsOf(const AssetInfo& info) const;
    void GetSceneNames(std::vector<std::string>& names) const;

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    // Released by the bundle unload, never by the destructor.
    ArchiveStorageReader* m_ArchiveReader = nullptr;
    std::string m_TemporaryFolder;
    std::string m_AssetBundleName;
    std::vector<std::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

private:
    template <class TransferFunction>
    void TransferContainer(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferNames(TransferFunction& transfer);
    void SafeReadOldLayout(SafeReadTransfer& transfer);
    bool FindKeyOfBareName(const std::string& name, std::string& key) const;

    // Bare file names to the first key that ends in them, with and without
    // its extension: built on the first lookup by bare name and again when
    // the container changes, so that looking up every asset of a bundle by
    // its bare name costs the bundle's size, not its square.
    struct BareNameIndex
    {
        size_t builtFor = SIZE_MAX;
        std::unordered_map<std::string, std::string> withExtension;
        std::unordered_map<std::string, std::string> withoutExtension;
    };
    mutable Mutex m_BareNamesMutex;
    mutable BareNameIndex m_BareNames;
};
