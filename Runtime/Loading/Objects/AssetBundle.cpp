/*
 * Serializes a bundle's table of contents and answers lookups on it. Transfer is the entry point
 * for loading, saving and reference remapping, and it hands the first layout to a separate reader.
 * The container passes through a temporary list of pairs, since the stored form uses engine
 * strings and the map standard ones. Lookups by bare file name use an index that is built on
 * demand under its own mutex, and code here that refills the container has to invalidate it.
 * Preload ranges are cut to the table before a slot is read.
 */
#include "Runtime/Loading/Objects/AssetBundle.h"

#include <algorithm>

#include "Runtime/Loading/Objects/BundlePaths.h"
#include "Runtime/Loading/Objects/NameListTransfer.h"
#include "Runtime/Objects/ObjectSerialize.h"

namespace
{
// The size is passed along, so a path with an embedded NUL survives the conversion whole.
EngineString ToEngineString(const std::string& text)
{
    return EngineString(text.data(), text.size());
}
std::string ToStdString(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}
}

AssetBundle::AssetBundle(MemLabel label) : NamedObject(label), m_PreloadTable(MemLabel::DynamicArray)
{
    // Bundles are hidden and never saved.
    SetHideFlags(61);
}

// The container is stored as a "map": pairs of path and entry, in key
// order, equal keys one after the other.
template <class TransferFunction>
void AssetBundle::TransferContainer(TransferFunction& transfer)
{
    std::vector<std::pair<EngineString, AssetInfo>> entries;
    entries.reserve(m_Container.size());
    for (const auto& [path, info] : m_Container)
        entries.emplace_back(ToEngineString(path), info);
    transfer.TransferWithTypeString(entries, "m_Container", KOVEX_COMMON_STRING("map"));
    if constexpr (TransferFunction::kIsReading)
    {
        m_Container.clear();
        // The index is checked by entry count alone, so a refilled container of the same size
        // would otherwise keep answering with the old keys.
        m_BareNames.builtFor = SIZE_MAX;
        for (const auto& [path, info] : entries)
            m_Container.emplace(ToStdString(path), info);
    }
}

template <class TransferFunction>
void AssetBundle::TransferNames(TransferFunction& transfer)
{
    TransferName(transfer, m_AssetBundleName, "m_AssetBundleName");
    TransferNameList(transfer, m_Dependencies, "m_Dependencies");
}

// Bundles of the first layout map paths to bare references and have a bare
// main asset; every other field keeps its default.
void AssetBundle::SafeReadOldLayout(SafeReadTransfer& transfer)
{
    std::vector<std::pair<EngineString, PPtr<Object>>> entries;
    transfer.TransferWithTypeString(entries, "m_Container", KOVEX_COMMON_STRING("map"));
    PPtr<Object> mainAsset = m_MainAsset.asset;
    transfer.Transfer(mainAsset, "m_MainAsset");

    std::multimap<std::string, PPtr<Object>, BytewiseLess> byPath;
    for (const auto& [path, asset] : entries)
        byPath.emplace(ToStdString(path), asset);
    m_Container.clear();
    m_BareNames.builtFor = SIZE_MAX;
    for (const auto& [path, asset] : byPath)
    {
        // The preload index and size stay 0, so PreloadSlotsOf gives the empty range [0, 0) for
        // these entries.
        AssetInfo info;
        info.asset = asset;
        m_Container.emplace(path, info);
    }
    m_MainAsset = AssetInfo();
    m_MainAsset.asset = mainAsset;
}

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Remapping needs the object references alone. The loop below changes mapped values and
        // never keys, so the container's order and the bare-name index stay valid.
        TRANSFER(m_PreloadTable);
        for (auto& entry : m_Container)
            transfer.Transfer(entry.second.asset, "asset");
        transfer.Transfer(m_MainAsset.asset, "asset");
        return;
    }
    bool readCompatibility = true;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Older bundles were not built for this runtime.
        m_RuntimeCompatibility = 0;
        if (transfer.IsOldVersion(1))
        {
            SafeReadOldLayout(transfer);
            return;
        }
        // Version 2 has the preload ranges but no compatibility field, so the 0 set above stands.
        readCompatibility = !transfer.IsOldVersion(2);
    }
    TRANSFER(m_PreloadTable);
    TransferContainer(transfer);
    TRANSFER(m_MainAsset);
    if (readCompatibility)
        TRANSFER(m_RuntimeCompatibility);
    TransferNames(transfer);
    TRANSFER(m_IsStreamedSceneAssetBundle);
    transfer.Align();
}

