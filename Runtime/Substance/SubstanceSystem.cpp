// The substance system's threads and command lists: posting, the main
// thread's Update (links handed over, results uploaded, fences), the
// processing thread's loop, and the commands both run.
#include "Runtime/Substance/SubstanceSystem.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceLinkedData.h"
#include "Runtime/Substance/SubstanceProcessing.h"
#include "platform/substance/SubstanceKit.h"

namespace
{
SubstanceSystem* g_SubstanceSystem = nullptr;

// Lists that held this many commands give their memory back when emptied.
constexpr size_t kListKeepLimit = 33;
// Counts materials, not textures: with results waiting for 50 materials, 40 are handled in one
// update and 10 are left for the next.
constexpr int kMaxUploadsPerUpdate = 40;

// Null when the object is gone or is of another type. Commands that address a material carry its
// ID instead of a pointer, since it may be destroyed before they run.
ProceduralMaterial* FindMaterial(int32_t instanceID)
{
    return dynamic_cast<ProceduralMaterial*>(InstanceIDToObject(instanceID));
}

// Arguments are stored as plain integers, so the caller has to know that this opcode keeps a
// pointer of type T at this index.
template <class T>
T* Argument(const SubstanceCommand& command, int index)
{
    return reinterpret_cast<T*>(command.arguments[index]);
}

SubstanceCommand MakeCommand(uint32_t opcode, uintptr_t a = 0, uintptr_t b = 0, uintptr_t c = 0)
{
    SubstanceCommand command;
    command.opcode = opcode;
    command.arguments[0] = a;
    command.arguments[1] = b;
    command.arguments[2] = c;
    return command;
}

// Consumes the snapshot: it is freed whether or not the material still exists. The returned
// material may be null.
ProceduralMaterial* ApplyProceduralMaterialData(ProceduralMaterialData* snapshot)
{
    ProceduralMaterial* material = FindMaterial(snapshot->instanceID);
    if (material != nullptr)
        material->ApplySnapshot(*snapshot);
    ProceduralMaterialData::Free(snapshot);
    return material;
}

// Clears the pointer after freeing, so calling it twice on the same texture does no harm.
void FreeOutputBuffer(SubstanceOutputTexture& texture)
{
    if (texture.buffer != nullptr)
        KOVEX_FREE(MemLabel::Substance, texture.buffer);
    texture.buffer = nullptr;
}
}

SubstanceSystem* GetSubstanceSystem()
{
    return g_SubstanceSystem;
}

SubstanceSystem* CreateSubstanceSystem()
{
    if (g_SubstanceSystem == nullptr)
        g_SubstanceSystem = KOVEX_NEW(SubstanceSystem, MemLabel::Substance)();
    return g_SubstanceSystem;
}

void DestroySubstanceSystem()
{
    if (g_SubstanceSystem == nullptr)
        return;
    // The pointer is cleared only after the destructor has run, because the destructor finishes
    // pending work and that work still finds the system through GetSubstanceSystem.
    KOVEX_DELETE(g_SubstanceSystem, MemLabel::Substance);
    g_SubstanceSystem = nullptr;
}

// The thread is started last, when the semaphores and the render context it uses have been set up.
// A context failure is only logged, and the thread runs all the same.
SubstanceSystem::SubstanceSystem()
    : m_CommandList(MemLabel::Substance), m_ProcessingList(MemLabel::Substance), m_IntegrationList(MemLabel::Substance),
      m_Animated(MemLabel::Substance)
{
    m_WakeSemaphore.Create();
    m_IntegrationSemaphore.Create();
    if (substanceContextInit(&m_RenderContext, &SubstanceSystem::DeliverOutput, this) != kSubstanceOK)
        ErrorString("Failed to initialize the substance render context");
    else
        substanceContextSetInputImageCallback(m_RenderContext, &SubstanceSystem::SupplyInputImage);
    m_Thread.SetName("SubstanceThread");
    m_Thread.Run(&SubstanceSystem::ProcessingThreadEntry, this);
}

