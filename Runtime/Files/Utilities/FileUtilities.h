// The path utilities most engine code uses instead of entries and
// accessors. Each works through the file system, so it reaches whatever
// handler owns the path: the local disk, "mem:/", "res:" or an archive.
//
// Paths are C strings here. The core's disk-only IsDirectoryCreated takes an
// EngineString: pass .c_str() to ask the file system instead.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

#include <cstdint>
#include <functional>
#include <set>

// Item paths of one folder, sorted; duplicates merge.
typedef std::set<EngineString, std::less<EngineString>, LabelAllocator<EngineString, MemLabel::File>> FolderContents;

// The absolute path's entry is a folder and exists.
bool IsDirectoryCreated(const char* path);
// The absolute path's entry exists and is not a folder.
bool IsFileCreated(const char* path);
bool IsAbsoluteFilePath(const char* path);
EngineString PathToAbsolutePath(const char* path);

// One level, no flags; the items' paths are inserted into the set. True
// whatever the enumeration answered.
bool GetFolderContentsAtPath(const char* path, FolderContents& contents);

// The whole file as text. A missing file answers false and leaves the text
// as it was; a read that comes up short clears it and answers false.
bool ReadTextFile(EngineString& text, const char* path);
bool WriteBytesToFile(const void* source, uint64_t length, const char* path);
bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t length);
uint64_t GetFileLength(const char* path);
// Recursive.
bool DeleteFileOrDirectory(const char* path);
// One folder whose parent exists; an existing folder answers true, an
// existing file false. A failure prints "CreateDirectory '%s' failed: %s\n".
bool CreateDirectoryAtPath(const char* path);
bool SetFileFlags(const char* path, uint32_t mask, uint32_t flags);
bool IsFileLocked(const char* path);

void SetCurrentDirectoryPath(const char* path);
void ResetCurrentDirectory();
