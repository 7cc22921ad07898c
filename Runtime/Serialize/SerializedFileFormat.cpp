#include "Runtime/Serialize/SerializedFileFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

namespace
{
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// A cursor over the metadata block: every read is checked against the end
// and a failed read leaves the cursor failed, so a record loop can read on
// and test once.
class MetadataCursor
{
public:
    MetadataCursor(const uint8_t* begin, size_t size, bool swap)
        : m_Begin(begin), m_At(begin), m_End(begin + size), m_Swap(swap)
    {
    }

    template <class T>
    T Read()
    {
        T value{};
        if (!Require(sizeof(T)))
            return value;
        std::memcpy(&value, m_At, sizeof(T));
        m_At += sizeof(T);
        if (m_Swap)
            SwapEndianBytesInPlace(value);
        return value;
    }

    // Up to the NUL, which is consumed; a string cut by the end of the block
    // takes the bytes up to the end.
    EngineString ReadString()
    {
        if (Remaining() == 0)
            return EngineString();
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(m_At, 0, Remaining()));
        const uint8_t* stop = nul != nullptr ? nul : m_End;
        EngineString text(reinterpret_cast<const char*>(m_At), static_cast<size_t>(stop - m_At));
        m_At = nul != nullptr ? nul + 1 : m_End;
        return text;
    }

    Hash128 ReadHash()
    {
        Hash128 hash;
        for (uint32_t& word : hash.hashData.u32)
            word = Read<uint32_t>();
        return hash;
    }

    GUID ReadGUID()
    {
        GUID guid;
        for (uint32_t& word : guid.data)
            word = Read<uint32_t>();
        return guid;
    }

    // 64-bit identifiers start at a multiple of 4 from the block's start.
    void AlignTo4()
    {
        const size_t misalignment = static_cast<size_t>(m_At - m_Begin) & 3;
        if (misalignment != 0 && Require(4 - misalignment))
            m_At += 4 - misalignment;
    }

    // A count of records at least minRecordSize bytes each: refused when
    // negative or when the records could not fit in what is left, so no
    // reservation is ever larger than the block can describe.
    bool ReadCount(size_t minRecordSize, size_t& count)
    {
        const int32_t stored = Read<int32_t>();
        if (m_Failed || stored < 0 || static_cast<size_t>(stored) > Remaining() / minRecordSize)
            return Fail();
        count = static_cast<size_t>(stored);
        return true;
    }

    const uint8_t*& Position() { return m_At; }
    const uint8_t* End() const { return m_End; }
    size_t Remaining() const { return static_cast<size_t>(m_End - m_At); }
    bool Ok() const { return !m_Failed; }
    bool Fail()
    {
        m_Failed = true;
        m_At = m_End;
        return false;
    }

private:
    bool Require(size_t size) { return Remaining() >= size || Fail(); }

    const uint8_t* m_Begin;
    const uint8_t* m_At;
    const uint8_t* m_End;
    bool m_Swap;
    bool m_Failed = false;
};

bool ReadTypes(MetadataCursor& in, uint32_t version, bool swap, SerializedFileTables& tables)
{
    if (version >= 13)
        tables.hasTypeTrees = in.Read<uint8_t>() != 0;
    // The smallest record: a class ID and, from 13, a type hash; before 13 a
    // class ID and a tree of at least one old node (two NULs and 4 words).
    size_t count = 0;
    if (!in.ReadCount(version >= 13 ? 20 : 22, count))
        return false;
    if (version < 13)
        tables.hasTypeTrees = count > 0;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t classID = in.Read<int32_t>();
        TypeRecord record;
        if (version >= 13)
        {
            if (classID < 0)
                record.scriptKey = in.ReadHash();
            record.typeHash = in.ReadHash();
        }
        if (!in.Ok())
            return false;
        if (tables.hasTypeTrees)
        {
            record.tree = std::make_unique<TypeTree>(MemLabel::TypeTree);
            if (!ReadTypeTree(*record.tree, in.Position(), in.End(), static_cast<int>(version), swap))
                return in.Fail();
        }
        tables.types[classID] = std::move(record);
    }
    return in.Ok();
}

int64_t ReadPathID(MetadataCursor& in, uint32_t version)
{
    if (version < 14)
        return in.Read<int32_t>();
    in.AlignTo4();
    return in.Read<int64_t>();
}

