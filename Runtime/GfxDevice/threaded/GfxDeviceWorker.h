// The render-thread half of the threaded device: it owns the real device,
// reads the command stream one command at a time and performs each command
// on it. It answers the client's blocking requests, counts CPU fences, paces
// presentation, hands the real device to the main thread and back, publishes
// frame statistics and replays display lists from their own buffers. It can
// also exist without a thread, to replay display lists on the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "platform/system/Semaphore.h"

class GfxDevice;
class Thread;
class ThreadedDisplayList;
class ThreadedRingBuffer;

class GfxDeviceWorker
{
public:
    static constexpr int kMaxDisplayListDepth = 4;

    GfxDeviceWorker(int maxDepth, ThreadedRingBuffer* mainReader);
    virtual ~GfxDeviceWorker();

    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates the real device (null on failure) and, when asked, the render
    // thread that takes it over.
    GfxDevice* Startup(int renderer, bool startThread, bool backEndFlag);

    virtual void ReportUnknownCommand(uint32_t lastCommand, uint32_t id, ThreadedRingBuffer& reader);
    virtual int GetThreadAffinity() const { return -1; }
    virtual int GetThreadPriority() const { return 2; }
    virtual void RunLoop();

    // Executes exactly one command of the reader.
    void RunCommand(ThreadedRingBuffer& reader);
    // Replays a list on the calling thread (no render thread).
    void RunDisplayList(ThreadedDisplayList& list);

    void WaitForReply();
    void WaitForPresent();
    void WaitOnCPUFence(uint32_t fence);
    void CopyPublishedStats(GfxDeviceStats& destination);

    GfxDevice* GetRealDevice() const { return realDevice; }
    bool HasThread() const { return thread != nullptr; }
    bool IsQuitting() const { return quit; }
    int GetDepth() const { return depth; }
    uint32_t GetCompletedFences() const { return completedFences.load(std::memory_order_acquire); }

    // The id of the last command finished, for the unknown-command message.
    static uint32_t GetLastCommand();
    static void SetLastCommand(uint32_t id);

private:
    static void* ThreadEntry(void* worker);
    // One handler per command group (CommandRecords.h); each reads the
    // command's record and tail and performs it on the real device.
    void RunRenderStateCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunTransformCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunProgramCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunStatsCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunSharedDataCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunSurfaceCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunSurfaceRecordCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunTextureCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunFrameCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunImmediateCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunBufferCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunDisplayListCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunComputeCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunGeometryCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunScheduleGeometryJobs(uint32_t id, ThreadedRingBuffer& reader);
    void RunSetShaders(ThreadedRingBuffer& reader);
    void RunComputeProgramCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunComputeBindingCommand(uint32_t id, ThreadedRingBuffer& reader);
    void RunUpdateComputeConstantBuffers(ThreadedRingBuffer& reader);
    void RunUpdateComputeResources(ThreadedRingBuffer& reader);
    void RunCreateSurfacePlatform(uint32_t id, ThreadedRingBuffer& reader);
    void RunUpload(uint32_t id, ThreadedRingBuffer& reader);
    void RunDrawBuffers(ThreadedRingBuffer& reader);
    void RunEndBufferWrite(ThreadedRingBuffer& reader);
    void RunPresent(ThreadedRingBuffer& reader);
    // The arguments of an answered command are used: their room goes back
    // and the waiting client goes on.
    void Answer(ThreadedRingBuffer& reader);
    // A data block of the command (GetDataBlock) into temporaryData when it
    // was streamed.
    const void* ReadBlock(ThreadedRingBuffer& reader, size_t size, bool byReference);
    void DropTemporaryData();
    // A list called from the main stream brings the reference its caller
    // added; one called from inside a list takes one of its own.
    void PushDisplayList(ThreadedDisplayList* list, bool calledFromList);
    void PopDisplayList();

    dynamic_array<uint8_t> temporaryData;
    Semaphore presentSemaphore;
    Semaphore fenceSemaphore;
    Semaphore replySemaphore;
    Mutex statsMutex;
    GfxDeviceStats publishedStats;
    GfxDevice* realDevice = nullptr;
    Thread* thread = nullptr;
    ThreadedRingBuffer* currentReader;
    ThreadedRingBuffer* mainReader;
    ThreadedRingBuffer* nestedReaders[kMaxDisplayListDepth] = {};
    ThreadedDisplayList* displayListStack[kMaxDisplayListDepth] = {};
    int depth = 0;
    int maxDepth;
    std::atomic<uint32_t> completedFences{0};
    bool quit = false;
    dynamic_array<char> nameScratch;
    // A command's job tasks with the real buffers in place of the client's.
    dynamic_array<GeometryJobTask> taskScratch;
};
