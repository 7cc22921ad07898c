#include "Runtime/Files/Platform/DataAssetCatalog.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/Platform/ShellFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Opens the asset's file for reading, or answers -1. Links are not followed
// at the last component, so a link placed in the catalog cannot point the
// lookup elsewhere.
int OpenAsset(const EngineString& catalogFolder, const char* name, struct stat& info)
{
    if (catalogFolder.empty() || !IsValidDataAssetName(name))
        return -1;
    const EngineString path = AppendPathName(catalogFolder, EngineString(name));
    int descriptor;
    do
        descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(descriptor);
        return -1;
    }
    return descriptor;
}
}

bool IsValidDataAssetName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/')
        return false;
    std::string_view rest(name);
    while (!rest.empty())
    {
        const size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (component.empty() || component == "." || component == ".." ||
            component.find('\\') != std::string_view::npos)
            return false;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
        if (rest.empty())
            return false;
    }
    return true;
}

EngineString GetDataAssetCatalogPath()
{
    return AppendPathName(KovexBundlePath(), "AssetCatalog");
}

DataAsset::DataAsset(uint8_t* bytes, uint64_t length) : m_Bytes(bytes), m_Length(length) {}

DataAsset::~DataAsset()
{
    KOVEX_FREE(MemLabel::File, m_Bytes);
}

int64_t DataAsset::LengthOf(const EngineString& catalogFolder, const char* name)
{
    struct stat info;
    const int descriptor = OpenAsset(catalogFolder, name, info);
    if (descriptor < 0)
        return -1;
    close(descriptor);
    return static_cast<int64_t>(info.st_size);
}

DataAsset* DataAsset::Load(const EngineString& catalogFolder, const char* name)
{
    struct stat info;
    const int descriptor = OpenAsset(catalogFolder, name, info);
    if (descriptor < 0)
        return nullptr;

    const uint64_t length = static_cast<uint64_t>(info.st_size);
    uint8_t* bytes = length != 0 ? static_cast<uint8_t*>(KOVEX_MALLOC_NULL(MemLabel::File, length)) : nullptr;
    uint64_t loaded = 0;
    while (bytes != nullptr && loaded < length)
    {
        const ssize_t read = pread(descriptor, bytes + loaded, length - loaded, static_cast<off_t>(loaded));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        loaded += static_cast<uint64_t>(read);
    }
    close(descriptor);
    if (loaded != length)
    {
        KOVEX_FREE(MemLabel::File, bytes);
        return nullptr;
    }
    return KOVEX_NEW(DataAsset, MemLabel::File)(bytes, length);
}
