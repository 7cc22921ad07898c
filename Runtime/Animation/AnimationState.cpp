/*
 * Plays one clip over time: each update advances an unwrapped time, folds it into the clip's range
 * by the wrap mode, fires the events passed on the way and then moves the fade weight. The event
 * cursor is shared between the setters and the event walk: a setter that breaks its position marks
 * it as needing a seek, which also tells a running walk that a handler changed the state. Each
 * state sits in a list headed in its clip, through which clip changes reach it.
 */
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationEventDispatch.h"
#include "Runtime/Animation/LegacyAnimationClock.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
constexpr float kStateInfinity = std::numeric_limits<float>::infinity();
}

// A time inside the range, both ends included, comes back as it is, so a loop asked for exactly
// the stop time gives stop and not start. Looping over 1 to 3, time 6.5 gives 1 + 5.5 - 2 *
// floor(2.75) = 2.5. In ping-pong over 0 to 2, time 3 gives m = 1 and so 1, on the way back.
float WrapAnimationTime(float start, float stop, int32_t mode, double t)
{
    if (t >= start && t <= stop)
        return float(t);
    const double length = double(stop) - double(start);
    switch (mode)
    {
    case kWrapModeOnce:
    case kWrapModeClampAndHold:
        return t > stop ? stop : start;
    case kWrapModeLoop:
        // A range of no length would divide by zero below.
        if (!(length > 0))
            return start;
        return float(start + (t - start) - length * std::floor((t - start) / length));
    case kWrapModePingPong:
    {
        if (!(length > 0))
            return start;
        const double d = t - start;
        const double m = d - 2 * length * std::floor(d / (2 * length)) - length;
        return float(start + (length - std::fabs(m)));
    }
    default:
        return float(t);
    }
}

// Takes the state out of its clip's list, then clears the native pointer stored right after the
// managed object's header, so a managed object that outlives the state does not point at freed
// memory. The handle is freed last because the object is reached through it.
AnimationState::~AnimationState()
{
    m_ClipNode.Unlink();
    if (handle == 0)
        return;
    const ScriptingGCHandle gcHandle = static_cast<ScriptingGCHandle>(handle);
    if (ScriptingObjectPtr object = scripting_gchandle_get_target(gcHandle))
    {
        ScriptingHandleHolder* none = nullptr;
        std::memcpy(reinterpret_cast<char*>(object) + sizeof(ZarvikObject), &none, sizeof(none));
    }
    scripting_gchandle_free(gcHandle);
    handle = 0;
}

void AnimationState::LinkToClip(AnimationClip* clip)
{
    // Unlinking first keeps the node in one list at most. It then goes in directly behind the
    // head, which is a plain node and not a state.
    m_ClipNode.Unlink();
    m_ClipNode.owner = this;
    AnimationStateListNode& head = clip->GetAnimationStates();
    m_ClipNode.next = head.next;
    m_ClipNode.previous = &head;
    if (head.next != nullptr)
        head.next->previous = &m_ClipNode;
    head.next = &m_ClipNode;
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, int32_t wrapMode, bool queuedCopy, double now)
{
    m_Clip = clip;
    Mark(kQueuedCopy, queuedCopy);
    // Without a clip the name, the range and the events flag keep the values they had.
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetTimeRange();
        m_ClipStart = range.first;
        m_ClipStop = range.second;
        LinkToClip(clip);
        m_Name = name;
        Mark(kClipHasEvents, !clip->GetEvents().empty());
    }
    m_BlendMode = 0;
    m_Weight = 0;
    m_FadeOutLength = 0;
    m_WrappedTime = 0;
    m_Time = 0;
    m_LastUpdateTime = now;
    m_Layer = 0;
    m_EventCursor = -1;
    m_CursorState = kCursorSeekNeeded;
    m_Speed = m_EffectiveSpeed = 1;
    Mark(kFading | kEnabled | kStopWhenFaded | kDestroyWhenStopped | kAutoFadeOutStarted | kDestroyPending, false);
    // Comes after the speed is set, because the stop time it works out depends on the sign of the
    // speed.
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapAnimationTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
    m_DirtyFlags = kRebind | kResort;
}

