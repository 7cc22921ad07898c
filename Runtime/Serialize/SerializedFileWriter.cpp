/*
 * Collects types, objects, script types and externals in memory and then lays them out as one
 * serialized file. The Add methods copy what they are given into ordered maps and lists, whose
 * order becomes the order in the file. WriteToBytes builds the metadata once to learn its size,
 * places the objects behind it, and builds it again with the real offsets before joining header,
 * metadata and data. WriteToFile does the same and stores the result. Writing changes none of the
 * collected state, so more can be added and the file written again.
 */
#include "Runtime/Serialize/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Files/FileSystemTypes.h"
#include "Runtime/Files/Utilities/File.h"

namespace
{
// Copies the value as it lies in memory, so the argument's type alone decides the field's width.
// That is why callers cast counts and sizes to 32-bit types first.
template <class T>
void AppendValue(dynamic_array<uint8_t>& out, const T& value)
{
    const size_t at = out.size();
    out.resize_uninitialized(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

void AppendBytes(dynamic_array<uint8_t>& out, const void* bytes, size_t size)
{
    const size_t at = out.size();
    out.resize_uninitialized(at + size);
    if (size != 0)
        std::memcpy(out.data() + at, bytes, size);
}

void AppendString(dynamic_array<uint8_t>& out, const char* text)
{
    AppendBytes(out, text, std::strlen(text) + 1);
}

void AppendBigEndian32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// 64-bit identifiers start at a multiple of 4 from the metadata's start.
void AppendPathID(dynamic_array<uint8_t>& out, int64_t pathID)
{
    // Padding counts from the start of out, so out must hold the metadata from its first byte. At
    // size 13, three zeros go in and the identifier starts at 16.
    while (out.size() % 4 != 0)
        out.push_back(0);
    AppendValue(out, pathID);
}

void AppendWords(dynamic_array<uint8_t>& out, const uint32_t (&words)[4])
{
    for (uint32_t word : words)
        AppendValue(out, word);
}

constexpr uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
}

void WriteTypeTreeBlob(const TypeTree& tree, dynamic_array<uint8_t>& out)
{
    AppendValue(out, static_cast<uint32_t>(tree.GetNodeCount()));
    AppendValue(out, static_cast<uint32_t>(tree.GetStringBuffer().size()));
    // Nodes are copied as raw memory, so the in-memory layout of TypeTreeNode is the stored one
    // and changing it changes the format.
    AppendBytes(out, tree.GetNodes().data(), tree.GetNodeCount() * sizeof(TypeTreeNode));
    AppendBytes(out, tree.GetStringBuffer().data(), tree.GetStringBuffer().size());
}

SerializedFileWriter::SerializedFileWriter(MemLabel label) : m_Label(label), m_EngineVersion(kSupportedEngineVersion)
{
    m_ScriptTypes.set_memory_label(label);
}

void SerializedFileWriter::AddType(int32_t classID, const TypeTree* tree, const Hash128& typeHash,
                                   const Hash128& scriptKey)
{
    // Keeping the first record also keeps the blobs that AddLayoutType compares against unchanged.
    if (HasType(classID))
        return;
    Type& type = m_Types[classID];
    type.typeHash = typeHash;
    if (classID < 0)
        type.scriptKey = scriptKey;
    if (tree != nullptr)
    {
        // The tree is kept as bytes, so the caller's tree may be temporary, as the one in
        // WriteObject is.
        WriteTypeTreeBlob(*tree, type.treeBlob);
        type.hasTree = true;
    }
}

int32_t SerializedFileWriter::AddLayoutType(int32_t classID, const TypeTree& tree, const Hash128& scriptKey)
{
    dynamic_array<uint8_t> blob(MemLabel::TempAlloc);
    WriteTypeTreeBlob(tree, blob);
    int32_t lowest = 0;
    for (const auto& [key, heldClass] : m_LayoutTypes)
    {
        lowest = std::min(lowest, key);
        // Every key in m_LayoutTypes was also given to AddType, so the lookup finds it.
        const Type& type = m_Types.at(key);
        if (heldClass == classID && type.scriptKey == scriptKey && type.treeBlob.size() == blob.size() &&
            std::equal(blob.begin(), blob.end(), type.treeBlob.begin()))
            return key;
    }
    // Negative keys may also have been added directly.
    if (!m_Types.empty())
        lowest = std::min(lowest, m_Types.begin()->first);
    // The new key lies below every key in use, so it cannot collide. With keys -3 and 50 held, an
    // unmatched layout of class 50 gets -4.
    const int32_t key = !scriptKey.IsValid() && !HasType(classID) ? classID : lowest - 1;
    AddType(key, &tree, Hash128(), scriptKey);
    m_LayoutTypes[key] = classID;
    return key;
}

bool SerializedFileWriter::AddObject(int64_t pathID, int32_t typeKey, int16_t classID, const void* data, size_t size,
                                     int16_t scriptIndex, uint8_t objectFlags)
{
    // These tests must precede the operator[] below, which would insert an entry even for a
    // refused object.
    if (pathID == 0 || size > 0xFFFFFFFFu || m_Objects.count(pathID) != 0)
        return false;
    Object& object = m_Objects[pathID];
    object.typeKey = typeKey;
    object.classID = classID;
    object.scriptIndex = scriptIndex;
    object.objectFlags = objectFlags;
    object.data.set_memory_label(m_Label);
    AppendBytes(object.data, data, size);
    return true;
}

int16_t SerializedFileWriter::AddScriptType(const FileRelativeID& script)
{
    // Equal references share one entry, and entries are only appended, so an index already stored
    // in an object keeps its meaning.
    for (size_t i = 0; i < m_ScriptTypes.size(); ++i)
        if (m_ScriptTypes[i] == script)
            return static_cast<int16_t>(i);
    m_ScriptTypes.push_back(script);
    return static_cast<int16_t>(m_ScriptTypes.size() - 1);
}

int32_t SerializedFileWriter::AddExternal(const ExternalReference& external)
{
    m_Externals.push_back(external);
    // The size after appending is the one-based file ID: the second external gets 2. Equal
    // externals are not merged.
    return static_cast<int32_t>(m_Externals.size());
}

// starts holds one file offset per object, in the order of m_Objects. The number of bytes written
// must not depend on starts or dataOffset, since WriteToBytes relies on both its passes having
// equal length.
void SerializedFileWriter::WriteMetadata(dynamic_array<uint8_t>& out, uint32_t dataOffset,
                                         const dynamic_array<uint32_t>& starts) const
{
    out.clear();
    AppendString(out, m_EngineVersion.c_str());
    AppendValue(out, m_BuildTarget);
    AppendValue(out, static_cast<uint8_t>(m_WriteTypeTrees ? 1 : 0));
    AppendValue(out, static_cast<int32_t>(m_Types.size()));
    for (const auto& [classID, type] : m_Types)
    {
        AppendValue(out, classID);
        if (classID < 0)
            AppendWords(out, type.scriptKey.hashData.u32);
        AppendWords(out, type.typeHash.hashData.u32);
        // The flag written above holds for the whole file, so either every type carries a tree
        // blob or none does.
        if (!m_WriteTypeTrees)
            continue;
        if (type.hasTree)
        {
            AppendBytes(out, type.treeBlob.data(), type.treeBlob.size());
        }
        else
        {
            // A type without a known layout gets a lone root node.
            TypeTree empty(MemLabel::TempAlloc);
            WriteTypeTreeBlob(empty, out);
        }
    }
    AppendValue(out, static_cast<int32_t>(m_Objects.size()));
    size_t i = 0;
    for (const auto& [pathID, object] : m_Objects)
    {
        AppendPathID(out, pathID);
        // Stored offsets are relative to the data offset: an object at 136 in a file whose data
        // begins at 128 is stored as 8.
        AppendValue(out, starts[i++] - dataOffset);
        AppendValue(out, static_cast<uint32_t>(object.data.size()));
        AppendValue(out, object.typeKey);
        AppendValue(out, object.classID);
        AppendValue(out, object.scriptIndex);
        // This single byte makes a record 25 bytes long. One that starts at 40 ends at 65, and the
        // next identifier is padded to 68.
        AppendValue(out, object.objectFlags);
    }
    AppendValue(out, static_cast<int32_t>(m_ScriptTypes.size()));
    for (const FileRelativeID& script : m_ScriptTypes)
    {
        AppendValue(out, script.fileID);
        AppendPathID(out, script.pathID);
    }
    AppendValue(out, static_cast<int32_t>(m_Externals.size()));
    for (const ExternalReference& external : m_Externals)
    {
        AppendString(out, "");
        AppendWords(out, external.guid.data);
        AppendValue(out, external.type);
        AppendString(out, external.pathName.c_str());
    }
    AppendString(out, "");
}

bool SerializedFileWriter::WriteToBytes(dynamic_array<uint8_t>& out) const
{
    // The metadata's size does not depend on where the objects lie.
    dynamic_array<uint32_t> starts(m_Objects.size(), 0, MemLabel::TempAlloc);
    dynamic_array<uint8_t> metadata(MemLabel::TempAlloc);
    WriteMetadata(metadata, 0, starts);
    // With 100 bytes of metadata the sum is 120, so the data begins at 128.
    const uint64_t dataOffset = AlignUp(kSerializedFileHeaderSize + metadata.size(), 16);
    uint64_t end = dataOffset;
    size_t i = 0;
    for (const auto& entry : m_Objects)
    {
        // Objects of 5 and 8 bytes after a data offset of 128 start at 128 and 136, and the file
        // ends at 144. The 64-bit sum lets the limit be tested before the offset is narrowed.
        end = AlignUp(end, 8);
        if (end > 0xFFFFFFFFu)
            return false;
        starts[i++] = static_cast<uint32_t>(end);
        end += entry.second.data.size();
    }
    // Covers the end of the last object, and a file without objects, for which the loop checks
    // nothing.
    if (end > 0xFFFFFFFFu)
        return false;
    WriteMetadata(metadata, static_cast<uint32_t>(dataOffset), starts);

    out.clear();
    // The zero fill supplies the gaps between metadata and objects and the three header bytes
    // after the endianness byte, none of which is written later.
    if (!out.resize_initialized(static_cast<size_t>(end), 0))
        return false;
    AppendBigEndian32(out.data(), static_cast<uint32_t>(metadata.size()));
    AppendBigEndian32(out.data() + 4, static_cast<uint32_t>(end));
    AppendBigEndian32(out.data() + 8, kCurrentSerializedFileVersion);
    AppendBigEndian32(out.data() + 12, static_cast<uint32_t>(dataOffset));
    out[16] = 0; // little-endian metadata and data
    std::memcpy(out.data() + kSerializedFileHeaderSize, metadata.data(), metadata.size());
    i = 0;
    for (const auto& entry : m_Objects)
    {
        const dynamic_array<uint8_t>& data = entry.second.data;
        if (!data.empty())
            std::memcpy(out.data() + starts[i], data.data(), data.size());
        ++i;
    }
    return true;
}

bool SerializedFileWriter::WriteToFile(const char* path) const
{
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    // The bytes are complete before the path is opened, so a file too large for the format never
    // touches it.
    if (!WriteToBytes(bytes))
        return false;
    File file;
    if (!file.Open(path, kFileOpenWrite, 0))
        return false;
    const bool written = file.Write(bytes.data(), bytes.size());
    // Close comes first in the condition so that it also runs after a failed write.
    return file.Close() && written;
}
