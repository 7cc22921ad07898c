// The reference-counted bytes of an in-memory file, shared by the files that
// read and write it and by the memory file system. Every operation is atomic
// under the data's own recursive mutex, so cursors on several threads may
// share one data object. Blocks are allocated under the label the data was
// created with; the last Release frees the data under that label too.
#pragma once

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"

#include <cstdint>

// No file in memory grows beyond this: a position or size above it comes
// from damaged or hostile input, and is refused before anything is allocated.
constexpr uint64_t kMaxMemoryFileSize = 1ull << 32;

// Whether [position, position + size) ends within kMaxMemoryFileSize.
inline bool IsWithinMemoryFileBound(uint64_t position, uint64_t size)
{
    return position <= kMaxMemoryFileSize && size <= kMaxMemoryFileSize - position;
}

class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemLabel label) : m_Label(label) {}

    // Locks the data and gives one contiguous pointer to all its bytes (null
    // when empty) until UnlockData; false when this kind cannot.
    virtual bool LockData(void** bytes) = 0;
    // Ends LockData, freeing a temporary copy.
    virtual void UnlockData(void* bytes) = 0;
    // Bytes copied.
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    // Bytes stored.
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    // False when the size is above kMaxMemoryFileSize or cannot be allocated.
    virtual bool SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;

    MemLabel GetMemLabel() const { return m_Label; }
    // Drops one reference under the data's own label.
    void Release() const { ThreadSharedObject::Release(m_Label); }

private:
    MemLabel m_Label;
};
