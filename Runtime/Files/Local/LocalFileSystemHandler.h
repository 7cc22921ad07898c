// The local disk's handler adds the application's special folders to the
// handler interface.
#pragma once

#include "Runtime/Files/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual EngineString GetApplicationPath() = 0;
    virtual EngineString GetApplicationContentsPath() = 0;
    virtual EngineString GetManagedPath() = 0;
    virtual EngineString GetDataPath() = 0;
    virtual EngineString GetTemporaryCachePath() = 0;
    virtual EngineString GetUserDataPath() = 0;
    virtual EngineString GetUserConfigPath() = 0;
    virtual EngineString GetLastErrorText() = 0;
    virtual bool ReservedLocalQuery() = 0;
};
