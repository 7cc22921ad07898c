// One playing position of a legacy Animation component: time, speed, weight,
// layer, wrap mode and fade. Owned by its component; the per-frame step is
// in LegacyAnimationUpdate.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace Kovex
{
class Component;
}

enum LegacyWrapMode : int32_t
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampAndHold = 8,
};

// Maps an unwrapped time into [start, stop]. A clip of no length has only
// one time to show: Loop and PingPong give its start (never NaN).
float WrapAnimationTime(float start, float stop, int32_t mode, double t);

// One clip curve per bound curve of the component (null where the clip does
// not feed that binding). Queued copies share the array of their source.
typedef std::vector<const void*> AnimationCurveSlots;

// The handle holder comes first: a state's script object keeps a pointer to
// it, and the state holds the object alive through the handle.
class AnimationState : public ScriptingHandleHolder
{
public:
    enum Flags : uint16_t
    {
        kFading = 1 << 0,
        kEnabled = 1 << 1,
        kStopWhenFaded = 1 << 2,
        kDestroyWhenStopped = 1 << 3,
        kOwnsCurveSlots = 1 << 4,
        kAutoFadeOutStarted = 1 << 5,
        kDestroyPending = 1 << 6,
        kClipHasEvents = 1 << 7,
        kQueuedCopy = 1 << 8,
    };
    enum DirtyBits : int32_t
    {
        kRebind = 1,
        kResort = 2,
    };

    AnimationState() : ScriptingHandleHolder{0} {}
    // Frees the script object's handle and clears its pointer to the state.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, int32_t wrapMode, bool queuedCopy, double now);
    void SetWrapMode(int32_t mode);
    void SetTime(double t);
    void SetSpeed(float speed);
    void SetEnabled(bool enabled);
    void SetWeight(float weight, bool stopWhenFaded);
    void FadeTo(bool stopWhenFaded, float target, float length);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    void Stop();
    void ShareCurveSlots(AnimationState& other);
    void SetLayer(int32_t layer);

    // The per-frame step; true when a fade ended by stopping the state.
    bool UpdateAnimationState(double now, Kovex::Component* owner);
    bool UpdateFading(float elapsed);
    bool StepFade(bool force, float elapsed);
    void SaveForFinalSample();
    void RestoreAfterFinalSample();

    enum EventCursorState : uint8_t
    {
        kCursorValid = 0,
        kCursorSeekNeeded = 1,
        kCursorExhausted = 2,
        kCursorHeld = 3,
    };
    // Walks the event cursor towards `to` and fires what it passes; false
    // when a handler changed the state (no further event work this update).
    bool FireEvents(bool forward, Kovex::Component& owner, bool negateAnchor, float to, float anchorBase,
                    double anchorOffset);
    int32_t GetEventCursor() const { return m_EventCursor; }
    EventCursorState GetEventCursorState() const { return m_CursorState; }

    // The clip system's callback for a modified (clip) or destroyed (null) clip.
    static void OnClipModified(AnimationClip* clip, AnimationStateListNode& states);

    bool Has(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void Mark(uint16_t flag, bool on) { m_Flags = on ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag); }
    bool IsEnabled() const { return Has(kEnabled); }
    bool IsFading() const { return Has(kFading); }

    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    float GetWeight() const { return m_Weight; }
    void SetWeightDirect(float weight) { m_Weight = weight; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    double GetLastUpdateTime() const { return m_LastUpdateTime; }
    int32_t GetLayer() const { return m_Layer; }
    float GetSpeed() const { return m_Speed; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    int32_t GetBlendMode() const { return m_BlendMode; }
    float GetClipStartTime() const { return m_ClipStart; }
    float GetClipStopTime() const { return m_ClipStop; }
    int32_t TakeDirtyFlags()
    {
        const int32_t flags = m_DirtyFlags;
        m_DirtyFlags = 0;
        return flags;
    }
    void SetDirtyFlags(int32_t flags) { m_DirtyFlags = flags; }

    const AnimationCurveSlots* GetCurveSlots() const { return m_CurveSlots.get(); }
    void SetOwnCurveSlots(std::shared_ptr<AnimationCurveSlots> slots);

private:
    void RecomputeStopTime();
    // The event walks of one step, by wrap mode (t and w the new unwrapped
    // and wrapped times).
    void FireStepEvents(Kovex::Component& owner, double t, float w, double previousTime);
    void PlaceCursor(int32_t index)
    {
        m_EventCursor = index;
        m_CursorState = kCursorValid;
    }
    void LinkToClip(AnimationClip* clip);

    struct ClipNode : AnimationStateListNode
    {
        AnimationState* owner = nullptr;
    };
    ClipNode m_ClipNode;
    std::shared_ptr<AnimationCurveSlots> m_CurveSlots;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastUpdateTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 1;
    float m_EffectiveSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_FadeTarget = 0;
    uint16_t m_Flags = 0;
    int32_t m_DirtyFlags = 0;
    int32_t m_EventCursor = -1;
    EventCursorState m_CursorState = kCursorSeekNeeded;
    float m_EventFrom = 0; // the wrapped time before the step, where a seek starts
    int32_t m_WrapMode = kWrapModeDefault;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0;
    float m_SavedWrappedTime = 0;
    float m_SavedWeight = 0;
    float m_ClipStart = 0;
    float m_ClipStop = 0;
    AnimationClip* m_Clip = nullptr;
    std::string m_Name;
    std::string m_ParentName;
};