AssetBundle::Range AssetBundle::GetPathRange(const std::string& path) const
{
    // Works on a copy and folds ASCII letters only, whatever the locale: "Assets\Foo.PNG" becomes
    // "assets/foo.png".
    std::string name = path;
    for (char& c : name)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    if (name.find('/') == std::string::npos)
    {
        std::string key;
        // When no key matches, the name stays as it is and the search below yields an empty range.
        if (FindKeyOfBareName(name, key))
            name = key;
    }
    return m_Container.equal_range(name);
}

bool AssetBundle::FindKeyOfBareName(const std::string& name, std::string& key) const
{
    Mutex::AutoLock lock(m_BareNamesMutex);
    BareNameIndex& index = m_BareNames;
    // No container reaches SIZE_MAX entries, so the first lookup builds the index even for an
    // empty one.
    if (index.builtFor != m_Container.size())
    {
        index.withExtension.clear();
        index.withoutExtension.clear();
        // In key order, so that the first key of a name is the one kept.
        for (const auto& entry : m_Container)
        {
            // emplace leaves an existing name alone. With "assets/a/foo.png" and
            // "assets/b/foo.mat", the bare name "foo" leads to the first of them.
            index.withExtension.emplace(LastPathComponent(entry.first), entry.first);
            index.withoutExtension.emplace(LastPathComponent(WithoutFileExtension(entry.first)), entry.first);
        }
        index.builtFor = m_Container.size();
    }
    const auto& names = HasFileExtension(name) ? index.withExtension : index.withoutExtension;
    const auto found = names.find(name);
    if (found == names.end())
        return false;
    key = found->second;
    return true;
}

// Scans the whole container. An asset listed under several paths adds the range of each, so the
// output, which is appended to, can hold duplicates. The result is true even if those ranges are
// empty.
bool AssetBundle::CollectPreloadForAsset(int32_t instanceID, dynamic_array<int32_t>& output) const
{
    bool found = false;
    for (const auto& entry : m_Container)
    {
        if (entry.second.asset.GetInstanceID() != instanceID)
            continue;
        found = true;
        const auto [first, end] = PreloadSlotsOf(entry.second);
        for (size_t slot = first; slot < end; ++slot)
            output.push_back(m_PreloadTable[slot].GetInstanceID());
    }
    return found;
}

std::pair<size_t, size_t> AssetBundle::PreloadSlotsOf(const AssetInfo& info) const
{
    const int64_t tableSize = static_cast<int64_t>(m_PreloadTable.size());
    // With a table of 10, index 8 and size 5 give [8, 10), index 12 gives [10, 10), and a negative
    // size counts as 0. The 64-bit sum cannot overflow.
    const int64_t first = std::clamp<int64_t>(info.preloadIndex, 0, tableSize);
    const int64_t end = std::min<int64_t>(first + std::max(info.preloadSize, 0), tableSize);
    return {static_cast<size_t>(first), static_cast<size_t>(end)};
}

void AssetBundle::GetSceneNames(std::vector<std::string>& names) const
{
    if (!m_IsStreamedSceneAssetBundle)
        return;
    // The key "assets/main.scene" yields "main"; names are appended in key order.
    for (const auto& entry : m_Container)
        names.push_back(WithoutFileExtension(LastPathComponent(entry.first)));
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
