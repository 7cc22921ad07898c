// The engine service behind procedural materials. Materials that need
// linking or generating are snapshotted on the main thread and handed to a
// processing thread as commands; the processing thread drives the
// procedural texture kit and posts its results back as commands, which the
// main thread runs in Update: snapshots applied, generated pixels uploaded
// into the materials' textures, errors reported. Three lists carry the
// commands (the command list filled by the main thread, the processing list
// it is swapped into for the processing thread, and the integration list
// back to the main thread under its own lock), and three counters (pending
// commands, results and fences) tell whether anything is still in flight.
//
// At most one instance exists; GetSubstanceSystem returns null without one,
// and every caller outside skips its substance step then.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Substance/SubstanceTypes.h"
#include "platform/system/Semaphore.h"

class ImageRef;
class ProceduralMaterial;
class ProceduralMaterialData;
struct SubstanceContext;
struct SubstanceHandle;
struct SubstanceLinkedData;
struct SubstanceRenderedTexture;

struct SubstanceCommand
{
    uint32_t opcode = 4;
    uintptr_t arguments[3] = {0, 0, 0};
};

enum SubstanceOpcode : uint32_t
{
    kSubstanceRegisterHandleUser = 0,
    kSubstanceReleaseSnapshot = 1,
    kSubstanceReportError = 2,
    kSubstanceLinkPending = 3,
    kSubstanceNothing = 4,
    kSubstanceEnable = 5,
    kSubstanceGenerate = 6,
    kSubstanceRequestGeneration = 7,
    kSubstanceQueueLinkSnapshot = 8,
    kSubstanceApplyAndGenerate = 9,
    kSubstanceReleaseHandle = 10,
    kSubstanceApplySnapshot = 11,
    kSubstanceStoreResult = 12,
    kSubstanceWaitFence = 13,
    kSubstanceGenerationSkipped = 14,
};

// WaitForAllProcessing's progress report: done x scale / total is written
// to *output.
struct SubstanceProgress
{
    float* output = nullptr;
    float scale = 1;
    float total = 0;
    float done = 0;
};

struct SubstanceResult
{
    int32_t textureInstanceID = 0;
    SubstanceOutputTexture texture;
};

class SubstanceSystem
{
public:
    SubstanceSystem();
    // Finishes all work in flight, stops the processing thread and frees
    // what is left.
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    bool IsProcessing() const;
    void WaitForAllProcessing(SubstanceProgress* progress);
    void Update(bool skipAnimation);

    void QueueGenerate(ProceduralMaterial& material, bool relinked);
    void QueueLink(ProceduralMaterial& material);
    void RegisterAnimated(ProceduralMaterial& material);
    void UnregisterMaterial(SubstanceHandle* handle, int32_t materialInstanceID);

    // Processing thread: reported on the main thread as
    // "%s Material(%s) Error Code (%u)".
    void ReportError(const char* message, int32_t materialInstanceID, uint32_t code);
    void ActivateBudget(SubstanceLinkedData* linked);
    void SetMemoryBudget(SubstanceLinkedData* linked, bool active, bool grow);
    void ReleaseHandle(SubstanceHandle* handle);
    // The images the kit took for a handle's image inputs; the kit keeps
    // none, so there is nothing to give back.
    void ReleaseHandleImages(SubstanceHandle*) {}
    void ForgetLinkedData(SubstanceLinkedData* linked);
    void MergeCachedOutputs(std::map<int32_t, SubstanceOutputTexture>& cached);
    void ExecuteCommands(dynamic_array<SubstanceCommand>& list);
    // Processing thread: the texture's pixels extracted into the image by
    // the main thread's next Update (opaque red when they cannot be).
    void RequestTextureInput(int32_t materialInstanceID, int32_t textureInstanceID, ImageRef& destination);

    // For linking and rendering on the processing thread.
    SubstanceContext* GetRenderContext() const { return m_RenderContext; }
    std::map<uint32_t, SubstanceOutputInfo>& GetOutputDescriptions() { return m_OutputDescriptions; }
    std::map<int32_t, SubstanceOutputTexture>& GetCurrentOutputs() { return m_CurrentOutputs; }

    // 0 all cores, 1 one core, 2 half of them; other values act as 0.
    void SetCPUUseMode(int mode) { m_CPUUseMode = mode; }
    // The record SetMemoryBudget sends for a linked data, for tests.
    static void FillHardwareRecord(uint8_t record[112], int cpuUseMode, int processorCount, uint64_t budget);
    static uint64_t BudgetOfLevel(int level);

