// The file functions the scene's scripts use on the persistent data folder
// (screenshots, staged videos): errors answer false, never raise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AppScripts
{
bool DirectoryExistsAt(const std::string& path);
// True when the folder is there afterwards.
bool CreateDirectoryAt(const std::string& path);
// Replaces any file of that name; true when every byte was written.
bool WriteBytesTo(const std::string& path, const std::vector<uint8_t>& bytes);
}
