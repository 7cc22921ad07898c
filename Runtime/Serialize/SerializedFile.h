// One open serialized file: its header checked, its metadata read into
// tables, and the questions about its objects answered. It knows nothing of
// instance IDs or of other files; the persistent manager owns it through a
// reference count.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFileFormat.h"

class SerializedFile
{
public:
    SerializedFile();

    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens path through a block-cached file reader. A read end of -1 means
    // the file's length; a read end past it is cut to it. Answers a
    // SerializedFileResult.
    int OpenForReading(const char* path, size_t cacheBlockSize, size_t cacheBlockCount, uint32_t options,
                       uint32_t readOffset = 0, int64_t readEnd = -1);
    // The same, the file owning the side-file images given.
    int OpenForReading(const char* path, ResourceImageGroup resourceImages, size_t cacheBlockSize,
                       size_t cacheBlockCount, uint32_t options, uint32_t readOffset = 0, int64_t readEnd = -1);
    // The same over any block source, which the file then owns.
    int OpenForReading(std::unique_ptr<CacheReaderBase> reader, uint32_t options, uint32_t readOffset = 0,
                       int64_t readEnd = -1);

    bool HasObject(int64_t identifier) const { return FindObjectRecord(m_Tables, identifier) != nullptr; }
    // The record's class ID; the caller has checked HasObject.
    int GetClassID(int64_t identifier) const;
    // False when absent; a record without a script type answers (-1, 0).
    bool GetObjectInfo(int64_t identifier, int& classID, FileRelativeID& scriptType, MemLabel& label) const;
    // The same for a record of this file.
    void GetRecordInfo(const ObjectRecord& record, int& classID, FileRelativeID& scriptType, MemLabel& label) const;
    const ObjectRecord* GetObjectRecord(int64_t identifier) const { return FindObjectRecord(m_Tables, identifier); }
    const dynamic_array<std::pair<int64_t, ObjectRecord>>& GetObjects() const { return m_Tables.objects; }

    size_t GetExternalCount() const { return m_Tables.externals.size(); }
    const ExternalReference& GetExternal(size_t index) const { return m_Tables.externals[index]; }
    void AppendExternalReference(const ExternalReference& external) { m_Tables.externals.push_back(external); }

    const std::map<int32_t, TypeRecord>& GetTypes() const { return m_Tables.types; }
    // The type of key, created empty (layout not yet compared) on first use.
    TypeRecord& GetOrCreateType(int32_t key) { return m_Tables.types[key]; }
    const dynamic_array<FileRelativeID>& GetScriptTypes() const { return m_Tables.scriptTypes; }
    static bool IsScriptTypeKey(int32_t key) { return key < 0; }
    bool HasTypeTrees() const { return m_Tables.hasTypeTrees; }
    int32_t GetBuildTarget() const { return m_Tables.buildTarget; }
    const EngineString& GetEngineVersion() const { return m_Tables.engineVersion; }
    uint32_t GetVersion() const { return m_Layout.version; }
    bool IsBigEndian() const { return m_Layout.endianness == 1; }
    uint32_t GetOptions() const { return m_Options; }
    uint32_t GetReadOffset() const { return m_ReadOffset; }
    CacheReaderBase* GetReader() const { return m_Reader.get(); }
    // The side-file image of the kind, null when the file has none.
    const ResourceImage* GetResourceImage(ResourceImageKind kind) const
    {
        return kind >= 0 && kind < kResourceImageKindCount ? m_ResourceImages.images[kind].get() : nullptr;
    }

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero the file destroys itself; it must have been made with new.
    void Release();

private:
    ~SerializedFile();
    friend struct std::default_delete<SerializedFile>;

    int ReadHeaderAndMetadata();
    bool CheckEngineVersion() const;
    bool ExtractOldScriptTypes();
    void Clear();

    std::unique_ptr<CacheReaderBase> m_Reader;
    ResourceImageGroup m_ResourceImages;
    uint32_t m_ReadOffset = 0;
    uint64_t m_ReadEnd = 0;
    uint32_t m_Options = 0;
    SerializedFileLayout m_Layout;
    SerializedFileTables m_Tables;
    std::atomic<int32_t> m_ReferenceCount{1};
};
