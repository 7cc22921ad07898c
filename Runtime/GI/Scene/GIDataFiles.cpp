/*
 * Builds the relative names of GI data files and opens them for reading. OpenGIFile tries the
 * scene's data folder first and, for archive paths only, a second location; the caller's accessor
 * serves both attempts and holds the open file on success.
 */
#include "Runtime/GI/Scene/GIDataFiles.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/Utilities/FileUtilities.h"

namespace
{
const char kArchivePrefix[] = "archive:/";
// Read mode; the handler chain's default flags, archives included.
const uint32_t kGIFileReadMode = 0;
const uint32_t kGIFileOpenFlags = 3;

bool OpenForReading(FileAccessor& accessor, const EngineString& path)
{
    return accessor.Open(FileSystemEntry(path.c_str()), kGIFileReadMode, kGIFileOpenFlags);
}
} // namespace

const char* const kGIFileKinds[8] = {"iws", "vis", "caw", "rsc", "rgb", "ecm", "rpc", "pos"};

std::string MakeGIFileName(const Hash128& hash, const char* kind)
{
    const EngineString digits = Hash128ToString(hash);
    std::string name(digits.c_str(), 2);
    name += '/';
    name.append(digits.c_str(), digits.size());
    name += '.';
    name += kind;
    return name;
}

const char* GetGIFlavourName(int index)
{
    switch (index)
    {
    case -1:
    case 5:
        return "neo";
    case 0:
        return "ref";
    case 1:
        return "sse";
    case 3:
        return "ps3";
    default:
        return "nil";
    }
}

bool OpenGIFile(FileAccessor& accessor, const std::string& dataFolder, const std::string& relativeName, bool quiet)
{
    const EngineString folder(dataFolder);
    EngineString path = AppendPathName(folder, EngineString(relativeName));
    // The folder decides, not the joined path: a relative data folder is resolved to an absolute
    // path before opening.
    if (!IsAbsoluteFilePath(folder.c_str()))
        path = PathToAbsolutePath(path.c_str());
    if (OpenForReading(accessor, path))
        return true;
    // A reverse search limited to position 0 matches only at the start, which makes this a prefix
    // test.
    if (dataFolder.rfind(kArchivePrefix, 0) == 0)
    {
        // Resets the accessor after the failed attempt, before it is used again.
        accessor.Close();
        // Goes up two levels: "archive:/a/b/c" leads to "archive:/a/Lightmaps".
        const EngineString archiveRoot = DeleteLastPathNameComponent(DeleteLastPathNameComponent(folder));
        const EngineString fallback =
            AppendPathName(AppendPathName(archiveRoot, EngineString("Lightmaps")), EngineString(relativeName));
        if (OpenForReading(accessor, fallback))
            return true;
    }
    // Quiet only suppresses the message; the result is false either way.
    if (!quiet)
        ErrorString(FormatString("Failed opening GI file: '%s'.\n", relativeName.c_str()));
    return false;
}