SubstanceSystem::~SubstanceSystem()
{
    // Nothing in flight is dropped: links, generations and uploads finish
    // first, while the materials still exist.
    WaitForAllProcessing(nullptr);
    // The flag must be set before the signal: the thread tests it once after each wake-up and
    // would otherwise go back to waiting.
    m_Quit.store(true);
    m_WakeSemaphore.Signal();
    // From here on no other thread of the system runs, so the lists and maps below can be emptied
    // without a lock.
    m_Thread.WaitForExit(false);

    for (ProceduralMaterialData* snapshot : m_PendingLinkList)
        ProceduralMaterialData::Free(snapshot);
    m_PendingLinkList.clear();
    for (auto& entry : m_Results)
        for (SubstanceResult& result : entry.second)
            FreeOutputBuffer(result.texture);
    m_Results.clear();
    for (auto& entry : m_CurrentOutputs)
        FreeOutputBuffer(entry.second);
    m_CurrentOutputs.clear();
    substanceContextRelease(m_RenderContext);
    m_RenderContext = nullptr;
}

// Work is passed from one counter to the next. A stored result, for example, raises
// m_PendingResults inside its command, before ExecuteCommands lowers m_PendingCommands, so the sum
// does not touch zero in between.
bool SubstanceSystem::IsProcessing() const
{
    return m_PendingCommands.load() > 0 || m_PendingResults.load() > 0 || m_PendingFences.load() > 0;
}

void* SubstanceSystem::ProcessingThreadEntry(void* self)
{
    static_cast<SubstanceSystem*>(self)->ProcessingLoop();
    return nullptr;
}

void SubstanceSystem::ProcessingLoop()
{
    // The kit needs nothing more than the render context: ready at once.
    int32_t enabled = m_Enabled.load();
    // On failure the exchange reloads the current value into enabled, so the loop ends with 1
    // stored whatever was there before.
    while (!m_Enabled.compare_exchange_weak(enabled, 1))
    {
    }
    for (;;)
    {
        m_WakeSemaphore.WaitForSignal();
        // A nonzero busy flag means that m_ProcessingList belongs to this thread. It is reset only
        // after the list has been run and emptied, because the main thread may then swap it back
        // in as the new command list.
        if (m_ProcessingBusy.load() > 0)
        {
            ExecuteCommands(m_ProcessingList);
            m_ProcessingBusy.store(0);
        }
        if (m_Quit.load())
            return;
    }
}

// Only queues the command. It runs after a later Update has swapped the list over to the
// processing thread.
void SubstanceSystem::PostToProcessingThread(const SubstanceCommand& command)
{
    m_PendingCommands.fetch_add(1);
    m_CommandList.push_back(command);
}

// Pass lock as false only when already holding the integration list. The lock is not recursive, so
// taking it again on the same thread would never succeed.
void SubstanceSystem::PostToMainThread(const SubstanceCommand& command, bool lock)
{
    if (lock)
        LockIntegrationList();
    m_PendingCommands.fetch_add(1);
    m_IntegrationList.push_back(command);
    if (lock)
        UnlockIntegrationList();
}

// Does not wait, so the main thread can skip a frame's integration when the processing thread
// holds the list.
bool SubstanceSystem::TryLockIntegrationList()
{
    int32_t expected = 0;
    return m_IntegrationLock.compare_exchange_strong(expected, 1);
}

// After announcing itself as a waiter it tries once more before sleeping, which covers a release
// that happened between the first attempt and the announcement.
void SubstanceSystem::LockIntegrationList()
{
    while (!TryLockIntegrationList())
    {
        m_IntegrationWaiter.store(1);
        // The main thread signals after releasing the list; a wake-up that
        // finds it taken again just waits for the next release.
        if (!TryLockIntegrationList())
            m_IntegrationSemaphore.WaitForSignal(10);
        else
            return;
    }
}

// Wakes nobody; Update sends the signal itself after it has released the list.
void SubstanceSystem::UnlockIntegrationList()
{
    m_IntegrationLock.exchange(0);
}

