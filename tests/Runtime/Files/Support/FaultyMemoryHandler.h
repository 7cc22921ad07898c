// An in-memory handler under its own root whose failures a test sets: the
// next opens that fail, how many bytes writes may still store, a close that
// reports failure. It counts the opens and closes it served.
#pragma once

#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/MemoryFileSystem/MemoryFileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

class FaultyMemoryHandler : public MemoryFileSystem
{
public:
    explicit FaultyMemoryHandler(const char* root) : MemoryFileSystem(root) {}

    bool Open(FileSystemEntry& entry, uint32_t mode, uint32_t flags) override
    {
        ++openCalls;
        if (failingOpens > 0)
        {
            --failingOpens;
            return false;
        }
        const bool opened = MemoryFileSystem::Open(entry, mode, flags);
        if (opened)
            ++opens;
        return opened;
    }

    bool Close(FileSystemEntry& entry) override
    {
        ++closeCalls;
        if (entry.data != nullptr)
            ++closes;
        const bool closed = MemoryFileSystem::Close(entry);
        return failClose ? false : closed;
    }

    bool Write(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count) override
    {
        return MemoryFileSystem::Write(entry, Allowed(length), source, count) && Spend(length, count);
    }

    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source, uint64_t* count) override
    {
        return MemoryFileSystem::WriteAt(entry, offset, Allowed(length), source, count) && Spend(length, count);
    }

    std::atomic<int> openCalls{0};
    std::atomic<int> opens{0};
    std::atomic<int> closeCalls{0};
    std::atomic<int> closes{0};
    std::atomic<int> failingOpens{0};
    // Bytes writes may still store; negative for no limit.
    int64_t writeBudget = -1;
    // A write cut short by the budget still answers true, as a handler that
    // only reports counts would.
    bool shortWritesSucceed = false;
    bool failClose = false;

private:
    uint64_t Allowed(uint64_t length) const
    {
        return writeBudget < 0 ? length : std::min<uint64_t>(length, static_cast<uint64_t>(writeBudget));
    }

    // A write the budget cut short fails, as a full disk would.
    bool Spend(uint64_t length, const uint64_t* count)
    {
        const uint64_t stored = count != nullptr ? *count : 0;
        if (writeBudget >= 0)
            writeBudget -= static_cast<int64_t>(stored);
        return stored == length || shortWritesSucceed;
    }
};