    // Counters, for tests and diagnostics.
    int32_t GetPendingCommandCount() const { return m_PendingCommands.load(); }
    int32_t GetPendingResultCount() const { return m_PendingResults.load(); }
    int32_t GetPendingFenceCount() const { return m_PendingFences.load(); }
    const dynamic_array<SubstanceCommand>& GetCommandList() const { return m_CommandList; }
    const dynamic_array<int32_t>& GetAnimatedList() const { return m_Animated; }
    const std::map<SubstanceHandle*, std::set<int32_t>>& GetHandleUsers() const { return m_HandleUsers; }
    // Outputs the kit delivered, and how many of them away from the main thread.
    int32_t GetDeliveredOutputCount() const { return m_Delivered.load(); }
    int32_t GetDeliveredOffMainThreadCount() const { return m_DeliveredOffMain.load(); }

private:
    static void* ProcessingThreadEntry(void* self);
    void ProcessingLoop();
    static void DeliverOutput(void* self, SubstanceHandle* handle, uint32_t outputUID,
                              const SubstanceRenderedTexture& texture);
    // The kit's image-input callback: the picture of the texture the
    // description names, through RequestTextureInput.
    static bool SupplyInputImage(void* self, SubstanceHandle* handle, const uint8_t* description, int width, int height,
                                 uint8_t* rgba);

    void PostToProcessingThread(const SubstanceCommand& command);
    void PostToMainThread(const SubstanceCommand& command, bool lock);
    void LockIntegrationList();
    bool TryLockIntegrationList();
    void UnlockIntegrationList();
    void ExecuteCommand(const SubstanceCommand& command);
    bool CommandListHolds(uint32_t opcode, int32_t instanceID) const;
    bool CommandListHoldsRelease(const SubstanceLinkedData* linked) const;

    void LinkPending();
    void Generate(ProceduralMaterialData* snapshot);
    void ReleaseSnapshot(ProceduralMaterialData* snapshot);
    void ServeTextureInputRequest();
    void UploadResults();
    void UpdateAnimations();

    SubstanceContext* m_RenderContext = nullptr;
    std::map<uint32_t, SubstanceOutputInfo> m_OutputDescriptions;
    Semaphore m_WakeSemaphore, m_IntegrationSemaphore;
    std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_ProcessingBusy{0};
    dynamic_array<SubstanceCommand> m_CommandList, m_ProcessingList, m_IntegrationList;
    std::atomic<int32_t> m_IntegrationLock{0};
    std::atomic<int32_t> m_IntegrationWaiter{0};
    std::atomic<int32_t> m_PendingLinks{0};
    std::vector<ProceduralMaterialData*> m_PendingLinkList;
    // Its size for the main thread's progress report: the list itself
    // belongs to the processing thread.
    std::atomic<int32_t> m_PendingLinkListSize{0};
    ProceduralMaterialData* m_Generating = nullptr;
    std::map<int32_t, SubstanceOutputTexture> m_CurrentOutputs;
    std::map<int32_t, std::vector<SubstanceResult>> m_Results;
    std::atomic<int32_t> m_PendingResults{0};
    std::atomic<int32_t> m_PendingFences{0};
    std::atomic<int32_t> m_Enabled{0};
    struct TextureInputRequest
    {
        int32_t materialInstanceID = 0;
        int32_t textureInstanceID = 0;
        ImageRef* destination = nullptr;
        std::atomic<int32_t> pending{0};
    } m_TextureInputRequest;
    std::atomic<int32_t> m_TextureInputServed{0};
    dynamic_array<int32_t> m_Animated;
    std::atomic<SubstanceLinkedData*> m_Budgeted{nullptr};
    std::mutex m_BudgetMutex;
    int m_CPUUseMode = 0;
    bool m_Waiting = false;
    std::map<SubstanceHandle*, std::set<int32_t>> m_HandleUsers;

    std::atomic<int32_t> m_Delivered{0}, m_DeliveredOffMain{0};
    Thread m_Thread;
    std::atomic<bool> m_Quit{false};
};

SubstanceSystem* GetSubstanceSystem();
// The one instance: made with its processing thread, and destroyed after
// all its work is done. Nothing at engine start-up makes it.
SubstanceSystem* CreateSubstanceSystem();
void DestroySubstanceSystem();