void SubstanceSystem::ExecuteCommands(dynamic_array<SubstanceCommand>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const SubstanceCommand command = list[i];
        ExecuteCommand(command);
        // Lowered only after the command has run, so that IsProcessing stays true during it and
        // any command it posts is counted first.
        m_PendingCommands.fetch_sub(1);
    }
    if (list.size() >= kListKeepLimit && list.owns_data())
    {
        dynamic_array<SubstanceCommand> released(MemLabel::Substance);
        list.swap(released);
    }
    else
        list.clear();
}

void SubstanceSystem::ExecuteCommand(const SubstanceCommand& command)
{
    switch (command.opcode)
    {
    case kSubstanceRegisterHandleUser:
        m_HandleUsers[Argument<SubstanceHandle>(command, 0)].insert(int32_t(command.arguments[1]));
        break;
    case kSubstanceReleaseSnapshot:
        ReleaseSnapshot(Argument<ProceduralMaterialData>(command, 0));
        break;
    case kSubstanceReportError:
    {
        const int32_t instanceID = int32_t(command.arguments[0]);
        char* message = Argument<char>(command, 2);
        ProceduralMaterial* material = FindMaterial(instanceID);
        char text[1024];
        // The message is the copy made by ReportError and is freed here. Longer texts are cut to
        // fit the buffer.
        std::snprintf(text, sizeof text, "%s Material(%s) Error Code (%u)", message,
                      material != nullptr ? material->GetName() : "INVALID", uint32_t(command.arguments[1]));
        ErrorStringObject(text, material != nullptr ? instanceID : 0);
        KOVEX_FREE(MemLabel::Substance, message);
        break;
    }
    case kSubstanceLinkPending:
        LinkPending();
        break;
    case kSubstanceEnable:
    {
        int32_t enabled = m_Enabled.load();
        while (!m_Enabled.compare_exchange_weak(enabled, 1))
        {
        }
        break;
    }
    case kSubstanceGenerate:
        Generate(Argument<ProceduralMaterialData>(command, 0));
        break;
    case kSubstanceRequestGeneration:
        if (ProceduralMaterial* material = FindMaterial(int32_t(command.arguments[0])))
            QueueGenerate(*material, true);
        break;
    case kSubstanceQueueLinkSnapshot:
        m_PendingLinkList.push_back(Argument<ProceduralMaterialData>(command, 0));
        // Mirrors the list's size in an atomic, so WaitForAllProcessing can follow progress
        // without touching the vector, which the processing thread changes.
        m_PendingLinkListSize.store(int32_t(m_PendingLinkList.size()));
        break;
    case kSubstanceApplyAndGenerate:
        if (ProceduralMaterial* material = ApplyProceduralMaterialData(Argument<ProceduralMaterialData>(command, 0)))
            QueueGenerate(*material, false);
        break;
    case kSubstanceReleaseHandle:
        substanceHandleRelease(Argument<SubstanceHandle>(command, 0));
        break;
    case kSubstanceApplySnapshot:
        ApplyProceduralMaterialData(Argument<ProceduralMaterialData>(command, 0));
        break;
    case kSubstanceStoreResult:
    {
        // Only the small struct is copied and freed. The pixel buffer it points to now belongs to
        // m_Results, until UploadResults or the destructor frees it.
        SubstanceOutputTexture* texture = Argument<SubstanceOutputTexture>(command, 2);
        m_Results[int32_t(command.arguments[0])].push_back({int32_t(command.arguments[1]), *texture});
        KOVEX_FREE(MemLabel::Substance, texture);
        m_PendingResults.fetch_add(1);
        break;
    }
    case kSubstanceWaitFence:
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->WaitOnCPUFence(uint32_t(command.arguments[0]));
        // Lowered even without a device, since otherwise IsProcessing would stay true for good.
        m_PendingFences.fetch_sub(1);
        break;
    case kSubstanceGenerationSkipped:
        // No result will arrive for this generation, so the material's pending count is lowered
        // here instead of in UploadResults.
        if (ProceduralMaterial* material = FindMaterial(int32_t(command.arguments[0])))
            material->DecrementPendingGenerations();
        break;
    default:
        break;
    }
}

