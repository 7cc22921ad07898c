/*
 * Drives playable graphs from the player loop. DirectorPlayer::Play builds a graph, binds a root
 * playable to itself and starts it, which files the graph with the DirectorManager. Loop hooks
 * then advance the graph clocks and run each stage: queued removals first, then a prepare walk
 * over each tree, then the process callbacks grouped by function. The manager's lists hold raw
 * pointers to graphs, players and roots, so a graph is unregistered before it is deleted, and
 * deletion goes through a queue while a manager exists.
 */
#include "Runtime/Animation/Director.h"

#include <algorithm>

#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
DirectorManager* g_DirectorManager = nullptr;

void PrepareNode(PlayableVisitor&, DirectorFrameData* frame, Playable* node, Playable*)
{
    node->PrepareFrame(*frame);
}

struct ProcessContext
{
    int outputPort;
    DirectorPlayer* player;
};

void ProcessNode(PlayableVisitor& visitor, DirectorFrameData* frame, Playable* node, Playable*)
{
    auto& context = *static_cast<ProcessContext*>(visitor.userData);
    node->ProcessFrame(context.outputPort, *frame, context.player);
}

// Walks the tree calling PrepareFrame and returns a hash of its shape, which callers compare to
// notice changed connections. Playing inputs of zero weight are visited as well, so they are
// prepared before their weight rises.
uint64_t Prepare(DirectorFrame& frame, Playable* root, bool& allOffMainThread)
{
    PlayableVisitor visitor;
    visitor.callback = &PrepareNode;
    visitor.enterPlayingZeroWeightInputs = true;
    VisitPlayableTree(visitor, &frame, root);
    allOffMainThread = visitor.allOffMainThread;
    return visitor.topologyHash;
}

// Fills the hole with the last item, so order is lost: removing b from a, b, c, d leaves a, d, c.
// The index stays put after a removal because the item moved in has not been tested yet.
template <class T, class Pred>
void SwapRemoveIf(std::vector<T>& items, Pred pred)
{
    for (size_t i = 0; i < items.size();)
    {
        if (pred(items[i]))
        {
            items[i] = items.back();
            items.pop_back();
        }
        else
            ++i;
    }
}

void FrameTimeHook(int)
{
    TimeManager* time = GetTimeManager();
    if (g_DirectorManager != nullptr && time != nullptr)
        g_DirectorManager->AdvanceFrameTime(time->GetDeltaTime(), float(time->GetUnscaledDeltaTime()),
                                            time->GetTimeScale());
}

void FixedTimeHook(int)
{
    TimeManager* time = GetTimeManager();
    if (g_DirectorManager != nullptr && time != nullptr)
        g_DirectorManager->AdvanceFixedTime(time->GetFixedDeltaTime(), time->GetTimeScale());
}

// A loop hook receives only an int, so the stage is baked into the function as a template
// argument, giving one hook per stage.
template <DirectorUpdateStage Stage>
void StageHook(int)
{
    if (g_DirectorManager != nullptr)
        g_DirectorManager->RunStage(Stage);
}

void PrepareEntry(DirectorGraphEntry& entry)
{
    DirectorFrame& frame = entry.graph->GetFrame();
    bool allOffMainThread = true;
    const uint64_t hash = Prepare(frame, entry.root, allOffMainThread);
    if (hash != entry.topologyHash)
    {
        // The flag is raised before the player is told, so the callback sees it in the frame. It
        // lasts until the next AdvanceTime clears the flags.
        frame.flags |= 1;
        entry.player->OnGraphTopologyChanged(&frame, entry.root, entry.outputPort);
        // Storing the new hash makes one change report once. Only this entry in m_Prepare is
        // updated; the copies in the process groups keep the hash from registration.
        entry.topologyHash = hash;
    }
}

void StartDirectorManager(void*)
{
    CreateDirectorManager();
}
void StopDirectorManager(void*)
{
    DestroyDirectorManager();
}

