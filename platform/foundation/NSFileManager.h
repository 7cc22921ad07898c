// NSFileManager: the file operations the application used on the device,
// over the Linux file system. Nothing here throws: each operation answers
// whether it worked and, when asked, puts the reason in *error.
//
// Paths are plain UTF-8 texts; the sandbox's folders come from Sandbox.h.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Keys of attributesOfItemAtPath.
inline constexpr const char* NSFileSize = "NSFileSize";                          // integer, bytes
inline constexpr const char* NSFileModificationDate = "NSFileModificationDate";  // date
inline constexpr const char* NSFileCreationDate = "NSFileCreationDate";          // date
inline constexpr const char* NSFileType = "NSFileType";                          // text below
inline constexpr const char* NSFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* NSFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* NSFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* NSFileTypeUnknown = "NSFileTypeUnknown";

class NSFileManager {
public:
    // The shared manager; it keeps no state, so any thread may use it.
    static std::shared_ptr<NSFileManager> defaultManager();

    // Whether something exists at path, following a final symbolic link.
    bool fileExistsAtPath(const std::string& path) const;
    // The same, also telling whether it is a folder.
    bool fileExistsAtPathIsDirectory(const std::string& path, bool* isDirectory) const;

    // Without intermediates the parent must exist and the folder must not;
    // with them, missing parents are made and an existing folder is fine.
    bool createDirectoryAtPathWithIntermediateDirectories(const std::string& path, bool createIntermediates,
                                                          std::string* error = nullptr) const;
    // Copies a file or a whole folder; fails when the destination exists.
    bool copyItemAtPathToPath(const std::string& source, const std::string& destination,
                              std::string* error = nullptr) const;
    // Moves a file or folder, across file systems too; fails when the
    // destination exists.
    bool moveItemAtPathToPath(const std::string& source, const std::string& destination,
                              std::string* error = nullptr) const;
    // Removes a file or a whole folder; fails when nothing is there.
    bool removeItemAtPath(const std::string& path, std::string* error = nullptr) const;

    // NSFileSize, NSFileModificationDate, NSFileCreationDate and NSFileType
    // of the item itself (a symbolic link is not followed); null on failure.
    Value attributesOfItemAtPath(const std::string& path, std::string* error = nullptr) const;
    // The size in bytes of the file at path, 0 when there is none.
    unsigned long long fileSizeAtPath(const std::string& path) const;

    // Names of the folder's entries, sorted; empty with an error when the
    // folder cannot be read.
    std::vector<std::string> contentsOfDirectoryAtPath(const std::string& path, std::string* error = nullptr) const;
    // Every path below the folder, relative to it, each folder before its
    // contents, names sorted; linked folders are listed, not entered.
    std::vector<std::string> subpathsOfDirectoryAtPath(const std::string& path, std::string* error = nullptr) const;
    std::vector<std::string> subpathsAtPath(const std::string& path) const { return subpathsOfDirectoryAtPath(path); }
};

// NSData's file calls. Atomic writes go through writeFileAtomically.
std::optional<Value::Bytes> dataWithContentsOfFile(const std::string& path, std::string* error = nullptr);
bool writeDataToFile(std::string_view bytes, const std::string& path, bool atomically, std::string* error = nullptr);
bool writeDataToFile(const Value::Bytes& bytes, const std::string& path, bool atomically, std::string* error = nullptr);