// The time at which playback ends by itself. For a clip from 0 to 2 played once it is 2 at speed 1
// and 0 at speed -1; modes above kWrapModeOnce never reach theirs.
void AnimationState::RecomputeStopTime()
{
    if (m_WrapMode <= kWrapModeOnce)
        m_StopTime = m_Speed >= 0 ? m_ClipStop : m_ClipStart;
    else
        m_StopTime = m_Speed >= 0 ? kStateInfinity : -kStateInfinity;
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapAnimationTime(m_ClipStart, m_ClipStop, mode, float(m_Time));
    RecomputeStopTime();
}

void AnimationState::SetTime(double t)
{
    m_Time = t;
    m_WrappedTime = WrapAnimationTime(m_ClipStart, m_ClipStop, m_WrapMode, t);
    m_CursorState = kCursorSeekNeeded;
}

void AnimationState::SetSpeed(float speed)
{
    auto sign = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    // A held cursor rests on an event that has already fired, so starting again moves one past it
    // in the new direction. Otherwise a change of sign forces a seek, while going from speed 1 to
    // 2 keeps the cursor.
    if (m_CursorState == kCursorHeld && speed != 0)
        PlaceCursor(m_EventCursor + (speed > 0 ? 1 : -1));
    else if (sign(speed) != sign(m_Speed))
        m_CursorState = kCursorSeekNeeded;
    m_Speed = m_EffectiveSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock on the change to enabled, so the time spent disabled is not played in one
    // step.
    if (enabled && !IsEnabled())
        m_LastUpdateTime = GetLegacyAnimationTime();
    Mark(kEnabled, enabled);
}

