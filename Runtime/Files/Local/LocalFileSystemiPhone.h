// The device's local disk: the bundle and the Caches folder are the
// application's own, and file flags set or clear the backup exclusion.
#pragma once

#include "Runtime/Files/Local/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    bool SetFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) override;

    EngineString GetApplicationPath() override;
    EngineString GetApplicationContentsPath() override;
    EngineString GetTemporaryCachePath() override;
};
