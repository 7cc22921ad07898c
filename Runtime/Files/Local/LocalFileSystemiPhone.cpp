/*
 * Takes the bundle, the caches folder and the backup flags from platform helpers, while the
 * inherited code derives the data and managed folders from the contents path returned here.
 */
#include "Runtime/Files/Local/LocalFileSystemiPhone.h"

#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Platform/ShellFolders.h"

bool LocalFileSystemiPhone::SetFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags)
{
    return KovexApplyNoBackupFlags(entry.path, mask, flags);
}

EngineString LocalFileSystemiPhone::GetApplicationPath()
{
    return KovexBundlePath();
}

EngineString LocalFileSystemiPhone::GetApplicationContentsPath()
{
    // The bundle itself is the contents folder, so no path component is removed.
    return GetApplicationPath();
}

EngineString LocalFileSystemiPhone::GetTemporaryCachePath()
{
    return KovexCachesPath();
}
