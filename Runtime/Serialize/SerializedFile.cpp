#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
constexpr uint32_t kReadFromSerializedFileOption = 0x100;
constexpr int16_t kMonoBehaviourClassID = 114;
}

SerializedFile::SerializedFile() = default;
SerializedFile::~SerializedFile() = default;

void SerializedFile::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int SerializedFile::OpenForReading(const char* path, size_t cacheBlockSize, size_t cacheBlockCount, uint32_t options,
                                   uint32_t readOffset, int64_t readEnd)
{
    return OpenForReading(path, ResourceImageGroup(), cacheBlockSize, cacheBlockCount, options, readOffset, readEnd);
}

int SerializedFile::OpenForReading(const char* path, ResourceImageGroup resourceImages, size_t cacheBlockSize, size_t,
                                   uint32_t options, uint32_t readOffset, int64_t readEnd)
{
    m_ResourceImages = std::move(resourceImages);
    return OpenForReading(std::make_unique<FileCacherRead>(path, cacheBlockSize), options, readOffset, readEnd);
}

int SerializedFile::OpenForReading(std::unique_ptr<CacheReaderBase> reader, uint32_t options, uint32_t readOffset,
                                   int64_t readEnd)
{
    m_Reader = std::move(reader);
    m_ReadOffset = readOffset;
    const uint64_t length = m_Reader->GetFileLength();
    m_ReadEnd = readEnd < 0 ? length : std::min<uint64_t>(static_cast<uint64_t>(readEnd), length);
    m_Options = options | kReadFromSerializedFileOption;
    const int result = ReadHeaderAndMetadata();
    if (result != kSerializedFileOpened)
        Clear();
    return result;
}

int SerializedFile::ReadHeaderAndMetadata()
{
    uint8_t headerBytes[kSerializedFileHeaderSize];
    if (m_ReadEnd < uint64_t(m_ReadOffset) + kSerializedFileHeaderSize ||
        !ReadCacheBlocks(*m_Reader, headerBytes, m_ReadOffset, sizeof(headerBytes)))
        return kSerializedFileFailed;
    const SerializedFileHeader header = DecodeSerializedFileHeader(headerBytes);
    const SerializedFileResult checked = ValidateSerializedFileHeader(header, m_ReadOffset, m_ReadEnd, m_Layout);
    if (checked != kSerializedFileOpened)
        return checked;

    // The header checks bound the metadata by the file, and the file by the
    // bytes that can be read, before anything is allocated for it.
    const size_t start = size_t(m_ReadOffset) + m_Layout.metadataStart;
    if (m_Layout.endiannessInFront && !ReadCacheBlocks(*m_Reader, &m_Layout.endianness, start - 1, 1))
        return kSerializedFileFailed;
    if (m_Layout.endianness > 1)
        return kSerializedFileFailed;
    dynamic_array<uint8_t> metadata(MemLabel::Serialization);
    if (!metadata.resize_uninitialized(m_Layout.metadataSize) ||
        !ReadCacheBlocks(*m_Reader, metadata.data(), start, m_Layout.metadataSize))
        return kSerializedFileFailed;
    // The engine version is checked as soon as the objects are known.
    if (!ReadSerializedFileMetadata(metadata.data(), metadata.size(), m_Layout, m_Tables,
                                    [this](const SerializedFileTables&) { return CheckEngineVersion(); }))
        return kSerializedFileFailed;
    if (m_Layout.version <= 10 && !ExtractOldScriptTypes())
        return kSerializedFileFailed;
    RewriteObsoleteClassIDs(m_Tables);
    return kSerializedFileOpened;
}

bool SerializedFile::CheckEngineVersion() const
{
    if (m_Tables.objects.empty() || m_Tables.hasTypeTrees || (m_Options & kSerializedFileBuiltinResources) != 0)
        return true;
    if (IsSupportedEngineVersion(m_Tables.engineVersion.c_str()))
        return true;
    ErrorString(FormatEngineVersionMessage(m_Reader->GetPathName().c_str(), m_Tables.engineVersion.c_str()));
    return false;
}

