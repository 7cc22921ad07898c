// A node of a playable graph: weighted input ports naming their sources and
// output ports naming the node fed. Port records come from a pool of five
// size classes so that rewiring does not allocate in the steady state.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/AtomicTaggedPointer.h"
#include "Runtime/Objects/ScriptingTypes.h"

class Playable;

// Stored in place of a node pointer on the output of a root bound to a player.
Playable* const kPlayerMarker = reinterpret_cast<Playable*>(uintptr_t(2));
inline bool IsPlayableNode(const Playable* p)
{
    return (uintptr_t(p) & ~uintptr_t(2)) != 0;
}

struct PlayablePort
{
    float weight = 0;
    Playable* playable = nullptr;
};

// The link heads the record: the pool keeps free records in lock-free stacks.
struct PlayableConnections : LockFreeNode
{
    dynamic_array<PlayablePort> inputs{MemLabel::DynamicArray};
    dynamic_array<PlayablePort> outputs{MemLabel::DynamicArray};
    int32_t sizeClass = 0;
};

struct DirectorFrameData
{
    int32_t frameID = 0;
    double time = 0;
    double previousTime = 0;
    float timeScale = 1;
    // What the graph was played with; handed to managed "ProcessFrame".
    ScriptingObjectPtr playerData = nullptr;
};

// A managed playable's first field: its node, null before creation and
// after release.
struct ManagedPlayableLayout
{
    ZarvikObject header;
    Playable* node;
};

class Playable
{
public:
    enum PlayState : int32_t
    {
        kPaused = 0,
        kPlaying = 1,
    };

    // A native-only node: never queued, destroyed by its owner.
    Playable();
    // A node serving a managed playable: pins it, finds its class's
    // callbacks and is queued with the director, which owns it from then.
    explicit Playable(ScriptingObjectPtr object);
    // As a script's new playable is made: the node is stored in the managed
    // object's first field.
    static Playable* CreateForManagedObject(ScriptingObjectPtr object);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // Nodes with managed callbacks are prepared on the main thread.
    virtual bool CanPrepareOffMainThread() const { return m_CallbackClassIndex == -1; }
    virtual void PrepareFrame(const DirectorFrameData& frame);
    virtual void SetTime(double time);
    virtual double GetTime() const { return 0; }
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const { return m_PlayState; }
    // Passes the two values unchanged to every input that holds a node and
    // does nothing itself; node classes keep this behaviour.
    virtual void ForwardToInputs(void* a, void* b);
    virtual void ProcessFrame(int outputPort, const DirectorFrameData& frame, void* player);
    virtual void ReleaseGCHandle();
    virtual bool SetInputConnection(Playable* source, int port);
    virtual bool SetOutputConnection(Playable* target, int port);

    // Wires source's output into target's input; refused when it would make
    // a cycle, and undone in full when either side refuses.
    static bool Connect(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort);
    static void DisconnectInput(Playable* node, int port);
    // Empties every input; the node keeps its output and what it feeds.
    static void ClearInputs(Playable* node);
    static void SetInputWeight(Playable* node, int port, float weight);
    static float GetInputWeight(const Playable* node, int port);

    int GetInputCount() const { return int(m_Connections->inputs.size()); }
    int GetOutputCount() const { return int(m_Connections->outputs.size()); }
    const PlayablePort& GetInput(int port) const { return m_Connections->inputs[size_t(port)]; }
    const PlayablePort& GetOutput(int port) const { return m_Connections->outputs[size_t(port)]; }
    int32_t GetSizeClass() const { return m_Connections->sizeClass; }

    ScriptingObjectPtr GetManagedObject() const { return m_ScriptingObject; }
    int16_t GetCallbackClassIndex() const { return m_CallbackClassIndex; }
    ScriptingGCHandle GetGCHandle() const { return m_GCHandle; }
    // Null for an empty port and the player marker.
    static ScriptingObjectPtr GetScriptingObject(const Playable* portValue);
    // Clears the managed object's node and hands the node to the director
    // to be destroyed at its next processing point.
    static void Release(Playable* node);
    // Takes the node out of the graph around it: the node it feeds forgets
    // it as an input, its sources forget it as their output.
    void DisconnectFromNeighbours();

private:
    void GrowInputs();
    // True when node is this one or lies among this node's inputs, at any depth.
    bool Feeds(const Playable* node) const;
    // The managed method of callback k for this node's class, or null.
    ScriptingMethodPtr FindCallback(int k) const;
    // Calls "OnSetTime" or "OnSetPlayState" of a managed class; false when
    // the inputs are not to be told.
    bool TellManagedClass(int k, const float* time, const int32_t* state) const;
    void InvokeCallback(ScriptingMethodPtr method, const DirectorFrameData* frame, bool withPlayerData,
                        const float* time, const int32_t* state) const;

    ScriptingObjectPtr m_ScriptingObject = nullptr;
    PlayableConnections* m_Connections;
    int32_t m_PlayState = kPlaying;
    int16_t m_CallbackClassIndex = -1;
    ScriptingGCHandle m_GCHandle = 0;
};

// Process-wide ids from 1.
int GeneratePlayableUniqueId();

struct PlayableVisitor
{
    void (*callback)(PlayableVisitor& visitor, DirectorFrameData* frame, Playable* node, Playable* parent) = nullptr;
    bool allOffMainThread = true;
    uint64_t topologyHash = 0;
    bool enterPlayingZeroWeightInputs = false;
    void* userData = nullptr;
};

// Visits the nodes reached with a positive weight from the root, weights
// multiplied along the way, and hashes the wiring of every node visited.
void VisitPlayableTree(PlayableVisitor& visitor, DirectorFrameData* frame, Playable* root);

// The pool's counts per size class (created, handed out) and its refill.
struct PlayablePoolCounts
{
    int32_t created[5];
    int32_t handedOut[5];
};
PlayablePoolCounts GetPlayablePoolCounts();
void RefillPlayableConnectionPool();
void DestroyPlayableConnectionPool();
