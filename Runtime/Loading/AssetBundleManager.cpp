/*
 * Keeps loaded bundles findable by name and by scene, works out which objects a set of IDs needs
 * loaded, and derives mount paths from the first node of a bundle's archive. The two tables hold
 * plain pointers and own nothing, so a bundle has to be unregistered before it is destroyed, while
 * it still has the name and scenes it was registered with. CollectPreloadData gathers IDs through
 * CollectClosure, which looks up dependencies in the name table and walks them with a stack of
 * frames advanced by NextPreloadID, and then sorts the result into load order.
 */
#include "Runtime/Loading/AssetBundleManager.h"

#include <algorithm>
#include <tuple>
#include <cstring>
#include <set>
#include <unordered_map>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Loading/AssetEntryIndex.h"
#include "Runtime/Loading/Objects/BundlePaths.h"
#include "Runtime/Loading/PreloadSlotSet.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
bool BeginsWith(const std::string& text, const char* prefix)
{
    // A backward search from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    if (!bundle.m_AssetBundleName.empty())
    {
        auto place = std::lower_bound(m_NameToBundle.begin(), m_NameToBundle.end(), bundle.m_AssetBundleName,
                                      [](const auto& entry, const std::string& name)
                                      { return std::strcmp(entry.first.c_str(), name.c_str()) < 0; });
        // Inserting at the lower bound keeps the vector sorted, which the binary searches rely on.
        // A name already present gets no second entry: the newer bundle takes it over.
        if (place == m_NameToBundle.end() || place->first != bundle.m_AssetBundleName)
            place = m_NameToBundle.insert(place, {bundle.m_AssetBundleName, &bundle});
        place->second = &bundle;
    }
    std::vector<std::string> scenes;
    bundle.GetSceneNames(scenes);
    // Scenes go the other way from names: the first bundle to register one keeps it, and a later
    // one only causes the warning.
    for (const std::string& scene : scenes)
        if (!m_LevelToBundle.emplace(scene, &bundle).second)
            KOVEX_REPORT(FormatString("Level '%s' is already registered with another AssetBundle", scene.c_str()),
                         kLogWarning, 0);
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle& bundle)
{
    m_NameToBundle.erase(std::remove_if(m_NameToBundle.begin(), m_NameToBundle.end(),
                                        [&](const auto& entry) { return entry.first == bundle.m_AssetBundleName; }),
                         m_NameToBundle.end());
    std::vector<std::string> scenes;
    bundle.GetSceneNames(scenes);
    for (const std::string& scene : scenes)
    {
        auto found = m_LevelToBundle.find(scene);
        // The scene may belong to another bundle that registered it first; that entry has to stay.
        if (found != m_LevelToBundle.end() && found->second == &bundle)
            m_LevelToBundle.erase(found);
    }
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const std::string& name) const
{
    auto place = std::lower_bound(m_NameToBundle.begin(), m_NameToBundle.end(), name,
                                  [](const auto& entry, const std::string& wanted)
                                  { return std::strcmp(entry.first.c_str(), wanted.c_str()) < 0; });
    // The lower bound is merely the first name not less than the wanted one: with "a" and "c"
    // registered, "b" lands on "c", so equality is checked before the bundle is returned.
    return place != m_NameToBundle.end() && place->first == name ? place->second : nullptr;
}

// Empty when the scene is not registered or its bundle's archive directory is not available. For
// the scene "Menu" in an archive whose first node is "CAB-12", the result is
// "archive:/CAB-12/BuildPlayer-Menu".
std::string AssetBundleManager::GetLevelPath(const std::string& sceneName) const
{
    auto found = m_LevelToBundle.find(sceneName);
    if (found == m_LevelToBundle.end())
        return std::string();
    const ArchiveStorageReader* reader = found->second->m_ArchiveReader;
    if (reader == nullptr || !reader->directoryRead || reader->directory.empty())
        return std::string();
    std::string prefix = GetAssetBundleMountPrefix(reader->directory[0].path.c_str());
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return prefix + "BuildPlayer-" + sceneName;
}

namespace
{
// One list of IDs being walked: the caller's, or the preload ranges of the
// entries a bundle has for one asset, read in place. A slot of a bundle's
// table is walked once per collection: the second time its ID is in the
// set already, so overlapping ranges cost only the slots they add.
struct PreloadWalkFrame
{
    // The bundle names through which the IDs this frame yields are followed: the caller's list at
    // the bottom of the stack, a bundle's own dependencies above it.
    const std::vector<std::string>* dependencies;
    const AssetBundle* bundle; // null: the caller's list
    const AssetEntryIndex::Entries* entries;
    PreloadSlotSet* slots;
    // The next entry to open; slot and slotEnd bound the half-open range being read now. A
    // bundle's frame starts with all three at 0, an empty range, so its first step opens entry 0.
    size_t entry;
    size_t slot;
    size_t slotEnd;
};

// Gives the frame's next ID, or false once it is used up. The caller's list is read straight
// through; a bundle's ranges are read one after another, skipping the slots already taken. Ranges
// [0, 3) and [2, 5) yield slots 0, 1, 2 and then 3, 4.
bool NextPreloadID(PreloadWalkFrame& frame, const dynamic_array<int32_t>& callerIDs, int32_t& id)
{
    if (frame.bundle == nullptr)
    {
        if (frame.slot >= frame.slotEnd)
            return false;
        id = callerIDs[frame.slot++];
        return true;
    }
    for (;;)
    {
        if (frame.slot < frame.slotEnd)
        {
            const size_t slot = frame.slots->FirstUntaken(frame.slot);
            if (slot < frame.slotEnd)
            {
                // The set is shared by all frames of the same bundle, so a slot is taken before
                // its ID is followed: a deeper frame on this bundle will not yield it again.
                frame.slots->Take(slot);
                frame.slot = slot + 1;
                id = frame.bundle->m_PreloadTable[slot].GetInstanceID();
                return true;
            }
        }
        if (frame.entry == frame.entries->size())
            return false;
        std::tie(frame.slot, frame.slotEnd) = frame.bundle->PreloadSlotsOf(*(*frame.entries)[frame.entry++]);
    }
}
}

