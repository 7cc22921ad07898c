// The GI kit's update manager as the engine builds it: HLRTManager keeps the
// kit's behaviour and makes every system an AtlasedSystem, whose outputs land
// in the engine's atlas textures; HLRTThreadGroup runs the kit's parallel
// phases on "EnlightenWorker" threads of the engine, one task per worker,
// handed over and waited for through two semaphores per worker.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "platform/gi/GIKit.h"
#include "platform/system/Semaphore.h"

class Thread;
struct GIAtlasTextures;

struct HLRTWorker
{
    Thread* thread = nullptr;
    Enlighten::Task* task = nullptr;
    Semaphore start;
    Semaphore done;
};

class HLRTThreadGroup final : public Enlighten::IThreadGroup
{
public:
    // Label GI, alignment 16; no thread is started.
    static HLRTThreadGroup* Create(int workerCount);
    void Release() override;
    void StartThreads() override;
    void StopThreads() override;
    int GetNumThreads() const override { return m_WorkerCount; }
    void ParallelRun(Enlighten::Task* tasks, const wchar_t* label) override;

    explicit HLRTThreadGroup(int workerCount);
    ~HLRTThreadGroup() override;

    // Whether entry i has a running thread (for checks).
    size_t GetThreadEntryCount() const { return m_Threads.size(); }
    const Thread* GetThread(size_t i) const { return i < m_Threads.size() ? m_Threads[i] : nullptr; }

private:
    static void* WorkerMain(void* worker);
    static void RunTask(Enlighten::Task& task);

    int m_WorkerCount = 1;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<HLRTWorker*> m_Workers;
};

// A system whose outputs are rectangles of the engine's atlas textures.
class AtlasedSystem final : public Enlighten::BaseSystem
{
public:
    AtlasedSystem();
    ~AtlasedSystem() override;
    Enlighten::IGpuTexture* GetOutputTexture(int index, int format) override;
    void OnOutputWritten(int index) override;
    int GetOutputColourSpace() const override { return m_ColourSpace; }
    GIAtlasTextures* GetAtlasTextures() const { return m_Atlas; }
    // Whether slot i holds a texture (for checks).
    bool HasOutput(int index) const { return index >= 0 && index < 5 && m_Outputs[index] != nullptr; }

private:
    int m_InputLightingPrecisionHint = 0;
    Enlighten::IGpuTexture* m_Outputs[Enlighten::kMaxSystemOutputs] = {};
    bool m_OutputUpdated[Enlighten::kMaxSystemOutputs] = {};
    GIAtlasTextures* m_Atlas = nullptr;
    int m_ColourSpace = 0;
};

class HLRTManager final : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Allocated through the kit's allocation entry; null when that fails.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);
    void Release() override;
    void Update() override { MultithreadCpuUpdateManager::Update(); }

    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties);

protected:
    Enlighten::BaseSystem* CreateSystem() override;

private:
    ~HLRTManager() override = default;
};

// Between Hash128 and the kit's GUID (the same 16 bytes).
Geo::GeoGuid ToGeoGuid(const Hash128& hash);
Hash128 ToHash128(const Geo::GeoGuid& guid);
