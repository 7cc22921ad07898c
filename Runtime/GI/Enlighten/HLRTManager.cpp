#include "Runtime/GI/Enlighten/HLRTManager.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/KovexGPUTexture.h"

Geo::GeoGuid ToGeoGuid(const Hash128& hash)
{
    Geo::GeoGuid guid;
    guid.a = hash.hashData.u64[0];
    guid.b = hash.hashData.u64[1];
    return guid;
}

Hash128 ToHash128(const Geo::GeoGuid& guid)
{
    return Hash128(guid.a, guid.b);
}

// ---- HLRTThreadGroup -------------------------------------------------------

HLRTThreadGroup* HLRTThreadGroup::Create(int workerCount)
{
    return KOVEX_NEW_ALIGNED(HLRTThreadGroup, MemLabel::GI, 16)(workerCount);
}

HLRTThreadGroup::HLRTThreadGroup(int workerCount)
    : m_WorkerCount(workerCount), m_Threads(MemLabel::DynamicArray), m_Workers(MemLabel::DynamicArray)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    StopThreads();
}

void HLRTThreadGroup::Release()
{
    KOVEX_DELETE(this, MemLabel::GI);
}

void HLRTThreadGroup::StartThreads()
{
    StopThreads();
    const int count = GetNumThreads() > 0 ? GetNumThreads() : 0;
    m_Threads.resize_initialized(size_t(count), nullptr);
    m_Workers.resize_initialized(size_t(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        m_Threads[size_t(i)] = KOVEX_NEW_ALIGNED(Thread, MemLabel::GI, 16)();
        m_Workers[size_t(i)] = KOVEX_NEW_ALIGNED(HLRTWorker, MemLabel::GI, 16)();
    }
    ConsolePrint("Setting up %d worker threads for Enlighten.\n", GetNumThreads());
    for (int i = 0; i < count; ++i)
    {
        HLRTWorker& worker = *m_Workers[size_t(i)];
        worker.task = nullptr;
        worker.thread = m_Threads[size_t(i)];
        worker.start.Reset();
        worker.done.Reset();
        worker.thread->SetName("EnlightenWorker");
        // The below-normal priority is set before the thread runs: the
        // thread record is not safe to change from both sides while Run
        // finishes, so the worker's own request then changes nothing.
        worker.thread->SetPriority(1);
        worker.thread->Run(&WorkerMain, &worker, 0, -1);
    }
}

void HLRTThreadGroup::StopThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
        if (m_Threads[i] != nullptr)
        {
            m_Threads[i]->SignalQuit();
            if (i < m_Workers.size() && m_Workers[i] != nullptr)
                m_Workers[i]->start.Signal();
            m_Threads[i]->WaitForExit(false);
        }
    for (Thread*& thread : m_Threads)
        if (thread != nullptr)
        {
            KOVEX_DELETE(thread, MemLabel::GI);
            thread = nullptr;
        }
    for (HLRTWorker*& worker : m_Workers)
        if (worker != nullptr)
        {
            worker->start.Destroy();
            worker->done.Destroy();
            KOVEX_DELETE(worker, MemLabel::GI);
            worker = nullptr;
        }
}

void* HLRTThreadGroup::WorkerMain(void* data)
{
    HLRTWorker& worker = *static_cast<HLRTWorker*>(data);
    worker.thread->SetPriority(1);
    ConsolePrint("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(Thread::GetCurrentThreadID()),
                 worker.thread->GetPriority());
    while (!worker.thread->IsQuitSignaled())
    {
        worker.start.WaitForSignal();
        if (worker.thread->IsQuitSignaled())
            break;
        if (worker.task != nullptr)
            RunTask(*worker.task);
        worker.task = nullptr;
        worker.start.Reset();
        worker.done.Signal();
    }
    return nullptr;
}

void HLRTThreadGroup::RunTask(Enlighten::Task& task)
{
    bool more;
    do
        more = Enlighten::ExecuteTaskStep(task.processor, task.workerIndex);
    while (more && !Enlighten::ShouldStop(task.limiter));
}

