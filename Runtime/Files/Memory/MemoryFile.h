// A cursor over shared in-memory file data. The data outlives the cursor:
// the file holds one reference from construction until Close. The mode is
// that of the file-system open modes and decides what the file may do.
#pragma once

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Files/Memory/IFile.h"

class MemoryFileData;

class MemoryFile : public IFile
{
public:
    // Without data the file makes its own growable data (8192-byte blocks).
    MemoryFile(MemLabel label, MemoryFileData* data, uint32_t mode);
    ~MemoryFile() override;

    bool IsOpen() override;
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* count) override;
    bool Read(uint64_t size, void* destination, uint64_t* count) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t* count) override;
    bool Write(uint64_t size, const void* source, uint64_t* count) override;
    // A target beyond the end fails; the end itself is allowed.
    bool Seek(int64_t offset, uint32_t origin) override;
    uint64_t GetPosition() override;
    bool SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    bool Flush() override;

    MemoryFileData* GetData() { return m_Data; }
    MemLabel GetMemLabel() const { return m_Label; }

    static constexpr uint64_t kDefaultBlockSize = 8192;

private:
    bool CanRead() const;
    bool CanWrite() const;

    MemoryFileData* m_Data;
    uint32_t m_Mode;
    MemLabel m_Label;
    uint64_t m_Position;
};