void AnimationState::SetWeight(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    Mark(kFading | kAutoFadeOutStarted, false);
    Mark(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::FadeTo(bool stopWhenFaded, float target, float length)
{
    // Weight per second: from 0.2 to 1 over 0.4 seconds is 2. A length of 0.001 or less gets a
    // speed so steep that the fade ends almost at once.
    float speed = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // Asking again for the target already being faded to must not slow the fade. Halfway through a
    // one-second fade to 1, a second such request works out 0.5 per second, and the running 1 per
    // second is kept.
    if (IsFading() && std::fabs(m_FadeTarget - target) < 1e-4f && std::fabs(m_FadeSpeed) > std::fabs(speed))
        speed = m_FadeSpeed;
    // With the weight already at the target the speed would be zero and the fade would never end;
    // this one overshoots on the next step, which snaps the weight and finishes it.
    if (std::fabs(speed) <= 1e-4f)
        speed = 100000.0f;
    m_FadeSpeed = speed;
    m_FadeTarget = target;
    Mark(kAutoFadeOutStarted, false);
    Mark(kFading, true);
    Mark(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::Stop()
{
    // Must read the enabled flag before it is cleared below: only a state that was playing is
    // marked for destruction.
    if (IsEnabled() && Has(kDestroyWhenStopped))
        Mark(kDestroyPending, true);
    Mark(kEnabled | kFading | kStopWhenFaded, false);
    m_Time = 0;
    m_WrappedTime = WrapAnimationTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
    m_CursorState = kCursorSeekNeeded;
}

// Both states hold the same slots afterwards, and the cleared flag records that this one did not
// bring its own.
void AnimationState::ShareCurveSlots(AnimationState& other)
{
    m_CurveSlots = other.m_CurveSlots;
    Mark(kOwnsCurveSlots, false);
}

void AnimationState::SetOwnCurveSlots(std::shared_ptr<AnimationCurveSlots> slots)
{
    m_CurveSlots = std::move(slots);
    Mark(kOwnsCurveSlots, true);
}

void AnimationState::SetLayer(int32_t layer)
{
    m_Layer = layer;
    m_DirtyFlags |= kResort;
}

// Passes a clip's new range and events to its states. A null clip means they lose it: each drops
// its pointer, which the event walk checks after every handler, and leaves the list.
void AnimationState::OnClipModified(AnimationClip* clip, AnimationStateListNode& states)
{
    for (AnimationStateListNode* node = states.next; node != nullptr;)
    {
        AnimationState& state = *static_cast<ClipNode*>(node)->owner;
        // Read before the node may be unlinked, as unlinking changes its links.
        AnimationStateListNode* next = node->next;
        if (clip != nullptr)
        {
            const std::pair<float, float> range = clip->GetTimeRange();
            state.m_ClipStart = range.first;
            state.m_ClipStop = range.second;
            state.Mark(kClipHasEvents, !clip->GetEvents().empty());
        }
        else
        {
            state.m_Clip = nullptr;
            state.Mark(kClipHasEvents, false);
        }
        state.m_DirtyFlags |= kRebind;
        if (clip == nullptr)
            node->Unlink();
        node = next;
    }
}

// Returns true when a fade that ended in this update stopped the state.
bool AnimationState::UpdateAnimationState(double now, Kovex::Component* owner)
{
    // Subtracted as doubles before narrowing, so a large clock value does not swallow a small
    // step.
    const float elapsed = float(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float step = m_EffectiveSpeed * elapsed;
    if (step != 0)
    {
        const double previousTime = m_Time;
        m_Time += step;
        const float previous = m_WrappedTime;
        float w = previous + step;
        const double start = m_ClipStart, stop = m_ClipStop, length = stop - start;
        switch (m_WrapMode)
        {
        case kWrapModeDefault:
            break;
        case kWrapModeOnce:
        case kWrapModeClampAndHold:
            w = float(m_Time < start ? start : (m_Time > stop ? stop : m_Time));
            break;
        case kWrapModeLoop:
            // Inside the range the wrapped time just adds the step; crossing an end works it out
            // anew from the unwrapped time. Looping over 0 to 2, a step from 1.9 to 2.2 gives 0.2.
            if (previous + step >= stop || previous + step < start)
                w = length > 0 ? float(start + (m_Time - start) - length * std::floor((m_Time - start) / length))
                               : float(start);
            break;
        case kWrapModePingPong:
            if (length > 0)
            {
                const float d = float(m_Time) - float(start);
                w = float(start + (length - std::fabs(d - 2 * length * std::floor(d / (2 * length)) - length)));
            }
            else
                w = float(start);
            break;
        default:
            ErrorString("Unknown wrapMode");
            break;
        }
        if (Has(kClipHasEvents) && m_Clip != nullptr && owner != nullptr)
        {
            m_EventFrom = previous;
            FireStepEvents(*owner, m_Time, w, previousTime);
        }
        // A handler that moved the state has already set the wrapped time, and the result of this
        // step must not overwrite it.
        if (m_WrappedTime == previous)
            m_WrappedTime = w;
    }
    // Fading takes the elapsed time without the playback speed, so a paused state still fades.
    return UpdateFading(elapsed);
}

bool AnimationState::UpdateFading(float elapsed)
{
    bool stopped = false;
    if (!Has(kAutoFadeOutStarted) && m_WrapMode <= kWrapModeOnce)
    {
        // How far the time is into the closing fade. With stop time 2, fade-out length 0.5 and
        // time 1.6 it is 0.1, so a weight of 1 falls at 2 per second to 0.8. The unwrapped time
        // runs on past the stop, which lets this become positive even for a length of 0.
        const double overshoot = m_Speed >= 0 ? m_Time - (double(m_StopTime) - m_FadeOutLength)
                                              : (double(m_StopTime) + m_FadeOutLength) - m_Time;
        if (overshoot > 0)
        {
            FadeTo(true, 0, m_FadeOutLength);
            // Set after FadeTo, which clears it; it keeps the next update from starting the fade
            // again.
            Mark(kAutoFadeOutStarted, true);
            stopped = StepFade(m_FadeOutLength == 0, float(overshoot));
            // The overshoot already covers this frame.
            return stopped;
        }
    }
    if (IsFading())
        stopped = StepFade(false, elapsed);
    return stopped;
}

bool AnimationState::StepFade(bool force, float elapsed)
{
    m_Weight += m_FadeSpeed * elapsed;
    if (force)
        m_Weight = m_FadeTarget;
    else if ((m_FadeSpeed > 0 && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0 && m_Weight < m_FadeTarget))
        m_Weight = m_FadeTarget;
    else
        return false;
    Mark(kFading | kAutoFadeOutStarted, false);
    if (Has(kStopWhenFaded))
    {
        // Stop rewinds the time, so the time at which the fade ended is kept for the final sample.
        m_SavedWrappedTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

// Puts a stopped state back at the time its fade ended, enabled and with a tiny weight, so it can
// be sampled once more. It must be paired with RestoreAfterFinalSample, whose second swap undoes
// this one. The flag is set directly, which leaves the last update time alone.
void AnimationState::SaveForFinalSample()
{
    m_SavedWeight = m_Weight;
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Weight = 1.001e-4f;
    Mark(kEnabled, true);
}

void AnimationState::RestoreAfterFinalSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Weight = m_SavedWeight;
    Mark(kEnabled, false);
}

// Walks the events from the cursor to the given clip time, that time included. True means the walk
// ran its course and the caller may go on to another leg; false means a handler changed the state
// or removed its clip, so the rest of the step is dropped. The anchor values turn an event's clip
// time back into unwrapped time.
bool AnimationState::FireEvents(bool forward, Kovex::Component& owner, bool negateAnchor, float to, float anchorBase,
                                double anchorOffset)
{
    AnimationClip::Events& events = m_Clip->GetEvents();
    const int32_t count = int32_t(events.size());
    if (m_CursorState == kCursorSeekNeeded)
    {
        int32_t found = -1;
        if (forward)
        {
            // The search relies on events sorted by time and includes the starting time: with
            // events at 0.2, 0.5 and 0.9, going forward from 0.5 finds the second.
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= m_EventFrom)
                    found = i;
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= m_EventFrom)
                    found = i;
        }
        if (found >= 0)
            PlaceCursor(found);
        else
        {
            m_CursorState = kCursorExhausted;
            m_EventCursor = forward ? count : -1;
        }
    }
    if (m_EventCursor < 0)
        return true;
    auto sign = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    const int speedSign = sign(m_Speed);
    const float wrappedBefore = m_WrappedTime;
    while (m_EventCursor >= 0 && m_EventCursor < int32_t(m_Clip->GetEvents().size()))
    {
        const int32_t index = m_EventCursor;
        // A copy: a handler may change the clip's list.
        AnimationEvent event = m_Clip->GetEvents()[size_t(index)];
        // The cursor stays on this event, so the next step resumes here without a seek.
        if ((forward && event.time > to) || (!forward && event.time < to))
            return true;
        FireEvent(event, owner, this, nullptr, nullptr);
        if (m_Clip == nullptr)
            return false;
        if (m_CursorState == kCursorSeekNeeded)
        {
            // If the handler moved the time or kept the direction, its settings stand and the walk
            // just ends.
            if (sign(m_Speed) == speedSign || m_WrappedTime != wrappedBefore)
                return false;
            // Only the direction changed: the state stays on this event.
            const double difference = double(event.time) - anchorBase;
            // Looping over 0 to 2 with time 5.5 and wrapped time 1.5, the offset is 4, so an event
            // at 1.2 puts the state at 5.2.
            m_Time = anchorOffset + (negateAnchor ? -difference : difference);
            m_WrappedTime = event.time;
            // At speed 0 the cursor is held on the event; in reverse it moves to the neighbour on
            // the other side, so this event does not fire twice.
            if (m_Speed == 0)
            {
                m_EventCursor = index;
                m_CursorState = kCursorHeld;
            }
            else
                PlaceCursor(forward ? index - 1 : index + 1);
            return false;
        }
        m_EventCursor += forward ? 1 : -1;
    }
    return true;
}

void AnimationState::FireStepEvents(Kovex::Component& owner, double t, float w, double previousTime)
{
    const bool fwd = m_EffectiveSpeed >= 0;
    const float start = m_ClipStart, stop = m_ClipStop;
    const double length = double(stop) - double(start);
    const int32_t count = int32_t(m_Clip->GetEvents().size());
    const float previous = m_EventFrom;
    const float step = float(t - previousTime);
    // A clip of no length has one time: its events are walked once, as by a
    // clip that does not wrap.
    const bool wraps = length > 0;
    switch (wraps ? m_WrapMode : kWrapModeDefault)
    {
    case kWrapModeOnce:
    case kWrapModeClampAndHold:
        FireEvents(fwd, owner, false, float(t), start, start);
        break;
    case kWrapModeLoop:
        // A step over the end takes two legs, each with its own cycle's offset. Looping over 0 to
        // 2, from 3.9 to 4.3, the first leg has offset 2 and the second 4. The cursor is moved
        // between them because the first leg runs it off the end of the list.
        if (previous + step >= stop)
        {
            if (FireEvents(fwd, owner, false, stop, start, t - (w - start) - length))
            {
                PlaceCursor(0);
                FireEvents(fwd, owner, false, w, start, t - (w - start));
            }
        }
        else if (previous + step < start)
        {
            if (FireEvents(fwd, owner, false, start, start, t + (stop - w)))
            {
                PlaceCursor(count - 1);
                FireEvents(fwd, owner, false, w, start, t + (stop - w) - length);
            }
        }
        else
            FireEvents(fwd, owner, false, w, start, t - (w - start));
        break;
    case kWrapModePingPong:
    {
        auto pass = [&](double time)
        {
            double q = (time - start) / length;
            // The cast cuts toward zero, so negative values are shifted to round down: -0.5
            // becomes pass -1 rather than sharing pass 0 with 0.5.
            if (q < 0)
                q += -0.99999994;
            return int64_t(q);
        };
        const int64_t before = pass(previousTime), after = pass(t);
        const bool even = (after % 2) == 0;
        // Even passes run through the clip in the playback direction and odd ones against it. Over
        // 0 to 2, time 3 is pass 1, so forward playback moves backward through the clip.
        const bool clipForward = (fwd && even) || (!fwd && !even);
        const bool negative = m_EffectiveSpeed < 0;
        if (before == after)
            FireEvents(clipForward, owner, false, w, start, t - (w - start));
        else if (!clipForward)
        {
            // The unwrapped time of the turn at the stop: over 0 to 2, time 2.5 with wrapped time
            // 1.5 gives 2. The leg up to it and the leg back measure from there with opposite
            // signs.
            const double offset = negative ? t + (stop - w) : t - (stop - w);
            if (FireEvents(true, owner, negative, stop, stop, offset))
            {
                // An event exactly at the stop fired on the way up, so the way back begins one
                // before it.
                const bool lastAtStop = count > 0 && m_Clip->GetEvents()[size_t(count - 1)].time == stop;
                PlaceCursor(lastAtStop ? count - 2 : count - 1);
                FireEvents(false, owner, !negative, w, start, offset);
            }
        }
        else
        {
            const double offset = negative ? t + (w - start) : t - (w - start);
            if (FireEvents(false, owner, !negative, start, start, offset))
            {
                // Likewise at the start: an event lying exactly there fired on the way down and is
                // skipped on the way up.
                const bool firstAtStart = count > 0 && m_Clip->GetEvents()[0].time == start;
                PlaceCursor(firstAtStart ? 1 : 0);
                FireEvents(true, owner, negative, w, stop, offset);
            }
        }
        break;
    }
    default:
        FireEvents(fwd, owner, false, w, start, start);
        break;
    }
}
