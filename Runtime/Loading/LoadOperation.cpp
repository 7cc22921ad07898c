#include "Runtime/Loading/LoadOperation.h"

#include "Runtime/Loading/ProceduralLoadingHooks.h"

#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Lifecycle/UnloadUnusedAssets.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "platform/dispatch/DispatchClock.h"

namespace
{
LoadOperation::UploadFenceQuery g_UploadFenceQuery = nullptr;
}

void LoadOperation::SetUploadFenceQuery(UploadFenceQuery query)
{
    g_UploadFenceQuery = query;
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
    // Texture uploads start here once the graphics device exists; until
    // then a texture is integrated like a mesh or a clip.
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
            if (g_UploadFenceQuery != nullptr && !g_UploadFenceQuery(upload))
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
