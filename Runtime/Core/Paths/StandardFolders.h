// The application's standard folders. On Linux the device's sandbox is the
// folder named by VELORA_SANDBOX (Documents, Library/Caches and tmp inside
// it); the application bundle is VELORA_BUNDLE, or the "bundle" folder next
// to the executable.
#pragma once

#include "Runtime/Core/Paths/PathNames.h"

// The bundle folder that holds the player's data folder.
EngineString GetApplicationBundlePath();

// The sandbox folders; empty when VELORA_SANDBOX is not set.
EngineString GetSandboxPath();
EngineString GetSandboxDocumentsPath();
EngineString GetSandboxCachesPath();
EngineString GetSandboxTemporaryPath();

// The bundle's "Data" folder.
EngineString GetDataFolder();
// The data folder's "Raw" folder.
EngineString GetStreamingAssetsPath();
// The Documents folder, created when missing; empty when there is none or
// it cannot be created.
EngineString GetPersistentDataPath();
// The relative name of the shared folder.
EngineString GetSharedFolderName();
