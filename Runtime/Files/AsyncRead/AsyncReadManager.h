// The engine's background file reader: one thread, "AsyncReadManager",
// reads byte ranges of files into memory in submission order, keeping up to
// five files open between requests. Any thread may submit and wait.
//
// Both the waiting requester and the idle thread watch for a few tens of
// microseconds before they sleep, so back-to-back requests do not pay two
// kernel wake-ups each.
//
// A request for a file that cannot be opened, a read that comes up short
// (past the end of the file) and an unknown operation complete with
// kAsyncReadFailed; only the failed open is reported.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Utilities/File.h"
#include "platform/system/Semaphore.h"

#include <atomic>
#include <cstdint>

enum AsyncReadStatus
{
    kAsyncReadComplete = 0,
    kAsyncReadPending = 1,
    kAsyncReadFailed = 2,
    kAsyncReadIdle = 3,
};

enum AsyncReadOperation
{
    kAsyncReadOperationRead = 0,
    kAsyncReadOperationCloseFile = 1,
    kAsyncReadOperationCloseAllFiles = 2,
};

// Owned by the requester, who keeps it and its buffer alive until its status
// leaves kAsyncReadPending. A requester that sees kAsyncReadComplete sees
// the bytes.
struct AsyncReadCommand
{
    AsyncReadCommand();

    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    EngineString path;
    void* buffer;
    uint64_t size;
    uint64_t offset;
    std::atomic<int> status;
    int operation;
    // Guarded by the manager's mutex.
    bool waiting;
    Semaphore done;
};

class AsyncReadManager
{
public:
    // Creates the global manager and starts its thread.
    static void Initialize();
    // Stops the thread and destroys the global manager. Commands still
    // pending then complete with kAsyncReadFailed rather than never.
    static void Cleanup();
    // Without a manager the command fails at once.
    static void Request(AsyncReadCommand& command);
    // Returns at once when the command is not pending.
    static void WaitForRequest(AsyncReadCommand& command);
    // Closes the cached file of that path (before it is deleted or
    // rewritten) and waits until that is done.
    static void CloseFile(const char* path);

    static constexpr int kCachedFileCount = 5;

    // Through Initialize and Cleanup only.
    AsyncReadManager();
    ~AsyncReadManager();

    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

private:
    void Submit(AsyncReadCommand& command);
    void Wait(AsyncReadCommand& command);
    void Complete(AsyncReadCommand& command, int status);

    static void* ThreadEntry(void* self);
    void Run();
    void Process(AsyncReadCommand& command);
    File* OpenCachedFile(const EngineString& path);
    void ForgetCachedFile(int slot);

    struct CachedFile
    {
        File file;
        EngineString path;
        uint32_t stamp = 0;
    };

    dynamic_array<AsyncReadCommand*> m_Pending;
    // Set while m_Pending holds commands; lets the thread watch for work
    // without the mutex.
    std::atomic<bool> m_HasPending{false};
    // How long the reader thread took over its latest read, in microseconds:
    // how long a waiter may watch its command before it sleeps.
    std::atomic<uint32_t> m_LatestReadMicroseconds{0};
    Mutex m_Mutex;
    Thread m_Thread;
    Semaphore m_WakeUp;
    // The thread's alone.
    CachedFile m_Files[kCachedFileCount];
    uint32_t m_StampCounter;
};
