// The layout of serialized files: a 20-byte big-endian header, a metadata
// block of tables (types, objects, script types, externals) in the file's
// own byte order, and the object data. The header and metadata readers here
// work on bytes already in memory and never read outside them; opening a
// file and reading its objects is SerializedFile's job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/GUID.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeLayout.h"

constexpr uint32_t kSerializedFileHeaderSize = 20;
constexpr uint32_t kCurrentSerializedFileVersion = 15;
constexpr int32_t kSupportedBuildTarget = 9;
constexpr const char* kSupportedEngineVersion = "5.3.1f1";
// Options bit of files opened as built-in resource files.
constexpr uint32_t kSerializedFileBuiltinResources = 0x1000000;

// Results of opening a serialized file.
enum SerializedFileResult
{
    kSerializedFileFailed = -1,
    kSerializedFileOpened = 0,
    kSerializedFileNewerVersion = 1,
};

struct SerializedFileHeader
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    uint8_t endianness = 0;
};

// Where a valid header puts the metadata, relative to the serialized file's
// start, and how the object data is placed.
struct SerializedFileLayout
{
    uint32_t version = 0;
    uint32_t metadataStart = 0;
    uint32_t metadataSize = 0;
    // Below version 9 the endianness byte sits in front of the metadata at
    // the file's end and is read separately.
    bool endiannessInFront = false;
    uint8_t endianness = 0;
    uint32_t dataOffset = 0;
    // No object's data may end beyond this.
    uint32_t dataLimit = 0;
};

struct FileRelativeID
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    bool operator==(const FileRelativeID&) const = default;
};

struct ExternalReference
{
    EngineString pathName;
    GUID guid;
    int32_t type = 0;
};

struct TypeRecord
{
    Hash128 scriptKey;
    Hash128 typeHash;
    std::unique_ptr<TypeTree> tree;
    // -1 not compared yet, 0 the stored layout is the class's own, 1 it differs.
    int32_t layoutMatch = -1;
    // Built on the first safe read of an object of this type and shared by
    // all later ones.
    std::unique_ptr<TypeTreeLayout> layout;
};

struct ObjectRecord
{
    // Counted from the serialized file's start (the data offset included).
    uint32_t dataStart = 0;
    uint32_t dataSize = 0;
    int32_t typeKey = 0;
    int16_t classID = 0;
    int16_t scriptIndex = -1;
    uint8_t objectFlags = 0;
};

// Everything the metadata block describes.
struct SerializedFileTables
{
    EngineString engineVersion;
    int32_t buildTarget = -2;
    bool hasTypeTrees = false;
    std::map<int32_t, TypeRecord> types;
    // In file order, which is ascending identifier order.
    dynamic_array<std::pair<int64_t, ObjectRecord>> objects{MemLabel::Serialization};
    dynamic_array<FileRelativeID> scriptTypes{MemLabel::DynamicArray};
    // Appended to while the file is open; references to entries stay valid.
    std::deque<ExternalReference> externals;
};

// Decodes the 20 big-endian header bytes.
SerializedFileHeader DecodeSerializedFileHeader(const uint8_t* bytes);

// Checks a header against the readable range [readOffset, readEnd) of the
// host file and answers where its metadata is. A metadata block larger than
// the file leaves no room and is refused.
SerializedFileResult ValidateSerializedFileHeader(const SerializedFileHeader& header, uint64_t readOffset,
                                                  uint64_t readEnd, SerializedFileLayout& layout);

// Reads the metadata block (without the leading endianness byte of old
// files) into tables. Every count is checked against the bytes left before
// anything is reserved; an empty block, a record that runs past the block, a
// negative count, a tree that cannot be read, an object outside the data or
// objects out of ascending identifier order refuse the file.
// The build-target message is logged here; nothing else is. The check,
// when given, runs as soon as the object table is read (before the tables
// behind it), and its false refuses the file.
bool ReadSerializedFileMetadata(const uint8_t* metadata, size_t size, const SerializedFileLayout& layout,
                                SerializedFileTables& tables,
                                const std::function<bool(const SerializedFileTables&)>& afterObjects = nullptr);

// Whether a stored engine version string may be read without type trees:
// "5.3.1f1", or any text whose part after the first line feed is "2".
bool IsSupportedEngineVersion(const char* engineVersion);

// The stored class IDs that the engine reads as another class.
void RewriteObsoleteClassIDs(SerializedFileTables& tables);

// The first object whose identifier is not below the key, or null when the
// key is absent.
const ObjectRecord* FindObjectRecord(const SerializedFileTables& tables, int64_t identifier);

// The messages of refused files.
EngineString FormatBuildTargetMessage(int32_t buildTarget);
EngineString FormatEngineVersionMessage(const char* path, const char* engineVersion);
