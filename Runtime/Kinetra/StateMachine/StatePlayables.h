// What the state machine needs of the playables that realise its states.
// The animation library owns the playables; the core sees them through this
// interface: per motion set a machine playable whose input 0 is the current
// state's mixer and input 1 the next state's, each mixer with one clip
// playable per blend-tree leaf (or a pose playable holding the last pose).
// A clip playable exposes the fields the core sets as a ClipInstance.
#pragma once

#include <cstdint>

namespace kinetra
{
struct StateMachineMemory;

// Event codes given to clip instances.
enum ClipEventCode : uint32_t
{
    kClipEventNone = 128,
    kClipEventEntered = 25,
    kClipEventLeft = 26,
    kClipEventPlaying = 28,
};

// One clip of the controller's clip list, as the state machine sees it.
struct StateClip
{
    const void* clip = nullptr; // the host's clip object; null for none
    int32_t instanceID = 0;
    // Stop time - start time of the clip's compiled muscle clip (0 without one).
    float length = 0;
    // Only animation clips receive times.
    bool isAnimationClip = true;
};

// A clip the controller's override list puts in place of another.
struct StateClipOverride
{
    int32_t replacedInstanceID = 0;
    StateClip clip; // clip null: the override does not resolve
};

struct ClipInstance
{
    uint32_t eventCode = kClipEventNone;
    float clipLength = 0;
    bool isAnimationClip = true;
    float time = 0;
    float previousTime = 0;
    float speed = 1;
    bool mirror = false;
    float cycleOffset = 0;
    uint32_t nameID = 0, pathID = 0, fullPathID = 0, tagID = 0;
    bool stateInfoFlag = false;
    float normalizedTime = 0;
    float duration = 0;
    float stateSpeed = 1;
    float speedModifier = 1;
    const StateMachineMemory* memory = nullptr;
    bool writeDefaultValues = true;
    // The transition that left the clip's state (event code 26): where it
    // began in the state's normalized time, and how far it ran in clip
    // seconds. The clip's events stop at the point the transition ended.
    float transitionStartTime = 0;
    float transitionClipSeconds = 0;
};

class Playable;

class StatePlayableGraph
{
public:
    virtual Playable* CreateMixer() = 0;
    // A clip playable with play state 0 and its ClipInstance's clip length set.
    virtual Playable* CreateClipPlayable(const StateClip& clip) = 0;
    // A pose playable that captures the output it is given and holds it.
    virtual Playable* CreatePoseCapture() = 0;
    // Port -1 appends a new input.
    virtual bool Connect(Playable* source, Playable* destination, int32_t port) = 0;
    virtual void Disconnect(Playable* destination, int32_t port) = 0;
    // Releases the playable and the playables connected to its inputs.
    virtual void Release(Playable* playable) = 0;
    virtual int32_t GetInputCount(const Playable* playable) = 0;
    virtual Playable* GetInput(const Playable* playable, int32_t port) = 0;
    virtual float GetInputWeight(const Playable* playable, int32_t port) = 0;
    virtual void SetInputWeight(Playable* playable, int32_t port, float weight) = 0;
    // Null unless the playable is a clip playable.
    virtual ClipInstance* GetClipInstance(Playable* playable) = 0;

protected:
    ~StatePlayableGraph() = default;
};
}
