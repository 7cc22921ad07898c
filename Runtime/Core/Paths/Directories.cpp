#include "Runtime/Core/Paths/Directories.h"
#include "Runtime/Core/Hash/GUID.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{
bool CreateDirectory(const EngineString& path)
{
    // Another process may have made it meanwhile; that is success too.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectoryCreated(path));
}
}

bool IsDirectoryCreated(const EngineString& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsPathCreated(const EngineString& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool CreateDirectoryRecursive(const EngineString& path)
{
    if (path.empty() || IsDirectoryCreated(path))
        return true;
    // The system cannot make a folder of a name this long, so do not walk it.
    if (path.size() >= PATH_MAX)
        return false;

    // Walk up to the first ancestor that is a folder (or to a relative path's
    // first component), then create downwards. A loop, not recursion: an
    // absurdly deep path must not exhaust the stack.
    std::vector<EngineString> missing;
    missing.push_back(path);
    for (;;)
    {
        EngineString parent = DeleteLastPathNameComponent(missing.back());
        if (parent.empty() || parent.size() >= missing.back().size() || IsDirectoryCreated(parent))
            break;
        missing.push_back(std::move(parent));
    }
    // A relative name of one component has an empty parent: it is made in
    // the working folder rather than reported as made.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        if (IsDirectoryCreated(*it))
            continue;
        if (IsPathCreated(*it) || !CreateDirectory(*it))
            return false;
    }
    return true;
}

EngineString CreateUniqueTemporaryFolder(const EngineString& base, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        EngineString path = base;
        path += GUIDToString(CreateGUID()).c_str();
        if (IsPathCreated(path))
        {
            ReportDebugMessage(FormatString("Temporary cache directory '%s' exists", path.c_str()).c_str(), 0, __FILE__,
                               __LINE__, kLogWarning, 0);
            continue;
        }
        if (!CreateDirectory(path))
        {
            ReportDebugMessage(FormatString("Failed to create temporary cache directory '%s'", path.c_str()).c_str(), 0,
                               __FILE__, __LINE__, kLogWarning, 0);
            continue;
        }
        return path;
    }
    return EngineString();
}
