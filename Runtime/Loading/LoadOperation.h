// Loading a list of objects on the loading thread and integrating them on
// the main thread in time slices; and the operation that unloads unused
// assets between two loads.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/ChainedRingQueue.h"

class AsyncUploadRequest;
struct ProgressRecord;

// A texture read on the loading thread whose upload the device's upload
// manager has queued: it is integrated once the request has moved past the
// completion count it had when queued.
struct UploadRecord
{
    AsyncUploadRequest* request;
    uint64_t fence;
    int32_t instanceID;
};

class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation();

    dynamic_array<int32_t>& GetInstanceIDsToLoad() { return m_InstanceIDs; }

    void Perform() override;
    bool IntegrateTimeSliced(int milliseconds) override;
    void IntegrateMainThread() override;

    ChainedRingQueue& GetIntegrationQueue() { return m_IntegrationQueue; }
    ChainedRingQueue& GetUploadQueue() { return m_UploadQueue; }

protected:
    // Adds the per-object callback that queues textures, meshes and clips
    // for integration while loading goes on, and textures whose upload is
    // pending for the upload queue.
    void AddIntegrationCallback(ProgressRecord& progress);
    void QueueRemainingThreadedObjects();

private:
    static void OnObjectRead(Object* object, void* self);
    // True when the queue is drained; false when out of time or blocked.
    bool DrainQueue(ChainedRingQueue& queue, bool uploads, int64_t start, int milliseconds);

    dynamic_array<int32_t> m_InstanceIDs;
    ChainedRingQueue m_IntegrationQueue;
    ChainedRingQueue m_UploadQueue;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeScriptingHeap) : m_IncludeScriptingHeap(includeScriptingHeap) {}
    void Perform() override;
    void IntegrateMainThread() override;
    bool CanPerformWhileIntegrating() const override { return false; }

private:
    bool m_IncludeScriptingHeap;
};

// Queued at once; the caller owns the returned reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptingHeap);