// Runs one round of the exchange between the threads. The link command is posted after the
// snapshots that QueueLink has already queued, so the pass finds them all in the pending list when
// it runs.
void SubstanceSystem::Update(bool skipAnimation)
{
    // 1. Links asked for since the last frame become one link pass.
    int32_t links = m_PendingLinks.load();
    while (!m_PendingLinks.compare_exchange_weak(links, 0))
    {
    }
    if (links > 0)
        PostToProcessingThread(MakeCommand(kSubstanceLinkPending));
    // 2. What the processing thread posted, unless it holds the list now.
    if (TryLockIntegrationList())
    {
        ExecuteCommands(m_IntegrationList);
        UnlockIntegrationList();
        int32_t waiter = 1;
        // Signals only if someone announced a wait, and withdraws the announcement in the same
        // step.
        if (m_IntegrationWaiter.compare_exchange_strong(waiter, 0))
            m_IntegrationSemaphore.Signal();
    }
    // 3. The command list goes to the processing thread when it is idle.
    int32_t idle = 0;
    // The emptiness test comes first, so the busy flag is never raised without work. After the
    // swap the main thread goes on with the list that the processing thread emptied.
    if (!m_CommandList.empty() && m_ProcessingBusy.compare_exchange_strong(idle, 1))
    {
        m_CommandList.swap(m_ProcessingList);
        m_WakeSemaphore.Signal();
    }
    ServeTextureInputRequest();
    if (!m_Waiting && !skipAnimation && IsPlayModeActive())
        UpdateAnimations();
    UploadResults();
}

// A material that no longer exists is removed on the way. The index stays put then, because the
// next ID has moved into its place.
void SubstanceSystem::UpdateAnimations()
{
    TimeManager* time = GetTimeManager();
    const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    for (size_t i = 0; i < m_Animated.size();)
    {
        if (ProceduralMaterial* material = FindMaterial(m_Animated[i]))
        {
            material->UpdateAnimation(now);
            ++i;
        }
        else
            m_Animated.erase(m_Animated.begin() + i);
    }
}

// Hands finished textures to their objects and closes the material's generation. Results are
// counted one by one but generations once per map entry, however many textures it holds.
void SubstanceSystem::UploadResults()
{
    const int count = std::min(int(m_Results.size()), kMaxUploadsPerUpdate);
    for (int n = 0; n < count; ++n)
    {
        auto entry = m_Results.begin();
        std::vector<SubstanceResult>& results = entry->second;
        ProceduralMaterial* material = FindMaterial(entry->first);
        if (material != nullptr)
        {
            for (SubstanceResult& result : results)
            {
                if (auto* texture = dynamic_cast<ProceduralTexture*>(InstanceIDToObject(result.textureInstanceID)))
                    texture->UploadSubstanceOutput(result.texture);
                // Lowered even when the texture object is gone, to match the increment made when
                // the result was stored.
                m_PendingResults.fetch_sub(1);
            }
            ProceduralMaterialData& data = material->GetData();
            // The flag makes sure that the user count of the shared linked data is lowered once
            // for each time it was set.
            if (data.HasFlag(kProceduralHoldsUser))
            {
                data.m_Flags &= ~uint32_t(kProceduralHoldsUser);
                if (SubstanceLinkedData* linked = data.GetLinkedData())
                    linked->userCount.fetch_sub(1);
            }
            material->DecrementPendingGenerations();
        }
        else
            m_PendingResults.fetch_sub(int32_t(results.size()));
        // Buffers are freed right after the upload, so UploadSubstanceOutput must not keep the
        // pointer.
        for (SubstanceResult& result : results)
            FreeOutputBuffer(result.texture);
        m_Results.erase(entry);
    }
    // The fence goes in after the last batch, not after each one. The processing thread waits on
    // it, so the main thread is not blocked by the GPU.
    if (count > 0 && m_PendingResults.load() == 0)
    {
        m_PendingFences.fetch_add(1);
        GfxDevice* device = GetUncheckedGfxDevice();
        const uint32_t fence = device != nullptr ? device->InsertCPUFence() : 0;
        PostToProcessingThread(MakeCommand(kSubstanceWaitFence, fence));
    }
}

