#include "Runtime/Serialize/Persistent/StoredResourcePath.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Paths/StandardFolders.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace
{
constexpr std::string_view kArchivePrefix = "archive:/";

bool IsInArchive(std::string_view path)
{
    return path.substr(0, kArchivePrefix.size()) == kArchivePrefix;
}

// The components of a relative path with "." and empty ones dropped and ".."
// applied; false when a ".." climbs above the start.
bool NormalizeComponents(std::string_view path, std::vector<std::string_view>& components)
{
    while (!path.empty())
    {
        const size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        if (component == "..")
        {
            if (components.empty())
                return false;
            components.pop_back();
            continue;
        }
        components.push_back(component);
    }
    return true;
}

EngineString JoinComponents(EngineString root, const std::vector<std::string_view>& components)
{
    for (std::string_view component : components)
        root = AppendPathName(root, EngineString(component));
    return root;
}
}

bool ResolveStoredResourcePath(const char* stored, const EngineString& holder, const EngineString& dataFolder,
                               EngineString& resolved, EngineString& reason)
{
    resolved.clear();
    reason.clear();
    const std::string_view path = stored != nullptr ? stored : "";
    const bool holderInArchive = IsInArchive(holder.view());
    // Inside an archive the root is kept as components under "archive:/":
    // a bundle's files lie in its own folder there, or at the top.
    std::vector<std::string_view> rootComponents;
    if (holderInArchive)
    {
        NormalizeComponents(holder.view().substr(kArchivePrefix.size()), rootComponents);
        if (!rootComponents.empty())
            rootComponents.pop_back();
    }
    const EngineString root = holderInArchive  ? JoinComponents(EngineString(kArchivePrefix), rootComponents)
                              : holder.empty() ? dataFolder
                                               : DeleteLastPathNameComponent(holder);
    std::vector<std::string_view> components;
    if (IsInArchive(path))
    {
        // Bundles name their resource files by their full archive path; one
        // in the folder of the file that names it is the same as its name.
        if (!holderInArchive || !NormalizeComponents(path.substr(kArchivePrefix.size()), components) ||
            components.size() <= rootComponents.size() ||
            !std::equal(rootComponents.begin(), rootComponents.end(), components.begin()))
        {
            reason = "it is not in the archive that names it";
            return false;
        }
        components.erase(components.begin(), components.begin() + std::ptrdiff_t(rootComponents.size()));
    }
    else if (!path.empty() && (path[0] == '/' || path[0] == '~'))
    {
        reason = "it is an absolute path";
        return false;
    }
    else if (!NormalizeComponents(path, components))
    {
        reason = "it climbs out of the folder of the file that names it";
        return false;
    }
    if (components.empty())
    {
        reason = "it names no file";
        return false;
    }
    resolved = JoinComponents(root, components);
    return true;
}

EngineString ResolveObjectResourcePath(int32_t instanceID, const char* stored)
{
    EngineString holder;
    if (HasPersistentManager())
    {
        PersistentManager& manager = GetPersistentManager();
        manager.Lock();
        GlobalObjectID id;
        if (manager.InstanceIDToFileLocal(instanceID, id))
        {
            const std::string path = manager.FileIndexToPathName(id.serializedFileIndex);
            if (!path.empty())
                holder = manager.ResolvePathForOpening(path.c_str()).c_str();
        }
        manager.Unlock();
    }
    EngineString resolved;
    EngineString reason;
    if (!ResolveStoredResourcePath(stored, holder, GetDataFolder(), resolved, reason))
        ErrorStringObject(FormatString("The resource file \"%s\" is not read: %s.", stored, reason.c_str()),
                          instanceID);
    return resolved;
}