bool ReadObjects(MetadataCursor& in, const SerializedFileLayout& layout, SerializedFileTables& tables)
{
    const uint32_t version = layout.version;
    const size_t recordSize = (version >= 14 ? 8 : 4) + 16 + (version >= 15 ? 1 : 0);
    size_t count = 0;
    if (!in.ReadCount(recordSize, count) || !tables.objects.reserve(count))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const int64_t pathID = ReadPathID(in, version);
        // Objects are found by binary search: a table out of order, or with
        // an identifier twice, would hide some of them.
        if (i > 0 && in.Ok() && pathID <= tables.objects.back().first)
            return in.Fail();
        ObjectRecord record;
        record.dataStart = in.Read<uint32_t>();
        record.dataSize = in.Read<uint32_t>();
        record.typeKey = in.Read<int32_t>();
        record.classID = in.Read<int16_t>();
        const int16_t scriptIndex = in.Read<int16_t>();
        record.scriptIndex = version >= 11 ? scriptIndex : int16_t(-1);
        if (version >= 15)
            record.objectFlags = in.Read<uint8_t>();
        if (!in.Ok())
            return false;
        // In 32-bit arithmetic, as the offsets are stored: a carry is out of
        // the file as surely as an end past the limit.
        const uint64_t start = uint64_t(record.dataStart) + layout.dataOffset;
        const uint64_t end = start + record.dataSize;
        if (end > 0xFFFFFFFFu || end > layout.dataLimit)
            return in.Fail();
        record.dataStart = static_cast<uint32_t>(start);
        tables.objects.emplace_back(pathID, record);
    }
    return true;
}

bool ReadScriptTypes(MetadataCursor& in, uint32_t version, SerializedFileTables& tables)
{
    size_t count = 0;
    if (!in.ReadCount(version >= 14 ? 12 : 8, count) || !tables.scriptTypes.reserve(count))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        FileRelativeID id;
        id.fileID = in.Read<int32_t>();
        id.pathID = ReadPathID(in, version);
        tables.scriptTypes.push_back(id);
    }
    return in.Ok();
}

bool ReadExternals(MetadataCursor& in, uint32_t version, SerializedFileTables& tables)
{
    const size_t recordSize = version < 5 ? 1 : version == 5 ? 21 : 22;
    size_t count = 0;
    if (!in.ReadCount(recordSize, count))
        return false;
    for (size_t i = 0; i < count && in.Ok(); ++i)
    {
        ExternalReference external;
        if (version >= 6)
            in.ReadString();
        if (version >= 5)
        {
            external.guid = in.ReadGUID();
            external.type = in.Read<int32_t>();
        }
        external.pathName = in.ReadString();
        tables.externals.push_back(std::move(external));
    }
    return in.Ok();
}
}

SerializedFileHeader DecodeSerializedFileHeader(const uint8_t* bytes)
{
    SerializedFileHeader header;
    header.metadataSize = ReadBigEndian32(bytes);
    header.fileSize = ReadBigEndian32(bytes + 4);
    header.version = ReadBigEndian32(bytes + 8);
    header.dataOffset = ReadBigEndian32(bytes + 12);
    header.endianness = bytes[16];
    return header;
}

SerializedFileResult ValidateSerializedFileHeader(const SerializedFileHeader& header, uint64_t readOffset,
                                                  uint64_t readEnd, SerializedFileLayout& layout)
{
    if (readEnd < readOffset + kSerializedFileHeaderSize)
        return kSerializedFileFailed;
    if (header.metadataSize == 0xFFFFFFFFu || header.version == 1)
        return kSerializedFileFailed;
    if (header.version > kCurrentSerializedFileVersion)
        return kSerializedFileNewerVersion;
    if (readOffset + header.fileSize > readEnd)
        return kSerializedFileFailed;
    layout.version = header.version;
    layout.metadataSize = header.metadataSize;
    if (header.version >= 9)
    {
        if (header.dataOffset > header.fileSize || header.fileSize < kSerializedFileHeaderSize ||
            header.metadataSize > header.fileSize - kSerializedFileHeaderSize)
            return kSerializedFileFailed;
        layout.metadataStart = kSerializedFileHeaderSize;
        layout.endianness = header.endianness;
        layout.dataOffset = header.dataOffset;
        layout.dataLimit = header.fileSize;
    }
    else
    {
        if (header.metadataSize == 0 || header.metadataSize > header.fileSize)
            return kSerializedFileFailed;
        // The endianness byte is read by the caller from metadataStart - 1.
        layout.metadataStart = header.fileSize - header.metadataSize + 1;
        layout.metadataSize = header.metadataSize - 1;
        layout.endiannessInFront = true;
        layout.dataOffset = 0;
        layout.dataLimit = header.fileSize - header.metadataSize;
    }
    return kSerializedFileOpened;
}

