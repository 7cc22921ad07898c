// The engine's writer of serialized files in the current format version,
// in this device's byte order: the types with their type trees, the objects'
// data in ascending identifier order, the script types and the externals,
// laid out as the reader expects them (the metadata after the header, each
// pathID 4-aligned in the metadata, every object 8-aligned in the file so
// that alignment inside an object's data counts as it did when written).
//
// Objects come in as bytes already written by their class's stream write,
// or as anything the transfers know (WriteObject), which the writer streams
// itself and whose type tree it generates once per type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(MemLabel label = MemLabel::Serialization);

    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // Files without type trees are read only by a player of the same engine
    // version; with them (the default) by any.
    void SetWriteTypeTrees(bool write) { m_WriteTypeTrees = write; }
    void SetEngineVersion(const char* version) { m_EngineVersion = version; }
    void SetBuildTarget(int32_t target) { m_BuildTarget = target; }

    // The type keyed classID (negative: a script type with its key). A key
    // added again keeps its first record.
    void AddType(int32_t classID, const TypeTree* tree, const Hash128& typeHash = Hash128(),
                 const Hash128& scriptKey = Hash128());
    bool HasType(int32_t classID) const { return m_Types.count(classID) != 0; }
    // The key of objects of classID whose layout (tree) varies from object
    // to object, as a script behaviour's does with its script (scriptKey;
    // none for a behaviour without one): an object whose layout and script
    // match a type added this way shares its key; otherwise the first
    // object without a script takes classID itself and every other layout
    // gets a script type of its own under a new negative key (-1, -2, ...).
    int32_t AddLayoutType(int32_t classID, const TypeTree& tree, const Hash128& scriptKey);

    // One object's data. False, and nothing added, for pathID 0, a pathID
    // already present, or data too large for the format's 32-bit offsets.
    bool AddObject(int64_t pathID, int32_t typeKey, int16_t classID, const void* data, size_t size,
                   int16_t scriptIndex = -1, uint8_t objectFlags = 0);

    // Streams object (root "Base" typed typeName) with flags and adds it;
    // the first object of a class also gives the type its tree. References
    // are written as the installed reference hooks map them when flags hold
    // kTransferPPtrsAsFileIDs.
    template <class T>
    bool WriteObject(int64_t pathID, int16_t classID, T& object, const char* typeName,
                     uint32_t flags = kTransferPPtrsAsFileIDs)
    {
        dynamic_array<uint8_t> data(MemLabel::TempAlloc);
        MemoryCacheWriter sink(data);
        StreamWriteTransfer transfer(flags);
        transfer.GetCachedWriter().InitWrite(sink);
        transfer.TransferWithTypeString(object, KOVEX_COMMON_STRING("Base"), typeName);
        if (!transfer.GetCachedWriter().CompleteWriting())
            return false;
        if (!HasType(classID))
        {
            TypeTree tree(MemLabel::TempAlloc);
            GenerateTypeTree(object, typeName, tree, flags);
            AddType(classID, &tree);
        }
        return AddObject(pathID, classID, classID, data.data(), data.size());
    }

    // Entries of the script-type table, which objects name by index.
    int16_t AddScriptType(const FileRelativeID& script);
    // Appends an external and answers its file ID (1 for the first).
    int32_t AddExternal(const ExternalReference& external);

    // The whole file. False when it would not fit the format's 32-bit sizes.
    bool WriteToBytes(dynamic_array<uint8_t>& out) const;
    // Through the file system; false (the cause logged by the file layer)
    // when the file cannot be written.
    bool WriteToFile(const char* path) const;

private:
    struct Type
    {
        Hash128 typeHash;
        Hash128 scriptKey;
        dynamic_array<uint8_t> treeBlob{MemLabel::TypeTree};
        bool hasTree = false;
    };
    struct Object
    {
        int32_t typeKey;
        int16_t classID;
        int16_t scriptIndex;
        uint8_t objectFlags;
        dynamic_array<uint8_t> data{MemLabel::Serialization};
    };

    void WriteMetadata(dynamic_array<uint8_t>& out, uint32_t dataOffset, const dynamic_array<uint32_t>& starts) const;

    MemLabel m_Label;
    bool m_WriteTypeTrees = true;
    EngineString m_EngineVersion;
    int32_t m_BuildTarget = kSupportedBuildTarget;
    std::map<int32_t, Type> m_Types;
    // The types AddLayoutType gave out: key -> the class they hold.
    std::map<int32_t, int32_t> m_LayoutTypes;
    std::map<int64_t, Object> m_Objects;
    dynamic_array<FileRelativeID> m_ScriptTypes{MemLabel::Serialization};
    std::deque<ExternalReference> m_Externals;
};

// A type tree in its stored blob form: node count, string buffer size, the
// 24-byte nodes and the string buffer, in this device's byte order.
void WriteTypeTreeBlob(const TypeTree& tree, dynamic_array<uint8_t>& out);
