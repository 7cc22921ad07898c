/*
 * Gives a test its own uniquely named folder and removes the whole tree afterwards, with small
 * POSIX helpers to inspect and fill it. If the folder can't be made, the path stays empty and the
 * destructor leaves the disk alone.
 */
#include "tests/Runtime/Core/Paths/TemporaryDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

TemporaryDirectory::TemporaryDirectory()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. The X's must end the string, since mkdtemp
    // overwrites them in place.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kovex_paths_XXXXXX";
    if (char* made = ::mkdtemp(pattern.data()))
        m_Path = made;
}

TemporaryDirectory::~TemporaryDirectory()
{
    if (!m_Path.empty())
    {
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::filesystem::remove_all(m_Path, ignored);
    }
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a dangling link exists here, while IsFolder judges what a
    // link points to.
    return ::lstat(path.c_str(), &info) == 0;
}

void WriteFile(const std::string& path)
{
    if (FILE* file = std::fopen(path.c_str(), "w"))
        std::fclose(file);
}

int CountEntries(const std::string& folder)
{
    int count = 0;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                ++count;
        ::closedir(dir);
    }
    // A folder that can't be opened gives 0, the same as an empty one.
    return count;
}
