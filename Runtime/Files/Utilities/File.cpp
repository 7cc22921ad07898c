#include "Runtime/Files/Utilities/File.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"

namespace
{
constexpr int kOpenAttemptsWithRetry = 5;
constexpr double kOpenRetryDelaySeconds = 0.2;
}

File::~File()
{
    Close();
}

void File::Release()
{
    // A lock's stream lives in our entry, which nothing else would close:
    // dropping the entry would keep the file locked until the process ends.
    if (m_Entry != nullptr && m_Entry->data != nullptr && m_Entry->handler != nullptr)
        m_Entry->handler->Lock(*m_Entry, kFileLockUnlock);
    // An accessor still marked open asks its handler to close once more.
    KOVEX_DELETE(m_Accessor, MemLabel::Resource);
    KOVEX_DELETE(m_Entry, MemLabel::Resource);
    m_Accessor = nullptr;
    m_Entry = nullptr;
}

bool File::Open(const FileSystemEntry& entry, uint32_t mode, uint32_t flags)
{
    Release();
    m_Position = 0;

    m_Entry = KOVEX_NEW(FileSystemEntry, MemLabel::Resource)(entry);
    m_Accessor = KOVEX_NEW(FileAccessor, MemLabel::Resource)();
    if (m_Entry == nullptr || m_Accessor == nullptr)
    {
        Release();
        return false;
    }

    const int attempts = (flags & kFileOpenRetry) ? kOpenAttemptsWithRetry : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(kOpenRetryDelaySeconds);
        if (m_Accessor->Open(*m_Entry, mode, 0))
            return true;
    }
    Close();
    return false;
}

bool File::Open(const char* path, uint32_t mode, uint32_t flags)
{
    FileSystemEntry entry(path);
    return Open(entry, mode, flags);
}

bool File::Close()
{
    bool closed = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        EngineString message("Closing file ");
        message += m_Entry != nullptr ? m_Entry->path : "";
        ReportDebugMessage(message.c_str(), 0, "", __LINE__, kLogError, 0);
        closed = false;
    }
    Release();
    return closed;
}

uint64_t File::Read(uint64_t position, void* buffer, uint64_t length)
{
    uint64_t count = 0;
    if (m_Accessor != nullptr)
        m_Accessor->ReadAt(position, length, buffer, &count);
    m_Position = position + count;
    return count;
}

uint64_t File::Read(void* buffer, uint64_t length)
{
    uint64_t count = 0;
    if (m_Accessor != nullptr)
        m_Accessor->Read(length, buffer, &count);
    m_Position += count;
    return count;
}

bool File::Write(const void* source, uint64_t length)
{
    uint64_t count = 0;
    const bool written = m_Accessor != nullptr && m_Accessor->Write(length, source, &count);
    m_Position += count;
    return written && count == length;
}

bool File::Lock(uint32_t mode)
{
    return m_Entry != nullptr && m_Entry->Lock(mode, nullptr);
}

uint64_t File::GetFileLength()
{
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}
