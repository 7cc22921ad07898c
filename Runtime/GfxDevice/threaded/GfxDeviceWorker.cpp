/*
 * Runs a stream of graphics commands, each an id word followed by its arguments, by reading them
 * from a ring buffer and passing them to the handler of the id's group. Startup creates the real
 * device and can hand it to a render thread, which loops until quit is set. Playing a display list
 * puts a reader over the list's recorded bytes in place of the main one, so the same loop runs
 * nested commands and then resumes the outer stream. Waiting callers block on semaphores, and
 * device ownership moves between threads by a release on one and an acquire on the other.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <atomic>
#include <cstring>
#include <iterator>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/ClientProxies.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/ThreadedCommandIds.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

using namespace gfxstream;

namespace
{
// Shared by all workers. Relaxed access is enough because no other data is published through the
// id; it stays 0 until a command completes.
std::atomic<uint32_t> g_LastCommand{0};
}

uint32_t GfxDeviceWorker::GetLastCommand()
{
    return g_LastCommand.load(std::memory_order_relaxed);
}

void GfxDeviceWorker::SetLastCommand(uint32_t id)
{
    g_LastCommand.store(id, std::memory_order_relaxed);
}

GfxDeviceWorker::GfxDeviceWorker(int depthLimit, ThreadedRingBuffer* reader)
    : currentReader(reader), mainReader(reader),
      maxDepth(depthLimit < kMaxDisplayListDepth ? depthLimit : kMaxDisplayListDepth)
{
    temporaryData.set_memory_label(MemLabel::DynamicArray);
    taskScratch.set_memory_label(MemLabel::GfxThread);
    presentSemaphore.Create();
    fenceSemaphore.Create();
    replySemaphore.Create();
    // One reader for each nesting level is made up front, so PushDisplayList only has to point an
    // existing one at a list.
    for (int i = 0; i < maxDepth; ++i)
        nestedReaders[i] = KOVEX_NEW_ALIGNED(ThreadedRingBuffer, MemLabel::GfxThread, 64)();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (thread != nullptr)
    {
        // The join comes first: until the thread has ended, RunLoop may still use the device and
        // the readers deleted below.
        thread->WaitForExit(true);
        KOVEX_DELETE(thread, MemLabel::GfxThread);
        thread = nullptr;
        // The render thread let the device go before it ended.
        if (realDevice != nullptr)
            realDevice->AcquireThreadOwnership();
    }
    SetRealGfxDeviceThreadOwnership();
    if (realDevice != nullptr)
    {
        // While the global still refers to this device it must be torn down through the global; if
        // another device has taken its place, only this one is deleted.
        if (GetRealGfxDevice() == realDevice)
            DestroyRealGfxDevice();
        else
            KOVEX_DELETE(realDevice, MemLabel::GfxDevice);
        realDevice = nullptr;
    }
    // Lists remain here if quit stopped playback midway. Popping them drops their references, and
    // needs the nested readers that are deleted next.
    while (depth > 0)
        PopDisplayList();
    for (ThreadedRingBuffer*& reader : nestedReaders)
    {
        KOVEX_DELETE(reader, MemLabel::GfxThread);
        reader = nullptr;
    }
}

// Returns null, with no thread started, if the device cannot be created. The returned pointer
// stays owned by the worker, whose destructor destroys it.
GfxDevice* GfxDeviceWorker::Startup(int renderer, bool startThread, bool backEndFlag)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, backEndFlag);
    if (device == nullptr)
        return nullptr;
    realDevice = device;
    SetRealGfxDevice(device);
    if (startThread)
    {
        thread = KOVEX_NEW(Thread, MemLabel::GfxThread)();
        thread->SetName("KovexGfxDeviceWorker");
        // Ownership is given up before Run, since ThreadEntry acquires it as its first step.
        device->ReleaseThreadOwnership();
        thread->Run(&GfxDeviceWorker::ThreadEntry, this, 0, GetThreadAffinity());
        thread->SetPriority(GetThreadPriority());
    }
    return device;
}

void* GfxDeviceWorker::ThreadEntry(void* self)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(self);
    worker->realDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    if (worker->realDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->realDevice)->OnRenderThreadStart();
    worker->RunLoop();
    // The device is left to the thread that destroys the worker.
    worker->realDevice->ReleaseThreadOwnership();
    return nullptr;
}

void GfxDeviceWorker::RunLoop()
{
    // currentReader is looked up again on each pass because a command can push or pop a display
    // list.
    while (!quit)
        RunCommand(*currentReader);
}

void GfxDeviceWorker::ReportUnknownCommand(uint32_t lastCommand, uint32_t id, ThreadedRingBuffer&)
{
    ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", int(id), int(lastCommand)).c_str());
}

void GfxDeviceWorker::WaitForReply()
{
    replySemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitForPresent()
{
    presentSemaphore.WaitForSignal();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The signed difference keeps the order right when the counter wraps: fence 2 against
    // completed 0xFFFFFFFF gives 3, so it waits, while fence 5 against 7 gives -2 and returns. The
    // loop checks again after each signal, which may belong to an earlier fence.
    while (static_cast<int32_t>(fence - completedFences.load(std::memory_order_acquire)) > 0)
        fenceSemaphore.WaitForSignal();
}

void GfxDeviceWorker::CopyPublishedStats(GfxDeviceStats& destination)
{
    Mutex::AutoLock lock(statsMutex);
    destination.CopyCountersFrom(publishedStats);
    destination.frameTime = publishedStats.frameTime;
}

// Takes over the caller's reference when calledFromList is false, and adds its own when it is
// true. The skip path therefore releases only in the first case.
void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list, bool calledFromList)
{
    if (depth >= maxDepth)
    {
        ErrorString("Display lists nest too deep; the inner list is skipped");
        if (!calledFromList)
            list->Release(MemLabel::GfxThread);
        return;
    }
    if (calledFromList)
        list->AddRef();
    displayListStack[depth] = list;
    dynamic_array<uint8_t>& commands = list->GetCommands();
    nestedReaders[depth]->CreateReadOnly(commands.data(), static_cast<uint32_t>(commands.size()));
    currentReader = nestedReaders[depth];
    ++depth;
}

void GfxDeviceWorker::PopDisplayList()
{
    if (depth == 0)
        return;
    --depth;
    ThreadedDisplayList* list = displayListStack[depth];
    displayListStack[depth] = nullptr;
    // The reader lets go of the list's bytes before the reference is dropped, as that release may
    // free them.
    nestedReaders[depth]->Destroy();
    currentReader = depth > 0 ? nestedReaders[depth - 1] : mainReader;
    if (list != nullptr)
        list->Release(MemLabel::GfxThread);
}

// Plays the list to its end before returning. From depth 1, the push makes it 2 and the loop runs
// until a pop brings it back to 1; if the push was refused, depth still equals base and nothing
// runs. The AddRef supplies the reference that PushDisplayList consumes.
void GfxDeviceWorker::RunDisplayList(ThreadedDisplayList& list)
{
    list.AddRef();
    const int base = depth;
    PushDisplayList(&list, false);
    while (depth > base && !quit)
        RunCommand(*currentReader);
}

void GfxDeviceWorker::Answer(ThreadedRingBuffer& reader)
{
    // Space is released before the signal, so a client woken from WaitForReply finds it already
    // returned.
    reader.ReleaseReadData();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    replySemaphore.Signal();
}

const void* GfxDeviceWorker::ReadBlock(ThreadedRingBuffer& reader, size_t size, bool byReference)
{
    return GetDataBlock(reader, size, byReference, depth > 0, temporaryData);
}

void GfxDeviceWorker::DropTemporaryData()
{
    // Large blocks are not kept between uploads.
    dynamic_array<uint8_t> empty(MemLabel::DynamicArray);
    // The local array leaves with the old storage and frees it at the end of the scope.
    temporaryData.swap(empty);
}

void GfxDeviceWorker::RunCommand(ThreadedRingBuffer& reader)
{
    // A handler must read exactly its own arguments, or the next call would take a leftover word
    // for an id.
    const uint32_t id = GetWord<uint32_t>(reader);
    using Handler = void (GfxDeviceWorker::*)(uint32_t, ThreadedRingBuffer&);
    // In the order of CommandGroups, after the place of an id in no group.
    static constexpr Handler kHandlers[] = {
        nullptr,
        &GfxDeviceWorker::RunRenderStateCommand,
        &GfxDeviceWorker::RunTransformCommand,
        &GfxDeviceWorker::RunProgramCommand,
        &GfxDeviceWorker::RunStatsCommand,
        &GfxDeviceWorker::RunSharedDataCommand,
        &GfxDeviceWorker::RunSurfaceCommand,
        &GfxDeviceWorker::RunTextureCommand,
        &GfxDeviceWorker::RunFrameCommand,
        &GfxDeviceWorker::RunImmediateCommand,
        &GfxDeviceWorker::RunBufferCommand,
        &GfxDeviceWorker::RunDisplayListCommand,
        &GfxDeviceWorker::RunComputeCommand,
        &GfxDeviceWorker::RunGeometryCommand,
    };
    // Catches a group added without a handler, but not handlers listed in the wrong order.
    static_assert(std::size(kHandlers) == CommandGroups::kCount + 1, "one handler a group");
    const Handler handler = kHandlers[CommandGroups::GroupOf(id)];
    if (handler == nullptr)
    {
        ReportUnknownCommand(GetLastCommand(), id, reader);
        return;
    }
    (this->*handler)(id, reader);
    // Every argument of the command has been used: its space goes back to
    // the writer, at once after a command whose room the client waits for
    // (a display list's call and end switch readers instead).
    if (PublishingCommands::Has(id))
        reader.ReleaseReadData();
    else if (!DisplayListCommands::Has(id))
        reader.ReleaseReadDataLater();
    // Set only after the handler is done, so an unknown id is reported beside the last command
    // that completed.
    SetLastCommand(id);
}
