#include "Runtime/Files/AsyncRead/AsyncReadManager.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Files/FileSystemTypes.h"

#include <algorithm>
#include <chrono>

namespace
{
constexpr size_t kReservedCommands = 16;

// A request for a cached file completes within tens to a few hundred
// microseconds (a 1 MiB read from the page cache is a copy of about 100 µs).
// A wake-up through the kernel costs as much as such a read on a busy
// machine, so a waiter watches its command before sleeping, for about twice
// as long as the latest read took, at least kSpinBeforeSleeping and at most
// kLongestSpin: reads served from memory end without a sleep, and a read
// that waits for a disk sleeps after at most a millisecond. The reader
// thread watches for the next request for kSpinBeforeSleeping (a requester
// reading a file range by range submits the next one right after the last
// completed). Either gives up after its bound and sleeps.
constexpr std::chrono::microseconds kSpinBeforeSleeping(50);
constexpr std::chrono::microseconds kLongestSpin(1000);

template <class Predicate>
bool SpinUntil(Predicate done, std::chrono::microseconds bound = kSpinBeforeSleeping)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done())
    {
        for (int i = 0; i < 32; ++i)
            AtomicSpinWaitHint();
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    }
    return true;
}

AsyncReadManager* g_AsyncReadManager = nullptr;
}

AsyncReadCommand::AsyncReadCommand()
    : buffer(nullptr), size(0), offset(0), status(kAsyncReadIdle), operation(kAsyncReadOperationRead), waiting(false)
{
}

void AsyncReadManager::Initialize()
{
    if (g_AsyncReadManager == nullptr)
        g_AsyncReadManager = KOVEX_NEW(AsyncReadManager, MemLabel::File)();
}

void AsyncReadManager::Cleanup()
{
    KOVEX_DELETE(g_AsyncReadManager, MemLabel::File);
    g_AsyncReadManager = nullptr;
}

void AsyncReadManager::Request(AsyncReadCommand& command)
{
    if (g_AsyncReadManager != nullptr)
        g_AsyncReadManager->Submit(command);
    else
        command.status = kAsyncReadFailed;
}

void AsyncReadManager::WaitForRequest(AsyncReadCommand& command)
{
    if (g_AsyncReadManager != nullptr)
        g_AsyncReadManager->Wait(command);
}

void AsyncReadManager::CloseFile(const char* path)
{
    AsyncReadCommand command;
    command.path = path != nullptr ? path : "";
    command.operation = kAsyncReadOperationCloseFile;
    Request(command);
    WaitForRequest(command);
}

AsyncReadManager::AsyncReadManager() : m_Pending(MemLabel::DynamicArray), m_StampCounter(0)
{
    m_Pending.reserve(kReservedCommands);
    m_Thread.SetName("AsyncReadManager");
    m_Thread.Run(&AsyncReadManager::ThreadEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    m_Thread.SignalQuit();
    m_WakeUp.Signal();
    m_Thread.WaitForExit(false);
    for (int slot = 0; slot < kCachedFileCount; ++slot)
        ForgetCachedFile(slot);

    // Submitted after the thread's last round: fail them, so that nobody
    // waits for a reader that is gone.
    Mutex::AutoLock lock(m_Mutex);
    for (AsyncReadCommand* command : m_Pending)
        Complete(*command, kAsyncReadFailed);
    m_Pending.clear();
}

void AsyncReadManager::Submit(AsyncReadCommand& command)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        command.status = kAsyncReadPending;
        m_Pending.push_back(&command);
        m_HasPending.store(true, std::memory_order_release);
    }
    m_WakeUp.Signal();
}

void AsyncReadManager::Wait(AsyncReadCommand& command)
{
    const std::chrono::microseconds latest(m_LatestReadMicroseconds.load(std::memory_order_relaxed));
    const std::chrono::microseconds bound = std::clamp(2 * latest, kSpinBeforeSleeping, kLongestSpin);
    if (SpinUntil([&] { return command.status != kAsyncReadPending; }, bound))
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (command.status != kAsyncReadPending)
            return;
        command.waiting = true;
    }
    // Retries by itself when a signal interrupts the wait.
    command.done.WaitForSignal();
    Mutex::AutoLock lock(m_Mutex);
    command.waiting = false;
}

