// A node of a playable graph: weighted input ports naming their sources and
// output ports naming the node fed. Port records come from a pool of five
// size classes so that rewiring does not allocate in the steady state.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

class Playable;

// Stored in place of a node pointer on the output of a root bound to a player.
Playable* const kPlayerMarker = reinterpret_cast<Playable*>(uintptr_t(2));
inline bool IsPlayableNode(const Playable* p) { return (uintptr_t(p) & ~uintptr_t(2)) != 0; }

struct PlayablePort
{
    float weight = 0;
    Playable* playable = nullptr;
};

struct PlayableConnections
{
    dynamic_array<PlayablePort> inputs{MemLabel::DynamicArray};
    dynamic_array<PlayablePort> outputs{MemLabel::DynamicArray};
    int32_t sizeClass = 0;
    PlayableConnections* nextFree = nullptr;
};

struct DirectorFrameData
{
    int32_t frameID = 0;
    double time = 0;
    double previousTime = 0;
    float timeScale = 1;
};

class Playable
{
public:
    enum PlayState : int32_t
    {
        kPaused = 0,
        kPlaying = 1,
    };

    Playable();
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    virtual bool CanPrepareOffMainThread() const { return true; }
    virtual void PrepareFrame(const DirectorFrameData&) {}
    virtual void SetTime(double time);
    virtual double GetTime() const { return 0; }
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const { return m_PlayState; }
    virtual void ProcessFrame(int /*outputPort*/, const DirectorFrameData&, void* /*player*/) {}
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

private:
    void GrowInputs();
    // True when node is this one or lies among this node's inputs, at any depth.
    bool Feeds(const Playable* node) const;

    PlayableConnections* m_Connections;
    int32_t m_PlayState = kPlaying;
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