bool ReadSerializedFileMetadata(const uint8_t* metadata, size_t size, const SerializedFileLayout& layout,
                                SerializedFileTables& tables,
                                const std::function<bool(const SerializedFileTables&)>& afterObjects)
{
    // Every version stores at least its table counts: an empty block is
    // damaged (and has no bytes to point at).
    if (layout.endianness > 1 || metadata == nullptr || size == 0)
        return false;
    const uint32_t version = layout.version;
    const bool swap = layout.endianness == 1;
    MetadataCursor in(metadata, size, swap);
    if (version >= 7)
        tables.engineVersion = in.ReadString();
    if (version >= 8)
    {
        tables.buildTarget = in.Read<int32_t>();
        if (!in.Ok())
            return false;
        if (tables.buildTarget != kSupportedBuildTarget)
        {
            ErrorString(FormatBuildTargetMessage(tables.buildTarget));
            return false;
        }
    }
    if (!ReadTypes(in, version, swap, tables))
        return false;
    if (version >= 7 && version <= 13)
        in.Read<int32_t>();
    if (!in.Ok() || !ReadObjects(in, layout, tables))
        return false;
    if (afterObjects && !afterObjects(tables))
        return false;
    if (version >= 11 && !ReadScriptTypes(in, version, tables))
        return false;
    if (!ReadExternals(in, version, tables))
        return false;
    if (version >= 5)
        in.ReadString();
    return in.Ok();
}

bool IsSupportedEngineVersion(const char* engineVersion)
{
    const char* lineFeed = std::strchr(engineVersion, '\n');
    if (lineFeed == nullptr)
        return std::strcmp(engineVersion, kSupportedEngineVersion) == 0;
    return std::strcmp(lineFeed + 1, "2") == 0;
}

void RewriteObsoleteClassIDs(SerializedFileTables& tables)
{
    static const GUID kDefaultResourcesGUID(0, 0, 14, 0);
    for (auto& [pathID, record] : tables.objects)
    {
        switch (record.classID)
        {
        case 241:
            record.classID = 240;
            break;
        case 243:
            record.classID = 273;
            break;
        case 245:
            record.classID = 272;
            break;
        case 1012:
            record.classID = 1011;
            break;
        case 114:
        {
            if (record.scriptIndex < 0 || static_cast<size_t>(record.scriptIndex) >= tables.scriptTypes.size())
                break;
            const FileRelativeID& script = tables.scriptTypes[static_cast<size_t>(record.scriptIndex)];
            if (script.fileID < 1 || static_cast<size_t>(script.fileID) > tables.externals.size() ||
                script.pathID != 12000)
                break;
            const ExternalReference& external = tables.externals[static_cast<size_t>(script.fileID) - 1];
            if (external.pathName == "library/kovex default resources" || external.guid == kDefaultResourcesGUID)
            {
                record.classID = 218;
                record.scriptIndex = -1;
            }
            break;
        }
        default:
            break;
        }
    }
}

const ObjectRecord* FindObjectRecord(const SerializedFileTables& tables, int64_t identifier)
{
    // Identifiers rise strictly, and most files number their objects
    // without gaps: the record then sits at the identifier's distance from
    // the first one, found without a search.
    if (!tables.objects.empty() && identifier >= tables.objects[0].first)
    {
        const uint64_t distance = static_cast<uint64_t>(identifier) - static_cast<uint64_t>(tables.objects[0].first);
        if (distance < tables.objects.size() && tables.objects[size_t(distance)].first == identifier)
            return &tables.objects[size_t(distance)].second;
    }
    const auto* found =
        std::lower_bound(tables.objects.begin(), tables.objects.end(), identifier,
                         [](const std::pair<int64_t, ObjectRecord>& entry, int64_t key) { return entry.first < key; });
    return found != tables.objects.end() && found->first == identifier ? &found->second : nullptr;
}

EngineString FormatBuildTargetMessage(int32_t buildTarget)
{
    char text[320];
    std::snprintf(text, sizeof(text),
                  "The file can not be loaded because it was created for another build target that is not "
                  "compatible with this platform.\nPlease make sure to build AssetBundles using the build target "
                  "platform that it is used by.\nFile's Build target is: %d\n",
                  buildTarget);
    return EngineString(text);
}

EngineString FormatEngineVersionMessage(const char* path, const char* engineVersion)
{
    EngineString message("Invalid serialized file version. File: \"");
    message += path;
    message += "\". Expected version: ";
    message += kSupportedEngineVersion;
    message += ". Actual version: ";
    message += engineVersion;
    message += ".";
    return message;
}
