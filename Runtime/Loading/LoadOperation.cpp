#include "Runtime/Loading/LoadOperation.h"

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/ProceduralLoadingHooks.h"
#include "Runtime/Loading/TextureUploadLoadingHooks.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Lifecycle/UnloadUnusedAssets.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "platform/dispatch/DispatchClock.h"

namespace
{
// The upload manager counts each request's completed uploads; a record has
// passed its fence once the count is no longer the one it was queued at.
// A device with a render thread finishes uploads there, so integrating the
// texture on the main thread does not mean its upload is done.
bool UploadPassedFence(const UploadRecord& record)
{
    return !GetAsyncUploadManager().IsRequestPending(record.request, static_cast<int>(record.fence));
}
}

LoadOperation::LoadOperation()
    : m_InstanceIDs(MemLabel::DynamicArray), m_IntegrationQueue(sizeof(int32_t), 4096),
      m_UploadQueue(sizeof(UploadRecord), 16384)
{
}

void LoadOperation::OnObjectRead(Object* object, void* self)
{
    LoadOperation& operation = *static_cast<LoadOperation*>(self);
    const int classID = object->GetClassID();
    // The texture queued its upload in its threaded awake, which the
    // persistent manager ran before this callback.
    const TextureUploadLoadingHooks& textures = GetTextureUploadLoadingHooks();
    if (textures.pendingUpload != nullptr && IsDerivedFrom(classID, kClassTexture2D))
    {
        UploadRecord record{nullptr, 0, object->GetInstanceID()};
        if (textures.pendingUpload(*object, record.request, record.fence))
            operation.m_UploadQueue.Write(&record);
    }
    if (IsDerivedFrom(classID, kClassAnimationClip) || IsDerivedFrom(classID, kClassTexture) ||
        IsDerivedFrom(classID, kClassMesh))
    {
        const int32_t instanceID = object->GetInstanceID();
        operation.m_IntegrationQueue.Write(&instanceID);
    }
}

void LoadOperation::AddIntegrationCallback(ProgressRecord& progress)
{
    progress.callbacks.emplace_back(&LoadOperation::OnObjectRead, this);
}

void LoadOperation::QueueRemainingThreadedObjects()
{
    GetPersistentManager().AppendThreadedInstanceIDs(
        [this](int32_t instanceID)
        {
            m_IntegrationQueue.Write(&instanceID);
            return true;
        });
}

void LoadOperation::Perform()
{
    // The procedural materials keep no count of loads (nothing would read
    // one), so the load does not announce itself to them.
    ProgressRecord progress;
    progress.output = GetProgressField();
    progress.weight = 0.9f;
    progress.total = static_cast<float>(m_InstanceIDs.size());
    AddIntegrationCallback(progress);
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    manager.LoadObjectsThreaded(m_InstanceIDs.data(), static_cast<int>(m_InstanceIDs.size()), progress);
    QueueRemainingThreadedObjects();
    manager.Unlock();
    dynamic_array<int32_t>(MemLabel::DynamicArray).swap(m_InstanceIDs);
    SetProgress(1.0f);
}

bool LoadOperation::DrainQueue(ChainedRingQueue& queue, bool uploads, int64_t start, int milliseconds)
{
    PersistentManager& manager = GetPersistentManager();
    while (const void* record = queue.Peek())
    {
        if ((DispatchClock::nowNanoseconds() - start) / 1000000 >= milliseconds)
            return false;
        int32_t instanceID;
        if (uploads)
        {
            const UploadRecord& upload = *static_cast<const UploadRecord*>(record);
            if (!UploadPassedFence(upload))
                return false;
            instanceID = upload.instanceID;
        }
        else
        {
            instanceID = *static_cast<const int32_t*>(record);
        }
        if (!manager.GetIntegrationMutex().TryLock())
            return false;
        if (manager.GetThreadedObject(instanceID) == nullptr && manager.FindThreadedObject(instanceID) != nullptr)
            return false; // still being read: try again at the next step
        queue.Consume();
    }
    return true;
}

bool LoadOperation::IntegrateTimeSliced(int milliseconds)
{
    const int64_t start = DispatchClock::nowNanoseconds();
    if (!DrainQueue(m_IntegrationQueue, false, start, milliseconds))
        return false;
    if (!DrainQueue(m_UploadQueue, true, start, milliseconds))
        return false;
    // Procedural textures the loaded materials asked for are part of the load.
    const ProceduralLoadingHooks& procedural = GetProceduralLoadingHooks();
    return procedural.isProcessing == nullptr || !procedural.isProcessing();
}

void LoadOperation::IntegrateMainThread()
{
    m_IntegrationQueue.Reset();
    m_UploadQueue.Reset();
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadNonDirtyStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssetsImmediate(m_IncludeScriptingHeap);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptingHeap)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(includeScriptingHeap);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
