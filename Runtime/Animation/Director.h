// Plays playable graphs from the player loop: a DirectorGraph binds roots to
// a player, keeps its own clock, and is prepared and processed at its stage
// of the frame by the DirectorManager.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Animation/DirectorRequestQueue.h"
#include "Runtime/Animation/Playable.h"
#include "Runtime/Animation/PlayableCallbacks.h"
#include "Runtime/Objects/Behaviour.h"

enum DirectorUpdateStage : int32_t
{
    kStageFixedUpdate = 0,
    kStageFixedUpdateEnd = 1,
    kStageUpdate = 2,
    kStagePreAnimation = 3,
    kStagePostAnimation = 4,
    kStageLateUpdate = 5,
    kStagePreRender = 6,
    kDirectorStageCount = 7,
};

enum DirectorTimeUpdateMode : int32_t
{
    kDirectorGameTime = 1,
    kDirectorUnscaledGameTime = 2,
    kDirectorManualTime = 3,
};

class DirectorPlayer;
class DirectorGraph;

struct DirectorGraphEntry
{
    DirectorGraph* graph;
    DirectorPlayer* player;
    int32_t outputPort;
    Playable* root;
    uint64_t topologyHash;
};

typedef void (*DirectorProcessFunction)(std::vector<DirectorGraphEntry>& entries);
struct DirectorProcessCallback
{
    DirectorProcessFunction function;
    DirectorUpdateStage stage;
};

struct DirectorFrame : DirectorFrameData
{
    bool allOffMainThread = true;
    uint32_t flags = 0; // bit 0: the last prepare found a changed wiring
};

class DirectorGraph
{
public:
    // The player data is pinned until the graph is destroyed.
    void Bind(Playable* root, DirectorPlayer* player, int outputPort, ScriptingObjectPtr playerData = nullptr);
    void Start();
    void Stop();
    void Destroy();
    void AdvanceTime(float delta, float timeScale);
    void SetTime(double time) { m_Frame.time = time; }
    double GetTime() const { return m_Frame.time; }
    void SetTimeUpdateMode(DirectorTimeUpdateMode mode);
    DirectorTimeUpdateMode GetTimeUpdateMode() const { return m_Mode; }
    void SetUpdateStage(DirectorUpdateStage stage)
    {
        if (!m_Started)
            m_Stage = stage;
    }
    DirectorUpdateStage GetUpdateStage() const { return m_Stage; }
    DirectorFrame& GetFrame() { return m_Frame; }
    bool IsStarted() const { return m_Started; }
    bool IsDestroyRequested() const { return m_DestroyRequested; }
    size_t GetBindingCount() const { return m_Roots.size(); }

private:
    // Forgets every binding whose root is node.
    void DropBindingsOfRoot(const Playable* node);

    friend class DirectorManager;
    DirectorTimeUpdateMode m_Mode = kDirectorGameTime;
    std::vector<DirectorPlayer*> m_Players;
    std::vector<Playable*> m_Roots;
    std::vector<uint64_t> m_Hashes;
    std::vector<int32_t> m_OutputPorts;
    DirectorFrame m_Frame;
    DirectorUpdateStage m_Stage = kStageUpdate;
    bool m_Started = false;
    bool m_DestroyRequested = false;
    ScriptingGCHandle m_PlayerDataHandle = 0;
};

class DirectorPlayer : public Behaviour
{
public:
    static constexpr int kClassID = kClassDirectorPlayer;
    explicit DirectorPlayer(MemLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "DirectorPlayer"; }
    // Only the Behaviour fields are stored.
    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AddToManager() override {}
    void RemoveFromManager() override {}
    void CleanupBeforeDestroy() override;

    virtual void GetProcessCallbacks(std::vector<DirectorProcessCallback>& callbacks);
    virtual void OnGraphTopologyChanged(DirectorFrame*, Playable*, int) {}
    virtual DirectorTimeUpdateMode GetTimeUpdateMode() const { return kDirectorGameTime; }
    // Places a new graph at its stage before it starts.
    virtual void ApplyUpdateStage() {}
    void SetTime(double time);
    double GetTime() const;
    void Play(Playable* root, ScriptingObjectPtr playerData = nullptr);
    void Stop();
    DirectorGraph* GetGraph() const { return m_Graph; }

    static void RunProcessFrame(std::vector<DirectorGraphEntry>& entries);

private:
    DirectorGraph* m_Graph = nullptr;
};

class DirectorManager
{
public:
    DirectorManager();
    ~DirectorManager();

    void RegisterGraph(DirectorGraph& graph);
    void UnregisterGraph(DirectorGraph& graph);
    void QueueGraphRemoval(DirectorGraph& graph) { m_Removals.Push(&graph); }
    void OnPlayerDestroyed(DirectorPlayer& player);

    // Managed playables: the callbacks of their classes (1-based rows; -1
    // for a class with none), and the nodes the director owns. The queues
    // take pushes from any thread and are emptied at the stage points.
    int16_t GetCallbackClassIndex(ScriptingClassPtr klass);
    // Null for an index without a row.
    const PlayableCallbackMethods* GetCallbackMethods(int16_t index) const;
    void QueuePlayableCreated(Playable* node);
    void QueuePlayableDestroy(Playable* node);
    void ProcessPlayableQueues();
    // At level unload: every managed playable goes, and the callback table
    // with them.
    void ClearPlayables();
    size_t GetLivePlayableCount() const { return m_LivePlayables.size(); }

    // The player loop's points.
    void AdvanceFrameTime(float gameDelta, float unscaledDelta, float timeScale);
    void AdvanceFixedTime(float fixedDelta, float timeScale);
    void RunStage(DirectorUpdateStage stage);
    void ProcessGraphRemovals();

    size_t GetGraphCount(bool fixedTime) const { return (fixedTime ? m_FixedTimeGraphs : m_FrameTimeGraphs).size(); }

private:
    struct ProcessGroup
    {
        DirectorProcessFunction function;
        std::vector<DirectorGraphEntry> entries;
    };
    std::vector<DirectorGraphEntry> m_Prepare[kDirectorStageCount];
    std::vector<ProcessGroup> m_Groups[kDirectorStageCount];
    std::vector<DirectorGraph*> m_FrameTimeGraphs;
    std::vector<DirectorGraph*> m_FixedTimeGraphs;
    // Removes a managed node from the live list, from the graph around it
    // and from the bindings of graphs it was the root of, then frees it.
    void DestroyPlayable(Playable* node);

    DirectorRequestQueue m_Removals;
    std::map<ScriptingClassPtr, int16_t> m_CallbackClasses;
    std::vector<PlayableCallbackMethods> m_CallbackTable;
    std::vector<Playable*> m_LivePlayables;
    DirectorRequestQueue m_CreatedQueue;
    DirectorRequestQueue m_DestroyQueue;
};

// Created by the engine's init pass (order 0) and destroyed by its
// cleanups; null before and after.
DirectorManager* GetDirectorManager();
void CreateDirectorManager();
void DestroyDirectorManager();