const InitCleanupRegistration s_DirectorManagerLifetime(&StartDirectorManager, &StopDirectorManager, 0);

void ClearPlayablesAtUnload()
{
    if (g_DirectorManager != nullptr)
        g_DirectorManager->ClearPlayables();
}

// One job per graph advances its clock.
struct ClockAdvance
{
    DirectorGraph* const* graphs;
    const float* deltas;
    float timeScale;
};

void AdvanceGraphClock(void* userData, unsigned index)
{
    const auto& advance = *static_cast<const ClockAdvance*>(userData);
    advance.graphs[index]->AdvanceTime(advance.deltas[index], advance.timeScale);
}

void AdvanceClocks(const std::vector<DirectorGraph*>& graphs, const std::vector<float>& deltas, float timeScale)
{
    if (graphs.empty())
        return;
    ClockAdvance advance{graphs.data(), deltas.data(), timeScale};
    JobFence fence;
    ScheduleJobForEach(fence, &AdvanceGraphClock, &advance, int(graphs.size()), nullptr);
    // The jobs read advance, which lives on this stack frame, so the function must not return
    // before they finish. Each job writes only to its own graph's frame.
    SyncFence(fence);
}

struct StageHookEntry
{
    int hook;
    PlayerLoopHook function;
};
// The constructor installs from this table and the destructor clears from it, so a hook added here
// is covered at both ends.
const StageHookEntry kStageHooks[] = {
    {kDirectorFixedUpdateHook, &StageHook<kStageFixedUpdate>},
    {kDirectorFixedStepEndHook, &StageHook<kStageFixedUpdateEnd>},
    {kDirectorUpdateHook, &StageHook<kStageUpdate>},
    {kDirectorBeforeAnimationHook, &StageHook<kStagePreAnimation>},
    {kDirectorAfterAnimationHook, &StageHook<kStagePostAnimation>},
    {kDirectorLateUpdateHook, &StageHook<kStageLateUpdate>},
    {kDirectorAfterAudioHook, &StageHook<kStagePreRender>},
    {kDirectorPrepareFrameHook, &FrameTimeHook},
    {kDirectorFixedStepBeginHook, &FixedTimeHook},
};
}

DirectorManager* GetDirectorManager()
{
    return g_DirectorManager;
}

void CreateDirectorManager()
{
    if (g_DirectorManager == nullptr)
        g_DirectorManager = KOVEX_NEW_ALIGNED(DirectorManager, MemLabel::Director, 16)();
}

void DestroyDirectorManager()
{
    KOVEX_DELETE(g_DirectorManager, MemLabel::Director);
    g_DirectorManager = nullptr;
}

DirectorManager::DirectorManager()
{
    for (const StageHookEntry& entry : kStageHooks)
        SetPlayerLoopHook(entry.hook, entry.function);
    GetGlobalCallbacks().worldDestroyed.Register(&ClearPlayablesAtUnload);
    GetGlobalCallbacks().exitPlayMode.Register(&ClearPlayablesAtUnload);
}

DirectorManager::~DirectorManager()
{
    // Graphs already queued for removal are dealt with first, so those marked for destruction are
    // deleted instead of being left in the queue.
    ProcessGraphRemovals();
    ClearPlayables();
    DestroyPlayableConnectionPool();
    GetGlobalCallbacks().worldDestroyed.Unregister(&ClearPlayablesAtUnload);
    GetGlobalCallbacks().exitPlayMode.Unregister(&ClearPlayablesAtUnload);
    for (const StageHookEntry& entry : kStageHooks)
        SetPlayerLoopHook(entry.hook, nullptr);
}