void HLRTThreadGroup::ParallelRun(Enlighten::Task* tasks, const wchar_t*)
{
    const int count = GetNumThreads();
    if (count <= 0 || size_t(count) > m_Workers.size())
        return;
    for (int i = 0; i < count; ++i)
    {
        HLRTWorker& worker = *m_Workers[size_t(i)];
        worker.task = &tasks[i];
        worker.done.Reset();
        worker.start.Signal();
    }
    for (int i = 0; i < count; ++i)
        m_Workers[size_t(i)]->done.WaitForSignal();
}

// ---- AtlasedSystem -----------------------------------------------------------

AtlasedSystem::AtlasedSystem() = default;

AtlasedSystem::~AtlasedSystem()
{
    int held = 0;
    for (Enlighten::IGpuTexture*& texture : m_Outputs)
        if (texture != nullptr)
        {
            texture->Release();
            texture = nullptr;
            ++held;
        }
    if (m_Atlas != nullptr)
        m_Atlas->useCount.fetch_sub(held);
}

Enlighten::IGpuTexture* AtlasedSystem::GetOutputTexture(int index, int format)
{
    if (index < 0 || index >= Enlighten::kMaxSystemOutputs || GetCore() == nullptr)
        return nullptr;
    // Engine textures are made on the main thread only; the solver's later
    // requests find what was made when the system was allocated.
    if (m_Outputs[index] != nullptr || !Thread::IsMainThread() || !EnlightenRuntimeManager::Exists())
        return m_Outputs[index];
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    const Hash128 hash = ToHash128(GetId());
    GIAtlasTextures* record = nullptr;
    void* pixels = manager.CreateSystemTextures(hash, record, index, GetCore()->outputWidth, GetCore()->outputHeight);
    if (record != nullptr)
    {
        if (m_Atlas != nullptr && m_Atlas != record)
            record->useCount.fetch_sub(1);
        else
            m_Atlas = record;
    }
    if (pixels == nullptr)
    {
        // The record counted this request, but no output holds it: left
        // counted, the record would outlive every system of its atlas.
        if (record != nullptr && record == m_Atlas)
            record->useCount.fetch_sub(1);
        return nullptr;
    }
    m_ColourSpace = GetActiveColorSpace();
    KovexGPUTextureUpdater* updater =
        CreateGpuTextureUpdater(format, manager.GetSystemAtlasRowBytes(hash), pixels, GetCore()->outputWidth,
                                GetCore()->outputHeight, m_ColourSpace, 5, index);
    m_Outputs[index] = CreateGpuTexture(updater);
    if (m_Outputs[index] == nullptr)
    {
        if (updater != nullptr)
            updater->Release();
        m_Atlas->useCount.fetch_sub(1);
    }
    return m_Outputs[index];
}

void AtlasedSystem::OnOutputWritten(int index)
{
    if (index < 0 || index >= Enlighten::kMaxSystemOutputs || m_Outputs[index] == nullptr)
        return;
    if (Enlighten::IGpuTextureUpdater* updater = m_Outputs[index]->GetTextureUpdater())
        updater->EndCommit();
    m_OutputUpdated[index] = true;
    if (m_Atlas != nullptr)
        m_Atlas->changed[index == 1 ? 1 : 0].store(true);
}

// ---- HLRTManager -------------------------------------------------------------

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory =
        Geo::GeoAlloc(sizeof(HLRTManager), 8, "Runtime/GI/Enlighten/HLRTManager", __LINE__, "HLRTManager (properties)");
    return memory != nullptr ? new (memory) HLRTManager(properties) : nullptr;
}

HLRTManager::HLRTManager(const Enlighten::UpdateManagerProperties& properties)
    : MultithreadCpuUpdateManager(properties, nullptr)
{
}

void HLRTManager::Release()
{
    ShutdownWorker();
    this->~HLRTManager();
    Geo::GeoFree(this, __FILE__, __LINE__, "HLRTManager this");
}

Enlighten::BaseSystem* HLRTManager::CreateSystem()
{
    return Geo::GeoNew<AtlasedSystem>(__FILE__, "AtlasedSystem");
}
