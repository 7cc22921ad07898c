// The special folders of a plain POSIX system. Nothing in this system sets
// the process's application path, so the folders derived from it are the
// relative names "Data" and "Data/Managed" here; the device's handler
// replaces the slots that matter.
#include "Runtime/Files/Local/LocalFileSystemPosix.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/Utilities/FileUtilities.h"

#include <cstdlib>
#include <sys/stat.h>

EngineString LocalFileSystemPosix::GetApplicationPath()
{
    return EngineString();
}

EngineString LocalFileSystemPosix::GetApplicationContentsPath()
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

EngineString LocalFileSystemPosix::GetManagedPath()
{
    return AppendPathName(GetDataPath(), "Managed");
}

EngineString LocalFileSystemPosix::GetDataPath()
{
    return AppendPathName(GetApplicationContentsPath(), "Data");
}

EngineString LocalFileSystemPosix::GetTemporaryCachePath()
{
    const EngineString userData = GetUserDataPath();
    EngineString caches = AppendPathName(userData, "Caches");
    if (!userData.empty())
        CreateDirectoryAtPath(caches.c_str());
    return caches;
}

EngineString LocalFileSystemPosix::GetUserDataPath()
{
    return GetUserConfigPath();
}

EngineString LocalFileSystemPosix::GetUserConfigPath()
{
    const char* home = getenv("HOME");
    if (home == nullptr)
        return EngineString();
    EngineString folder = AppendPathName(EngineString(home), ".config/kovex3d");
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
    {
        ConsolePrint("Creating user config folder: %s\n", folder.c_str());
        // Not reported when it fails: callers find the folder missing.
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

EngineString LocalFileSystemPosix::GetLastErrorText()
{
    return EngineString();
}

bool LocalFileSystemPosix::ReservedLocalQuery()
{
    return false;
}