namespace
{
// Where "m_Script" lies in the data a stored layout describes: the sum of
// the fixed sizes in front of it, aligned where a field asks; -1 when a
// field of variable size comes first or there is no such field.
int64_t FindScriptReferenceOffset(const TypeTree& tree)
{
    uint64_t offset = 0;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        if (std::strcmp(child.Name(), "m_Script") == 0)
            return static_cast<int64_t>(offset);
        const TypeTreeNode& node = child.GetNode();
        if (node.byteSize < 0)
            return -1;
        offset += static_cast<uint64_t>(node.byteSize);
        if ((node.metaFlags & kMetaAlignAfter) != 0)
            offset = (offset + 3) & ~uint64_t(3);
    }
    return -1;
}
}

// Files before script-type tables keep the script reference inside each
// behaviour's data. Each type's offset is found once and each reference is
// looked up in a map, so the work stays in proportion to the file.
bool SerializedFile::ExtractOldScriptTypes()
{
    std::map<int32_t, int64_t> offsets;
    std::map<std::pair<int32_t, int64_t>, int16_t> known;
    for (auto& [pathID, record] : m_Tables.objects)
    {
        if (record.classID != kMonoBehaviourClassID)
            continue;
        auto offset = offsets.find(record.typeKey);
        if (offset == offsets.end())
        {
            auto type = m_Tables.types.find(record.typeKey);
            const bool hasTree = type != m_Tables.types.end() && type->second.tree != nullptr;
            offset =
                offsets.emplace(record.typeKey, hasTree ? FindScriptReferenceOffset(*type->second.tree) : -1).first;
        }
        // The reference must also lie inside the behaviour's own data.
        if (offset->second < 0 || uint64_t(offset->second) + 8 > record.dataSize)
        {
            ErrorString("Script extraction failure");
            return false;
        }
        int32_t reference[2];
        if (!ReadCacheBlocks(*m_Reader, reference, size_t(m_ReadOffset) + record.dataStart + size_t(offset->second),
                             sizeof(reference)))
            return false;
        if (IsBigEndian())
        {
            SwapEndianBytesInPlace(reference[0]);
            SwapEndianBytesInPlace(reference[1]);
        }
        const FileRelativeID script{reference[0], reference[1]};
        auto index = known.find({script.fileID, script.pathID});
        if (index == known.end())
        {
            // Indices are 16-bit in the records.
            if (m_Tables.scriptTypes.size() >= 0x7FFF)
                return false;
            index = known
                        .emplace(std::make_pair(script.fileID, script.pathID),
                                 static_cast<int16_t>(m_Tables.scriptTypes.size()))
                        .first;
            m_Tables.scriptTypes.push_back(script);
        }
        record.scriptIndex = index->second;
    }
    return true;
}

int SerializedFile::GetClassID(int64_t identifier) const
{
    const ObjectRecord* record = FindObjectRecord(m_Tables, identifier);
    return record != nullptr ? record->classID : 0;
}

bool SerializedFile::GetObjectInfo(int64_t identifier, int& classID, FileRelativeID& scriptType, MemLabel& label) const
{
    const ObjectRecord* record = FindObjectRecord(m_Tables, identifier);
    if (record == nullptr)
        return false;
    GetRecordInfo(*record, classID, scriptType, label);
    return true;
}

void SerializedFile::GetRecordInfo(const ObjectRecord& record, int& classID, FileRelativeID& scriptType,
                                   MemLabel& label) const
{
    classID = record.classID;
    const bool hasScript =
        record.scriptIndex >= 0 && static_cast<size_t>(record.scriptIndex) < m_Tables.scriptTypes.size();
    scriptType = hasScript ? m_Tables.scriptTypes[static_cast<size_t>(record.scriptIndex)] : FileRelativeID{-1, 0};
    label = MemLabel::BaseObject;
}

void SerializedFile::Clear()
{
    m_Tables = SerializedFileTables();
}
