#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>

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

int SerializedFile::OpenForReading(const char* path, size_t cacheBlockSize, size_t, uint32_t options,
                                   uint32_t readOffset, int64_t readEnd)
{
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
    if (!ReadSerializedFileMetadata(metadata.data(), metadata.size(), m_Layout, m_Tables))
        return kSerializedFileFailed;
    if (!CheckEngineVersion())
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

// Files before script-type tables keep the script reference inside each
// behaviour's data: its offset follows from the fixed-size fields in front
// of "m_Script" in the stored layout.
bool SerializedFile::ExtractOldScriptTypes()
{
    for (auto& [pathID, record] : m_Tables.objects)
    {
        if (record.classID != kMonoBehaviourClassID)
            continue;
        auto type = m_Tables.types.find(record.typeKey);
        bool found = false;
        uint64_t offset = 0;
        if (type != m_Tables.types.end() && type->second.tree != nullptr)
        {
            for (TypeTreeIterator child = type->second.tree->Root().Children(); !child.IsNull(); child = child.Next())
            {
                if (std::strcmp(child.Name(), "m_Script") == 0)
                {
                    found = true;
                    break;
                }
                const TypeTreeNode& node = child.GetNode();
                if (node.byteSize < 0)
                    break;
                offset += static_cast<uint64_t>(node.byteSize);
                if ((node.metaFlags & kMetaAlignAfter) != 0)
                    offset = (offset + 3) & ~uint64_t(3);
            }
        }
        // The reference must lie inside the behaviour's own data.
        if (!found || offset + 8 > record.dataSize)
        {
            ErrorString("Script extraction failure");
            return false;
        }
        int32_t reference[2];
        if (!ReadCacheBlocks(*m_Reader, reference, size_t(m_ReadOffset) + record.dataStart + offset, sizeof(reference)))
            return false;
        if (IsBigEndian())
        {
            SwapEndianBytesInPlace(reference[0]);
            SwapEndianBytesInPlace(reference[1]);
        }
        const FileRelativeID script{reference[0], reference[1]};
        const auto* known = std::find(m_Tables.scriptTypes.begin(), m_Tables.scriptTypes.end(), script);
        if (known == m_Tables.scriptTypes.end())
        {
            if (m_Tables.scriptTypes.size() >= 0x7FFF)
                return false;
            m_Tables.scriptTypes.push_back(script);
            known = m_Tables.scriptTypes.end() - 1;
        }
        record.scriptIndex = static_cast<int16_t>(known - m_Tables.scriptTypes.begin());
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
    classID = record->classID;
    const bool hasScript = record->scriptIndex >= 0 && static_cast<size_t>(record->scriptIndex) < m_Tables.scriptTypes.size();
    scriptType = hasScript ? m_Tables.scriptTypes[static_cast<size_t>(record->scriptIndex)] : FileRelativeID{-1, 0};
    label = MemLabel::BaseObject;
    return true;
}

void SerializedFile::Clear()
{
    m_Tables = SerializedFileTables();
}