// Returns when no command, result or fence is pending. On the main thread it has to call Update
// itself, as nothing else would move the lists along; other threads just poll. While m_Waiting is
// set, Update leaves animations alone.
void SubstanceSystem::WaitForAllProcessing(SubstanceProgress* progress)
{
    m_Waiting = true;
    size_t count = size_t(m_PendingLinkListSize.load());
    if (progress != nullptr)
        progress->total += float(count);
    while (IsProcessing())
    {
        if (Thread::IsMainThread())
            Update(false);
        if (progress != nullptr)
        {
            const size_t now = size_t(m_PendingLinkListSize.load());
            // Progress is measured by how far the pending link list shrank since the last look. If
            // it went from 3 to 1, done grows by 2; if it grew, done stays the same, and it never
            // exceeds total.
            progress->done = std::min(progress->done + float(count > now ? count - now : 0), progress->total);
            if (progress->output != nullptr)
                *progress->output = progress->total == 0 ? 1.0f : progress->done * progress->scale / progress->total;
            count = now;
        }
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

// Use it only with opcodes whose first argument is a snapshot, since that argument is
// dereferenced. It sees commands still waiting in m_CommandList, not those already swapped over to
// the processing thread.
bool SubstanceSystem::CommandListHolds(uint32_t opcode, int32_t instanceID) const
{
    for (const SubstanceCommand& command : m_CommandList)
        if (command.opcode == opcode && Argument<ProceduralMaterialData>(command, 0)->instanceID == instanceID)
            return true;
    return false;
}

// Compares linked data, not materials, so one queued release serves all materials that share it.
bool SubstanceSystem::CommandListHoldsRelease(const SubstanceLinkedData* linked) const
{
    for (const SubstanceCommand& command : m_CommandList)
        if (command.opcode == kSubstanceReleaseSnapshot &&
            Argument<ProceduralMaterialData>(command, 0)->GetLinkedData() == linked)
            return true;
    return false;
}

// Does nothing for a material that failed, is already linked or has a link snapshot waiting. The
// command owns the snapshot, and the raised counter makes the next Update post the link pass.
void SubstanceSystem::QueueLink(ProceduralMaterial& material)
{
    const ProceduralMaterialData& data = material.GetData();
    if (data.HasFlag(kProceduralFailed) || data.GetLinkedData() != nullptr)
        return;
    if (CommandListHolds(kSubstanceQueueLinkSnapshot, material.GetInstanceID()))
        return;
    PostToProcessingThread(MakeCommand(kSubstanceQueueLinkSnapshot,
                                       reinterpret_cast<uintptr_t>(ProceduralMaterialData::Snapshot(material))));
    m_PendingLinks.fetch_add(1);
}

void SubstanceSystem::QueueGenerate(ProceduralMaterial& material, bool relinked)
{
    ProceduralMaterialData& data = material.GetData();
    if (data.HasFlag(kProceduralFailed))
        return;
    if (data.GetLinkedData() == nullptr)
    {
        // Must be set before QueueLink takes its snapshot: LinkPending looks for the flag there to
        // decide whether an idle material is generated after linking.
        if (IsPlayModeActive() && IsLoadingBehaviorIdle(data.m_LoadingBehavior))
            data.m_Flags |= kProceduralForceGenerate;
        QueueLink(material);
        return;
    }
    // This path starts no generation. It queues a snapshot whose release on the processing thread
    // resets the memory budget of the linked data, unless such a command is already waiting.
    if (relinked)
    {
        ReleaseHandleImages(data.GetLinkedData()->handle);
        if (CommandListHoldsRelease(data.GetLinkedData()))
            return;
        PostToProcessingThread(MakeCommand(kSubstanceReleaseSnapshot,
                                           reinterpret_cast<uintptr_t>(ProceduralMaterialData::Snapshot(material))));
        return;
    }
    // A waiting generate command stands in for this request, which will deliver no results of its
    // own, so the pending count is lowered again.
    if (CommandListHolds(kSubstanceGenerate, material.GetInstanceID()))
    {
        material.DecrementPendingGenerations();
        return;
    }
    PostToProcessingThread(
        MakeCommand(kSubstanceGenerate, reinterpret_cast<uintptr_t>(ProceduralMaterialData::Snapshot(material))));
}

// Keeps each material once, by ID, so that UpdateAnimations can notice when it is gone.
void SubstanceSystem::RegisterAnimated(ProceduralMaterial& material)
{
    if (!material.GetData().HasFlag(kProceduralAnimated))
        return;
    for (int32_t id : m_Animated)
        if (id == material.GetInstanceID())
            return;
    m_Animated.push_back(material.GetInstanceID());
}

void SubstanceSystem::UnregisterMaterial(SubstanceHandle* handle, int32_t materialInstanceID)
{
    auto found = m_HandleUsers.find(handle);
    if (found == m_HandleUsers.end())
        return;
    found->second.erase(materialInstanceID);
    if (found->second.empty())
        m_HandleUsers.erase(found);
}

// The text is copied because the command is printed later, when the caller's string may no longer
// exist. Takes the integration lock, so it must not be called while holding it.
void SubstanceSystem::ReportError(const char* message, int32_t materialInstanceID, uint32_t code)
{
    const size_t length = std::strlen(message) + 1;
    char* copy = static_cast<char*>(KOVEX_MALLOC(MemLabel::Substance, length));
    std::memcpy(copy, message, length);
    // Going through uint32_t keeps a negative ID from being sign-extended: -2 travels as
    // 0xFFFFFFFE and is converted back to -2 when the command runs.
    PostToMainThread(MakeCommand(kSubstanceReportError, uintptr_t(uint32_t(materialInstanceID)), code,
                                 reinterpret_cast<uintptr_t>(copy)),
                     true);
}

// While the processing thread is busy it may be using the handle, so the main thread queues the
// release behind that work. In the other cases the handle is released at once.
void SubstanceSystem::ReleaseHandle(SubstanceHandle* handle)
{
    if (Thread::IsMainThread() && m_ProcessingBusy.load() > 0)
        PostToProcessingThread(MakeCommand(kSubstanceReleaseHandle, reinterpret_cast<uintptr_t>(handle)));
    else
        substanceHandleRelease(handle);
}

// Takes over the buffers: a texture already present for the same ID is freed and replaced. The
// caller's map is emptied so that no buffer has two owners.
void SubstanceSystem::MergeCachedOutputs(std::map<int32_t, SubstanceOutputTexture>& cached)
{
    for (auto& entry : cached)
    {
        auto found = m_CurrentOutputs.find(entry.first);
        if (found != m_CurrentOutputs.end())
        {
            FreeOutputBuffer(found->second);
            found->second = entry.second;
        }
        else
            m_CurrentOutputs.emplace(entry.first, entry.second);
    }
    cached.clear();
}

// Callback given to the kit in the constructor. It copies the pixels, so the stored texture does
// not depend on the kit's memory, and files the copy under the texture's instance ID.
void SubstanceSystem::DeliverOutput(void* self, SubstanceHandle*, uint32_t outputUID,
                                    const SubstanceRenderedTexture& rendered)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(self);
    system.m_Delivered.fetch_add(1);
    if (!Thread::IsMainThread())
        system.m_DeliveredOffMain.fetch_add(1);
    auto described = system.m_OutputDescriptions.find(outputUID);
    if (described == system.m_OutputDescriptions.end())
        return;
    uint8_t* buffer = static_cast<uint8_t*>(KOVEX_MALLOC_ALIGNED(MemLabel::Substance, rendered.size, 16));
    if (buffer == nullptr)
    {
        char message[128];
        std::snprintf(message, sizeof message, "Could not allocate %d bytes in OnMalloc (SubstanceSystem)",
                      int(rendered.size));
        ErrorString(message);
        return;
    }
    std::memcpy(buffer, rendered.pixels, rendered.size);
    SubstanceOutputTexture texture;
    texture.buffer = buffer;
    texture.width = uint16_t(rendered.width);
    texture.height = uint16_t(rendered.height);
    texture.pixelFormat = uint8_t(rendered.pixelFormat);
    texture.channelOrder = uint8_t(rendered.channelOrder);
    texture.mipCount = uint8_t(rendered.mipCount);
    // Goes through the merge, so a second delivery for the same texture frees the first buffer.
    std::map<int32_t, SubstanceOutputTexture> one = {{described->second.textureInstanceID, texture}};
    system.MergeCachedOutputs(one);
}

// Links all waiting materials in one pass, then gives each snapshot to the main thread, which
// applies and frees it. Idle materials in play mode are only applied, unless generation was
// forced; the others are generated as well.
void SubstanceSystem::LinkPending()
{
    if (m_PendingLinkList.empty())
        return;
    PackSubstances(m_PendingLinkList);
    bool generationWanted = false;
    int32_t last = 0;
    for (ProceduralMaterialData* snapshot : m_PendingLinkList)
    {
        // The ID and the idle state are read before posting, because the snapshot belongs to the
        // main thread once the lock is released.
        last = snapshot->instanceID;
        const bool idle = IsLoadingBehaviorIdle(snapshot->m_LoadingBehavior);
        LockIntegrationList();
        if (snapshot->HasFlag(kProceduralFailed) ||
            (!snapshot->HasFlag(kProceduralForceGenerate) && IsPlayModeActive() && idle))
            PostToMainThread(MakeCommand(kSubstanceApplySnapshot, reinterpret_cast<uintptr_t>(snapshot)), false);
        else
        {
            PostToMainThread(MakeCommand(kSubstanceApplyAndGenerate, reinterpret_cast<uintptr_t>(snapshot)), false);
            generationWanted = generationWanted || !idle;
        }
        UnlockIntegrationList();
    }
    // Posted after the loop, so it runs on the main thread after the snapshots have been applied.
    if (generationWanted)
        PostToMainThread(MakeCommand(kSubstanceRequestGeneration, uintptr_t(uint32_t(last))), true);
    m_PendingLinkList.clear();
    m_PendingLinkListSize.store(0);
}

// Runs one generation and passes its outcome on. The snapshot travels back to the main thread in a
// command, and each texture in a small allocated struct that kSubstanceStoreResult frees.
void SubstanceSystem::Generate(ProceduralMaterialData* snapshot)
{
    if (m_Enabled.load() <= 0)
    {
        ProceduralMaterialData::Free(snapshot);
        return;
    }
    m_Generating = snapshot;
    m_CurrentOutputs.clear();
    const bool ran = StartSubstanceComputation(*snapshot, m_CurrentOutputs);
    const int32_t instanceID = snapshot->instanceID;
    // Held over the whole batch, so the main thread finds the snapshot and its results together,
    // with the snapshot first.
    LockIntegrationList();
    PostToMainThread(MakeCommand(kSubstanceApplySnapshot, reinterpret_cast<uintptr_t>(snapshot)), false);
    if (ran)
        for (auto& entry : m_CurrentOutputs)
        {
            auto* texture =
                static_cast<SubstanceOutputTexture*>(KOVEX_MALLOC(MemLabel::Substance, sizeof(SubstanceOutputTexture)));
            *texture = entry.second;
            PostToMainThread(MakeCommand(kSubstanceStoreResult, uintptr_t(uint32_t(instanceID)),
                                         uintptr_t(uint32_t(entry.first)), reinterpret_cast<uintptr_t>(texture)),
                             false);
        }
    // A generation that delivered nothing (the kit refused it) is over all
    // the same: no result will end it on the main thread.
    if (!ran || m_CurrentOutputs.empty())
        PostToMainThread(MakeCommand(kSubstanceGenerationSkipped, uintptr_t(uint32_t(instanceID))), false);
    UnlockIntegrationList();
    // No result took over these buffers, so they are freed here. When the computation ran, the
    // clear below drops only the map entries, as the buffers already belong to the posted results.
    if (!ran)
        for (auto& entry : m_CurrentOutputs)
            FreeOutputBuffer(entry.second);
    m_CurrentOutputs.clear();
    m_Generating = nullptr;
}

// Resets the budget of the linked data before freeing the snapshot through which it is reached.
void SubstanceSystem::ReleaseSnapshot(ProceduralMaterialData* snapshot)
{
    if (snapshot->GetLinkedData() != nullptr)
        SetMemoryBudget(snapshot->GetLinkedData(), false, false);
    ProceduralMaterialData::Free(snapshot);
}
