#include "Runtime/Objects/Lifecycle/BatchDelete.h"

#include <atomic>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PersistentObjectProvider.h"

namespace
{
struct BatchDeleteWorker
{
    Thread thread;
    ThreadedRingBuffer buffer{ThreadedRingBuffer::kModeThreaded, kBatchDeleteBufferSize};
};

BatchDeleteWorker* g_Worker = nullptr;
std::atomic<BatchDeleteObserver> g_Observer{nullptr};

// Slots of a batch built while no worker runs; deleted by the main thread.
dynamic_array<Object*>& MainThreadSlots()
{
    static dynamic_array<Object*> slots(MemLabel::GarbageCollector);
    return slots;
}

void* BatchDeleteMain(void* userData)
{
    ThreadedRingBuffer& buffer = static_cast<BatchDeleteWorker*>(userData)->buffer;
    for (;;)
    {
        uint32_t count = 0;
        if (!buffer.ReadValueType(count) || count == 0)
            break;
        Object* const* objects =
            static_cast<Object* const*>(buffer.GetReadDataPointer(count * sizeof(Object*), sizeof(Object*)));
        if (objects == nullptr)
            break;
        uint32_t used = 0;
        for (uint32_t i = 0; i < count; ++i)
            used += objects[i] != nullptr ? 1 : 0;
        if (BatchDeleteObserver observer = g_Observer.load())
            observer(used, count);
        for (uint32_t i = 0; i < count; ++i)
            if (objects[i] != nullptr)
                DeletePreparedObject(objects[i]);
        buffer.ReleaseReadData();
    }
    buffer.ReleaseReadData();
    return nullptr;
}
}

bool StartBatchDeleteThread()
{
    if (g_Worker != nullptr)
        return true;
    BatchDeleteWorker* worker = KOVEX_NEW(BatchDeleteWorker, MemLabel::GarbageCollector)();
    worker->thread.SetName("BatchDeleteObjects");
    worker->thread.SetPriority(1);
    worker->thread.Run(&BatchDeleteMain, worker);
    if (!worker->thread.IsRunning())
    {
        // Better slower deletion on the main thread than batches nobody reads.
        ErrorString("The batch-delete thread could not be started; objects are deleted on the main thread.");
        KOVEX_DELETE(worker, MemLabel::GarbageCollector);
        return false;
    }
    g_Worker = worker;
    return true;
}

void StopBatchDeleteThread()
{
    if (g_Worker == nullptr)
        return;
    g_Worker->buffer.WriteValueType(uint32_t(0));
    g_Worker->buffer.SubmitWriteData();
    g_Worker->thread.WaitForExit(false);
    KOVEX_DELETE(g_Worker, MemLabel::GarbageCollector);
    g_Worker = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return g_Worker != nullptr;
}

void SetBatchDeleteObserver(BatchDeleteObserver observer)
{
    g_Observer.store(observer);
}

BatchDelete BeginBatchDelete(uint32_t count)
{
    BatchDelete batch;
    // A count of 0 in the ring is the worker's stop record: an empty batch
    // reserves nothing (adding to it starts a batch of its own).
    if (count == 0)
        return batch;
    batch.reservedCount = count < kMaxObjectsPerBatch ? count : kMaxObjectsPerBatch;
    if (g_Worker != nullptr)
    {
        g_Worker->buffer.WriteValueType(batch.reservedCount);
        batch.objects = static_cast<Object**>(
            g_Worker->buffer.GetWriteDataPointer(batch.reservedCount * sizeof(Object*), sizeof(Object*)));
    }
    else
    {
        MainThreadSlots().resize_initialized(batch.reservedCount, nullptr);
        batch.objects = MainThreadSlots().data();
    }
    return batch;
}

void AddToBatchDelete(Object* object, BatchDelete& batch)
{
    if (object != nullptr && object->IsPersistent())
        if (PersistentObjectProvider* persistent = GetPersistentObjectProvider())
            persistent->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    if (batch.objectCount == batch.reservedCount)
    {
        CommitBatchDelete(batch);
        batch = BeginBatchDelete(kMaxObjectsPerBatch);
    }
    batch.objects[batch.objectCount++] = object;
}

void CommitBatchDelete(BatchDelete& batch)
{
    if (batch.objects == nullptr)
        return;
    LockObjectCreation();
    for (uint32_t i = 0; i < batch.objectCount; ++i)
        if (batch.objects[i] != nullptr)
            PrepareObjectForDestruction(batch.objects[i]);
    for (uint32_t i = batch.objectCount; i < batch.reservedCount; ++i)
        batch.objects[i] = nullptr;
    UnlockObjectCreation();

    if (g_Worker != nullptr)
    {
        g_Worker->buffer.SubmitWriteData();
    }
    else
    {
        for (uint32_t i = 0; i < batch.reservedCount; ++i)
            if (batch.objects[i] != nullptr)
                DeletePreparedObject(batch.objects[i]);
    }
    batch = BatchDelete();
}

void BatchDeleteObjectsWithInstanceIDs(const int32_t* instanceIDs, int count)
{
    int done = 0;
    while (done < count)
    {
        BatchDelete batch = BeginBatchDelete(static_cast<uint32_t>(count - done));
        for (uint32_t i = 0; i < batch.reservedCount; ++i)
            batch.objects[i] = FindInstanceIDInMap(instanceIDs[done + static_cast<int>(i)]);
        batch.objectCount = batch.reservedCount;
        done += static_cast<int>(batch.reservedCount);
        CommitBatchDelete(batch);
    }
}
