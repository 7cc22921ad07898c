/*
 * Wraps file system calls, using error codes and the stream state in place of exceptions.
 */
#include "scripts/app/DataFiles.h"

#include <filesystem>
#include <fstream>

namespace AppScripts
{
bool DirectoryExistsAt(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool CreateDirectoryAt(const std::string& path)
{
    std::error_code error;
    // create_directories answers false for a folder that already exists, so the second test turns
    // that case into success.
    return std::filesystem::create_directories(path, error) || std::filesystem::is_directory(path, error);
}

bool WriteBytesTo(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}
}