// May be called more than once to give a graph several players. Players, ports, roots and hashes
// are parallel arrays joined by index, so each successful call must append to all four. A null
// root or player logs an error and changes nothing.
void DirectorGraph::Bind(Playable* root, DirectorPlayer* player, int outputPort, ScriptingObjectPtr playerData)
{
    if (root == nullptr)
    {
        ErrorString("The playable you are trying to bind is null.");
        return;
    }
    if (player == nullptr)
    {
        ErrorString("The player you are trying to bind is null.");
        return;
    }
    Playable::Connect(root, kPlayerMarker, -1, -1);
    m_Players.push_back(player);
    // A negative port means the last output: for a root with 3 outputs, -1 becomes 2.
    m_OutputPorts.push_back(outputPort < 0 ? root->GetOutputCount() - 1 : outputPort);
    m_Roots.push_back(root);
    m_Frame.frameID = 0;
    // The handle keeps the managed data alive while native code refers to it. There is one per
    // graph, so the latest Bind wins, and passing null drops the earlier data.
    if (m_PlayerDataHandle != 0)
        scripting_gchandle_free(m_PlayerDataHandle);
    m_PlayerDataHandle = playerData != nullptr ? scripting_gchandle_new(playerData) : 0;
    bool allOffMainThread = true;
    // This first walk sets the hash to compare against, so the first stage reports a topology
    // change only if the tree was altered after binding.
    m_Hashes.push_back(Prepare(m_Frame, root, allOffMainThread));
    m_Frame.allOffMainThread = allOffMainThread;
}

// Bind has to come first: registering copies the players bound so far into the manager's lists,
// and the player data is looked up only here. A graph in manual time is marked as started but
// never registered, so no stage runs it.
void DirectorGraph::Start()
{
    if (m_Started)
        return;
    m_Frame.playerData = m_PlayerDataHandle != 0 ? scripting_gchandle_get_target(m_PlayerDataHandle) : nullptr;
    if (m_Mode != kDirectorManualTime && g_DirectorManager != nullptr)
        g_DirectorManager->RegisterGraph(*this);
    m_Started = true;
}

// Removal is queued, not done on the spot, so stopping from inside a process callback does not
// alter a list that RunStage is walking.
void DirectorGraph::Stop()
{
    if (!m_Started)
        return;
    if (g_DirectorManager != nullptr)
        g_DirectorManager->QueueGraphRemoval(*this);
    m_Started = false;
}

// The caller must forget the graph after this call, since it may be deleted at once or when the
// queue is next emptied. The player data handle is released immediately and zeroed, so it cannot
// be freed twice.
void DirectorGraph::Destroy()
{
    m_DestroyRequested = true;
    if (m_PlayerDataHandle != 0)
        scripting_gchandle_free(m_PlayerDataHandle);
    m_PlayerDataHandle = 0;
    m_Frame.playerData = nullptr;
    if (m_Started)
        Stop();
    else if (g_DirectorManager != nullptr)
        g_DirectorManager->QueueGraphRemoval(*this);
    else
        KOVEX_DELETE(this, MemLabel::Director);
}

void DirectorGraph::AdvanceTime(float delta, float timeScale)
{
    m_Frame.flags = 0;
    m_Frame.timeScale = timeScale;
    m_Frame.frameID += 1;
    m_Frame.previousTime = m_Frame.time;
    m_Frame.time += delta;
}

void DirectorGraph::SetTimeUpdateMode(DirectorTimeUpdateMode mode)
{
    // Takes effect at once, while a change among the other modes is picked up when
    // AdvanceFrameTime next reads the mode. For a graph that is not registered this call does
    // nothing.
    if (mode == kDirectorManualTime && g_DirectorManager != nullptr)
        g_DirectorManager->UnregisterGraph(*this);
    m_Mode = mode;
}