void AsyncReadManager::Complete(AsyncReadCommand& command, int status)
{
    Mutex::AutoLock lock(m_Mutex);
    // A requester that polls instead of waiting may free the command as soon
    // as it sees the new status, so nothing of it is read after the store
    // unless someone is blocked on it.
    const bool waiting = command.waiting;
    command.status = status;
    if (waiting)
        command.done.Signal();
}

void* AsyncReadManager::ThreadEntry(void* self)
{
    static_cast<AsyncReadManager*>(self)->Run();
    return nullptr;
}

void AsyncReadManager::Run()
{
    dynamic_array<AsyncReadCommand*> taken(MemLabel::File);
    taken.reserve(kReservedCommands);
    while (!m_Thread.IsQuitSignaled())
    {
        // One signal per submission: after spinning the wait still consumes
        // one, and returns at once when work came in meanwhile.
        SpinUntil([this] { return m_HasPending.load(std::memory_order_acquire); });
        m_WakeUp.WaitForSignal();
        {
            Mutex::AutoLock lock(m_Mutex);
            taken.swap(m_Pending);
            m_HasPending.store(false, std::memory_order_relaxed);
        }
        for (AsyncReadCommand* command : taken)
            Process(*command);
        taken.clear();
    }
}

void AsyncReadManager::Process(AsyncReadCommand& command)
{
    switch (command.operation)
    {
    case kAsyncReadOperationCloseAllFiles:
        for (int slot = 0; slot < kCachedFileCount; ++slot)
            ForgetCachedFile(slot);
        Complete(command, kAsyncReadComplete);
        return;
    case kAsyncReadOperationCloseFile:
        for (int slot = 0; slot < kCachedFileCount; ++slot)
        {
            if (!m_Files[slot].path.empty() && m_Files[slot].path == command.path)
                ForgetCachedFile(slot);
        }
        Complete(command, kAsyncReadComplete);
        return;
    case kAsyncReadOperationRead:
    {
        File* file = OpenCachedFile(command.path);
        if (file == nullptr)
        {
            Complete(command, kAsyncReadFailed);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const uint64_t read = file->Read(command.offset, command.buffer, command.size);
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        m_LatestReadMicroseconds.store(static_cast<uint32_t>(std::min<int64_t>(took.count(), kLongestSpin.count())),
                                       std::memory_order_relaxed);
        Complete(command, read == command.size ? kAsyncReadComplete : kAsyncReadFailed);
        return;
    }
    default:
        Complete(command, kAsyncReadFailed);
        return;
    }
}

void AsyncReadManager::ForgetCachedFile(int slot)
{
    m_Files[slot].file.Close();
    m_Files[slot].path.clear();
    m_Files[slot].stamp = 0;
}

File* AsyncReadManager::OpenCachedFile(const EngineString& path)
{
    ++m_StampCounter;
    int oldest = 0;
    for (int slot = 0; slot < kCachedFileCount; ++slot)
    {
        CachedFile& cached = m_Files[slot];
        if (!cached.path.empty() && cached.path == path)
        {
            cached.stamp = m_StampCounter;
            return &cached.file;
        }
        if (cached.stamp < m_Files[oldest].stamp)
            oldest = slot;
    }

    CachedFile& reused = m_Files[oldest];
    reused.file.Close();
    if (!reused.file.Open(path.c_str(), kFileOpenRead, 0))
    {
        ReportDebugMessage(FormatString("Could not open file %s for read", path.c_str()).c_str(), 0, "", __LINE__,
                           kLogError, 0);
        reused.stamp = 0;
        reused.path.clear();
        return nullptr;
    }
    reused.stamp = m_StampCounter;
    reused.path = path;
    return &reused.file;
}
