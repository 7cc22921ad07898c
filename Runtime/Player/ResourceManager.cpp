/*
 * Maps lower-case resource paths to objects and loads what a resource depends on. Reading rebuilds
 * the path map and sorts the dependency list by instance ID; lookups binary-search that list, so
 * any other code that fills it must keep the order. A dependency walk finds its entries through
 * this search and pulls objects in by ID, using class information to pick out the scripts before
 * the full pass.
 */
#include "Runtime/Player/ResourceManager.h"

#include <algorithm>
#include <set>

#include "Runtime/Core/Text/StringCompare.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/PersistentObjectProvider.h"

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // Remapping rewrites the references where they sit; the path keys do not change, so the map
    // needs no rebuilding.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        for (auto& entry : m_Container)
            transfer.Transfer(entry.second, "second");
        TRANSFER(m_DependentAssets);
        return;
    }
    // Stored as a "map" of path and reference pairs, in key order.
    std::vector<std::pair<EngineString, PPtr<Object>>> entries;
    entries.reserve(m_Container.size());
    for (const auto& [path, object] : m_Container)
        entries.emplace_back(EngineString(path.data(), path.size()), object);
    transfer.TransferWithTypeString(entries, "m_Container", KOVEX_COMMON_STRING("map"));
    TRANSFER(m_DependentAssets);
    if constexpr (TransferFunction::kIsReading)
    {
        m_Container.clear();
        for (const auto& [path, object] : entries)
            m_Container.emplace(std::string(path.c_str(), path.size()), object);
        // FindDependency relies on this order. The sort is stable, so when two entries name the
        // same object the one read first is found.
        std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                         [](const Dependency& a, const Dependency& b)
                         { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
    }
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    std::string lower = path;
    for (char& c : lower)
        c = ToLowerASCII(c);
    return m_Container.equal_range(lower);
}

const ResourceManager::Dependency* ResourceManager::FindDependency(int32_t instanceID) const
{
    auto found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                         [](const Dependency& entry, int32_t id) { return entry.m_Object.GetInstanceID() < id; });
    return found != m_DependentAssets.end() && found->m_Object.GetInstanceID() == instanceID ? &*found : nullptr;
}

namespace
{
int ClassOfResource(int32_t instanceID)
{
    // An object in memory answers for itself; otherwise the stored class is asked for, so a
    // non-script is not loaded just to learn its type. -1 stands for no provider.
    if (Object* object = FindInstanceIDInMap(instanceID))
        return object->GetClassID();
    PersistentObjectProvider* provider = GetPersistentObjectProvider();
    return provider != nullptr ? provider->GetSerializedClassID(instanceID) : -1;
}
}

// Depth first, each dependency loaded (when the walk wants it) before it is
// walked. An explicit stack: the chains come from a file and may be long.
void ResourceManager::WalkDependencies(int32_t instanceID, bool scriptsOnly)
{
    struct Frame
    {
        const Dependency* entry;
        size_t next;
    };
    std::set<int32_t> visited;
    std::vector<Frame> stack;
    auto enter = [&](int32_t id)
    {
        if (visited.count(id) != 0)
            return;
        const Dependency* entry = FindDependency(id);
        if (entry == nullptr)
            return;
        // Marked on entry, so a cycle ends: with A needing B and B needing A, the second attempt
        // to enter A returns at once.
        visited.insert(id);
        stack.push_back({entry, 0});
    };
    enter(instanceID);
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (frame.next == frame.entry->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // Copied out, with the index advanced, before enter is called: its push_back may move the
        // stack and leave frame dangling.
        const int32_t id = frame.entry->m_Dependencies[frame.next++].GetInstanceID();
        if (!scriptsOnly || ClassOfResource(id) == kClassMonoScript)
            InstanceIDToObject(id);
        enter(id);
    }
}

void ResourceManager::CollectDependencies(int32_t instanceID)
{
    WalkDependencies(instanceID, true);
    WalkDependencies(instanceID, false);
}

ResourceManager* GetResourceManager()
{
    return dynamic_cast<ResourceManager*>(GetGlobalManager(kResourceManager));
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)
