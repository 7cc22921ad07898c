#include "Runtime/Core/Paths/StandardFolders.h"
#include "Runtime/Core/Paths/Directories.h"

#include <cstdlib>
#include <limits.h>
#include <unistd.h>

namespace
{
EngineString EnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? EngineString(value) : EngineString();
}

EngineString ExecutableFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return EngineString();
    return DeleteLastPathNameComponent(EngineString(buffer, size_t(length)));
}

EngineString InsideSandbox(const char* relative)
{
    EngineString sandbox = GetSandboxPath();
    return sandbox.empty() ? sandbox : AppendPathName(sandbox, relative);
}
}

EngineString GetApplicationBundlePath()
{
    EngineString bundle = EnvironmentPath("VELORA_BUNDLE");
    if (!bundle.empty())
        return bundle;
    EngineString folder = ExecutableFolder();
    return folder.empty() ? folder : AppendPathName(folder, "bundle");
}

EngineString GetSandboxPath()
{
    return EnvironmentPath("VELORA_SANDBOX");
}
EngineString GetSandboxDocumentsPath()
{
    return InsideSandbox("Documents");
}
EngineString GetSandboxCachesPath()
{
    return InsideSandbox("Library/Caches");
}
EngineString GetSandboxTemporaryPath()
{
    return InsideSandbox("tmp");
}

EngineString GetDataFolder()
{
    return AppendPathName(GetApplicationBundlePath(), "Data");
}

EngineString GetStreamingAssetsPath()
{
    return AppendPathName(GetDataFolder(), "Raw");
}

EngineString GetPersistentDataPath()
{
    EngineString documents = GetSandboxDocumentsPath();
    if (documents.empty())
        return documents;
    if (IsDirectoryCreated(documents) || CreateDirectoryRecursive(documents))
        return documents;
    return EngineString();
}

EngineString GetSharedFolderName()
{
    return EngineString("Shared");
}
