// The small vocabulary every file-system handler and caller shares: status
// codes, open modes, seek origins, lock modes, enumeration flags and the
// record an enumeration produces.
#pragma once

#include "Runtime/Core/Paths/DateTime.h"

#include <cstddef>
#include <cstdint>

// A path is at most 1039 characters; entries keep it inline with its NUL.
constexpr size_t kFileSystemPathSize = 1040;
constexpr size_t kFileSystemMaxPathLength = kFileSystemPathSize - 1;

// The status an operation leaves in its entry. No other values occur.
enum FileStatus : uint32_t
{
    kFileStatusOk = 0,
    kFileStatusNotFound = 1,      // ENOENT
    kFileStatusAccessDenied = 9,  // EPERM, EACCES
    kFileStatusCrossDevice = 10,  // EXDEV, or a move between two handlers
    kFileStatusFailed = 14,       // any other error
    kFileStatusNotSupported = 15, // the handler does not do this
};

enum FileOpenMode : uint32_t
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,     // creates or truncates
    kFileOpenReadWrite = 2, // creates the file when it is missing
    kFileOpenAppend = 3,
};

// Flags of File::Open: retry a failed open a few times (a file another
// process is still creating).
enum FileOpenFlags : uint32_t
{
    kFileOpenRetry = 2,
};

enum FileSeekOrigin : uint32_t
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

enum FileLockMode : uint32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// Items an enumeration leaves out; 0 keeps everything.
enum FileEnumerateFlags : uint32_t
{
    kEnumerateSkipHiddenFiles = 0x2,
    kEnumerateSkipHiddenDirectories = 0x4,
    kEnumerateSkipFiles = 0x8,        // files that are not hidden
    kEnumerateSkipDirectories = 0x10, // folders that are not hidden
    kEnumerateSkipDotNames = 0x20,    // anything whose name begins with '.'
};

// One item of an enumeration.
struct FileEntryInfo
{
    char path[kFileSystemPathSize];
    DateTime modificationTime; // zero when the handler has none
    bool isDirectory;
    bool isSymLink;
    bool isHidden; // the name begins with '.'; only the local disk sets it
};

// Copies text into a path field when it fits; a longer text is refused (the
// field is left empty) rather than cut, because a cut path names another file.
bool CopyPathIfItFits(char (&destination)[kFileSystemPathSize], const char* text, size_t length);