void AssetBundleManager::CollectClosure(const std::vector<std::string>& dependencies, const dynamic_array<int32_t>& ids,
                                        std::set<int32_t>& collected, AssetEntryIndex& index) const
{
    // Depth first, as a recursion over each new ID's preload range would
    // go, but on a stack of its own: a bundle's ranges may chain one asset
    // to the next for as many entries as its file holds.
    std::unordered_map<const AssetBundle*, PreloadSlotSet> slots;
    std::vector<PreloadWalkFrame> stack;
    stack.push_back(PreloadWalkFrame{&dependencies, nullptr, nullptr, nullptr, 0, 0, ids.size()});
    while (!stack.empty())
    {
        int32_t id = 0;
        if (!NextPreloadID(stack.back(), ids, id))
        {
            stack.pop_back();
            continue;
        }
        // An ID is followed only the first time it is reached, which also ends cycles: if two
        // assets list each other, the second meeting stops here.
        if (!collected.insert(id).second)
            continue;
        for (const std::string& name : *stack.back().dependencies)
        {
            // Names without a registered bundle are passed over, and the first bundle with entries
            // for the ID wins; the names after it are not searched.
            const AssetBundle* bundle = FindAssetBundleByName(name);
            const AssetEntryIndex::Entries* entries = bundle != nullptr ? index.Find(*bundle, id) : nullptr;
            if (entries == nullptr)
                continue;
            // The slot set's address stays good as the map grows, since an unordered_map does not
            // move its elements on a rehash. The new frame is on top, so its IDs are walked before
            // the current frame goes on.
            stack.push_back(PreloadWalkFrame{&bundle->m_Dependencies, bundle, entries, &slots[bundle], 0, 0, 0});
            break;
        }
    }
}

void AssetBundleManager::CollectPreloadData(const std::vector<std::string>& dependencies, dynamic_array<int32_t>& ids,
                                            bool scriptsOnly, AssetEntryIndex* index) const
{
    struct Record
    {
        int32_t instanceID;
        int32_t fileIndex;
        int64_t localID;
        int32_t scriptKey;
    };
    std::vector<int32_t> order;
    // Without dependencies the list is taken as it is, duplicates included; otherwise the set
    // leaves each ID once, in ascending order.
    if (dependencies.empty())
        order.assign(ids.begin(), ids.end());
    else
    {
        std::set<int32_t> collected;
        AssetEntryIndex ownIndex;
        CollectClosure(dependencies, ids, collected, index != nullptr ? *index : ownIndex);
        order.assign(collected.begin(), collected.end());
    }
    PersistentManager* manager = HasPersistentManager() ? &GetPersistentManager() : nullptr;
    std::vector<Record> records;
    for (int32_t id : order)
    {
        // Without a persistent manager nothing counts as a script, so scriptsOnly then leaves an
        // empty list.
        const bool script = manager != nullptr && manager->GetSerializedClassID(id) == kClassMonoScript;
        if (scriptsOnly && !script)
            continue;
        GlobalObjectID file;
        // An ID that cannot be traced to a file keeps file 0 and local ID 0, and sorts by those.
        Record record{id, 0, 0, script ? -1 : 0};
        if (manager != nullptr && manager->InstanceIDToFileLocal(id, file))
        {
            record.fileIndex = file.serializedFileIndex;
            record.localID = file.pathID;
        }
        records.push_back(record);
    }
    // A script in file 2 comes before any other object in file 0, because the script key of -1 is
    // compared first. Records equal in all three keys keep the order they were gathered in.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b)
                     {
                         if (a.scriptKey != b.scriptKey)
                             return a.scriptKey < b.scriptKey;
                         if (a.fileIndex != b.fileIndex)
                             return a.fileIndex < b.fileIndex;
                         return a.localID < b.localID;
                     });
    // The input is overwritten only now; the walk above read it in place.
    ids.clear();
    for (const Record& record : records)
        ids.push_back(record.instanceID);
}

AssetBundleManager& GetAssetBundleManager()
{
    static AssetBundleManager manager;
    return manager;
}

// Custom bundle names are kept whole, while a player build's name is cut to its last component
// without the extension. Any other name gives an empty string, which puts the mount prefix at
// "archive:/" itself.
std::string GetAssetBundleArchiveName(const std::string& firstNodePath)
{
    if (BeginsWith(firstNodePath, "CustomAssetBundle") || BeginsWith(firstNodePath, "CAB"))
        return firstNodePath + "/";
    if (BeginsWith(firstNodePath, "BuildPlayer"))
        return WithoutFileExtension(LastPathComponent(firstNodePath)) + "/";
    return std::string();
}

std::string GetAssetBundleMountPrefix(const std::string& firstNodePath)
{
    return "archive:/" + GetAssetBundleArchiveName(firstNodePath);
}

// A name without a dot counts as a serialized file. Case matters: "a.assets" passes, "a.Assets"
// does not, and neither does a name ending in a dot.
bool HasSerializedFileExtension(const std::string& path)
{
    const std::string last = LastPathComponent(path);
    const size_t dot = last.rfind('.');
    if (dot == std::string::npos)
        return true;
    const std::string extension = last.substr(dot + 1);
    return extension == "assets" || extension == "sharedAssets";
}