// Fixed-update graphs follow the fixed clock and the rest follow the frame clock. Callbacks with
// the same function and stage share a group, so two players using RunProcessFrame become one call
// with two entries.
void DirectorManager::RegisterGraph(DirectorGraph& graph)
{
    (graph.m_Stage == kStageFixedUpdate ? m_FixedTimeGraphs : m_FrameTimeGraphs).push_back(&graph);
    for (size_t i = 0; i < graph.m_Players.size(); ++i)
    {
        const DirectorGraphEntry entry{&graph, graph.m_Players[i], graph.m_OutputPorts[i], graph.m_Roots[i],
                                       graph.m_Hashes[i]};
        m_Prepare[graph.m_Stage].push_back(entry);
        std::vector<DirectorProcessCallback> callbacks;
        graph.m_Players[i]->GetProcessCallbacks(callbacks);
        for (const DirectorProcessCallback& callback : callbacks)
        {
            std::vector<ProcessGroup>& groups = m_Groups[callback.stage];
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const ProcessGroup& g) { return g.function == callback.function; });
            if (group == groups.end())
            {
                groups.push_back(ProcessGroup{callback.function, {}});
                // The push may have moved the storage, so the old iterator cannot be used.
                group = groups.end() - 1;
            }
            group->entries.push_back(entry);
        }
    }
}

void DirectorManager::UnregisterGraph(DirectorGraph& graph)
{
    const size_t before = m_FrameTimeGraphs.size() + m_FixedTimeGraphs.size();
    auto isGraph = [&](DirectorGraph* g) { return g == &graph; };
    SwapRemoveIf(m_FrameTimeGraphs, isGraph);
    SwapRemoveIf(m_FixedTimeGraphs, isGraph);
    // An unchanged total means the graph was not registered, so repeated calls are cheap and
    // harmless.
    if (m_FrameTimeGraphs.size() + m_FixedTimeGraphs.size() == before)
        return;
    auto ofGraph = [&](const DirectorGraphEntry& e) { return e.graph == &graph; };
    // Only the list of the graph's current stage is searched, so the stage must not change while
    // the graph is registered. Groups emptied below stay in place, and their function is then
    // called with no entries.
    SwapRemoveIf(m_Prepare[graph.m_Stage], ofGraph);
    for (std::vector<ProcessGroup>& groups : m_Groups)
        for (ProcessGroup& group : groups)
            SwapRemoveIf(group.entries, ofGraph);
}

void DirectorManager::ProcessGraphRemovals()
{
    // Last queued first.
    for (void* request : m_Removals.TakeAll())
    {
        auto* graph = static_cast<DirectorGraph*>(request);
        UnregisterGraph(*graph);
        // Unregistering comes first because the lists point at the graph. One that was merely
        // stopped stays alive and can be started again.
        if (graph->m_DestroyRequested)
            KOVEX_DELETE(graph, MemLabel::Director);
    }
}

void DirectorManager::OnPlayerDestroyed(DirectorPlayer& player)
{
    // Iterates over a copy because UnregisterGraph reorders and shrinks the member list.
    std::vector<DirectorGraph*> graphs = m_FrameTimeGraphs;
    for (DirectorGraph* graph : graphs)
        if (graph->m_Players.size() < 2 &&
            std::find(graph->m_Players.begin(), graph->m_Players.end(), &player) != graph->m_Players.end())
            UnregisterGraph(*graph);
}

void DirectorManager::AdvanceFrameTime(float gameDelta, float unscaledDelta, float timeScale)
{
    RefillPlayableConnectionPool();
    std::vector<float> deltas;
    deltas.reserve(m_FrameTimeGraphs.size());
    for (DirectorGraph* graph : m_FrameTimeGraphs)
    {
        const DirectorTimeUpdateMode mode = graph->m_Mode;
        // Deltas are gathered in the order of m_FrameTimeGraphs, since the job index selects both.
        // A mode that is neither game time nor unscaled gets 0: its frame number still rises while
        // its time stands still.
        deltas.push_back(mode == 0 || mode == kDirectorGameTime ? gameDelta
                         : mode == kDirectorUnscaledGameTime    ? unscaledDelta
                                                                : 0.0f);
    }
    AdvanceClocks(m_FrameTimeGraphs, deltas, timeScale);
}

