#include "Runtime/Files/Platform/ShellFolders.h"

#include "Runtime/Core/Paths/Directories.h"
#include "Runtime/Core/Paths/StandardFolders.h"

#include <cerrno>
#include <sys/xattr.h>

namespace
{
constexpr uint32_t kNoBackupFlagBits = 1 | 8;

// The attribute cannot exist here: the file system keeps no user attributes.
bool IsUnsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}
}

const EngineString& KovexBundlePath()
{
    static const EngineString s_Path = GetApplicationBundlePath();
    return s_Path;
}

const EngineString& KovexCachesPath()
{
    static const EngineString s_Path = []
    {
        EngineString caches = GetSandboxCachesPath();
        if (!caches.empty())
            CreateDirectoryRecursive(caches);
        return caches;
    }();
    return s_Path;
}

bool KovexSetExcludeFromBackup(const char* path, bool exclude)
{
    if (path == nullptr)
        return false;
    if (exclude)
    {
        const unsigned char mark = 1;
        if (setxattr(path, kExcludeFromBackupAttribute, &mark, sizeof(mark), 0) == 0)
            return true;
        return IsUnsupported(errno);
    }
    if (removexattr(path, kExcludeFromBackupAttribute) == 0)
        return true;
    // Not marked is what was asked for.
    return errno == ENODATA || IsUnsupported(errno);
}

bool KovexApplyNoBackupFlags(const char* path, uint32_t mask, uint32_t flags)
{
    if ((mask & kNoBackupFlagBits) == 0)
        return true;
    return KovexSetExcludeFromBackup(path, (flags & kNoBackupFlagBits) != 0);
}
