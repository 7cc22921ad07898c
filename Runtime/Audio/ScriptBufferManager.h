// The managed float arrays that carry samples between the kit's threads and
// scripts: one for clip reader callbacks, one for script filter reads.
// They are made once (pinned) for the block sizes the kit uses, so the
// mixer thread normally allocates nothing; each kind of callback holds its
// own lock for the whole managed call.
//
// Lock order: the kit's system lock (held by the mixer for a whole block),
// then the filter lock, then the reader lock; the kit is never asked
// anything while one of these two is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptBufferManager
{
public:
    ScriptBufferManager();
    ~ScriptBufferManager();
    ScriptBufferManager(const ScriptBufferManager&) = delete;
    ScriptBufferManager& operator=(const ScriptBufferManager&) = delete;

    void Allocate();
    void Free();
    void Reallocate();
    // Kit threads attach themselves to the scripting domain before they
    // touch managed arrays.
    void AttachCurrentThread();
    // The cached array when its length is exactly count, else a fresh one
    // for this call only.
    ScriptingArrayPtr GetReaderArray(int32_t count);
    ScriptingArrayPtr GetFilterArray(int32_t count);

    std::mutex& GetFilterLock() { return m_FilterLock; }
    std::mutex& GetReaderLock() { return m_ReaderLock; }
    int32_t GetReaderLength() const { return m_ReaderLength; }
    int32_t GetFilterLength() const { return m_FilterLength; }

private:
    void FreeLocked();

    ScriptingArrayPtr m_ReaderArray = nullptr;
    ScriptingGCHandle m_ReaderHandle{};
    int32_t m_ReaderLength = 0;
    ScriptingArrayPtr m_FilterArray = nullptr;
    ScriptingGCHandle m_FilterHandle{};
    int32_t m_FilterLength = 0;
    // Set under both locks by a reload, read by the kit's threads before they
    // take either.
    std::atomic<ScriptingDomainPtr> m_Domain{nullptr};
    std::atomic<ScriptingThreadPtr> m_AttachedThread{nullptr};
    std::mutex m_FilterLock;
    std::mutex m_ReaderLock;
};

// A managed float array of count elements, or null without scripting.
ScriptingArrayPtr NewManagedFloatArray(int32_t count);