void DirectorManager::AdvanceFixedTime(float fixedDelta, float timeScale)
{
    // Graphs on the fixed clock all take the same step; their time mode is not consulted.
    AdvanceClocks(m_FixedTimeGraphs, std::vector<float>(m_FixedTimeGraphs.size(), fixedDelta), timeScale);
}

void DirectorManager::RunStage(DirectorUpdateStage stage)
{
    // Done before anything else so that graphs destroyed since the last stage are neither prepared
    // nor processed.
    ProcessGraphRemovals();
    ProcessPlayableQueues();
    // On this thread: a graph found free of managed callbacks when it was
    // bound may have gained managed nodes since.
    for (DirectorGraphEntry& entry : m_Prepare[stage])
        PrepareEntry(entry);
    // Process groups are filed by the stage each callback asked for, which can differ from the
    // graph's own stage, where the prepare walk runs.
    for (ProcessGroup& group : m_Groups[stage])
        group.function(group.entries);
}

// Unless overridden, a player processes once per frame in the update stage, whichever stage its
// graph is prepared in.
void DirectorPlayer::GetProcessCallbacks(std::vector<DirectorProcessCallback>& callbacks)
{
    callbacks.push_back(DirectorProcessCallback{&DirectorPlayer::RunProcessFrame, kStageUpdate});
}

void DirectorPlayer::RunProcessFrame(std::vector<DirectorGraphEntry>& entries)
{
    for (DirectorGraphEntry& entry : entries)
    {
        // The context lives on the stack and the visitor carries a pointer to it, which holds
        // because the walk completes before the next entry.
        ProcessContext context{entry.outputPort, entry.player};
        PlayableVisitor visitor;
        visitor.callback = &ProcessNode;
        visitor.userData = &context;
        VisitPlayableTree(visitor, &entry.graph->GetFrame(), entry.root);
    }
}

void DirectorPlayer::SetTime(double time)
{
    if (m_Graph != nullptr)
        m_Graph->SetTime(time);
}

double DirectorPlayer::GetTime() const
{
    return m_Graph != nullptr ? m_Graph->GetTime() : 0;
}

// Any earlier graph is released first. Time mode and stage are set before Start because
// registration reads them, and Bind precedes Start so that this player is among those copied. With
// a null root, Bind only logs, and the graph then runs its clock with nothing to prepare or
// process.
void DirectorPlayer::Play(Playable* root, ScriptingObjectPtr playerData)
{
    Stop();
    m_Graph = KOVEX_NEW_ALIGNED(DirectorGraph, MemLabel::Director, 16)();
    m_Graph->SetTimeUpdateMode(GetTimeUpdateMode());
    m_Graph->SetUpdateStage(kStageUpdate);
    ApplyUpdateStage();
    m_Graph->Bind(root, this, -1, playerData);
    m_Graph->Start();
}

void DirectorPlayer::Stop()
{
    if (m_Graph == nullptr)
        return;
    // Destroy may free the graph, so the pointer is dropped straight away; with it null, a second
    // Stop returns early.
    m_Graph->Destroy();
    m_Graph = nullptr;
}

void DirectorPlayer::CleanupBeforeDestroy()
{
    // The graph is taken out of the manager's lists here instead of waiting for the queue, so no
    // later stage calls into this player through it. Stop then queues the graph, whose removal
    // finds it already unregistered and goes on to delete it.
    if (g_DirectorManager != nullptr)
        g_DirectorManager->OnPlayerDestroyed(*this);
    Stop();
    Behaviour::CleanupBeforeDestroy();
}

// Only the base behaviour's data is stored. The graph is runtime state and has to be created again
// by Play.
template <class TransferFunction>
void DirectorPlayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(DirectorPlayer)
INSTANTIATE_OBJECT_TRANSFER(DirectorPlayer)
