#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/Animation/LegacyAnimationClock.h"
#include "Runtime/Core/Log/Log.h"

namespace
{
constexpr float kStateInfinity = std::numeric_limits<float>::infinity();
}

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

AnimationState::~AnimationState()
{
    m_ClipNode.Unlink();
}

void AnimationState::LinkToClip(AnimationClip* clip)
{
    m_ClipNode.Unlink();
    m_ClipNode.owner = this;
    AnimationStateListNode& head = clip->GetAnimationStates();
    m_ClipNode.next = head.next;
    m_ClipNode.previous = &head;
    if (head.next != nullptr)
        head.next->previous = &m_ClipNode;
    head.next = &m_ClipNode;
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, int32_t wrapMode, bool queuedCopy,
                          double now)
{
    m_Clip = clip;
    Mark(kQueuedCopy, queuedCopy);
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
    m_Speed = m_EffectiveSpeed = 1;
    Mark(kFading | kEnabled | kStopWhenFaded | kDestroyWhenStopped | kAutoFadeOutStarted | kDestroyPending, false);
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapAnimationTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
    m_DirtyFlags = kRebind | kResort;
}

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
}

void AnimationState::SetSpeed(float speed)
{
    m_Speed = m_EffectiveSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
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
    float speed = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    if (IsFading() && std::fabs(m_FadeTarget - target) < 1e-4f && std::fabs(m_FadeSpeed) > std::fabs(speed))
        speed = m_FadeSpeed;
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
    if (IsEnabled() && Has(kDestroyWhenStopped))
        Mark(kDestroyPending, true);
    Mark(kEnabled | kFading | kStopWhenFaded, false);
    m_Time = 0;
    m_WrappedTime = WrapAnimationTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
}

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

void AnimationState::OnClipModified(AnimationClip* clip, AnimationStateListNode& states)
{
    for (AnimationStateListNode* node = states.next; node != nullptr;)
    {
        AnimationState& state = *static_cast<ClipNode*>(node)->owner;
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

bool AnimationState::UpdateAnimationState(double now)
{
    const float elapsed = float(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float step = m_EffectiveSpeed * elapsed;
    if (step != 0)
    {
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
        if (m_WrappedTime == previous)
            m_WrappedTime = w;
    }
    return UpdateFading(elapsed);
}

bool AnimationState::UpdateFading(float elapsed)
{
    bool stopped = false;
    if (!Has(kAutoFadeOutStarted) && m_WrapMode <= kWrapModeOnce)
    {
        const double overshoot = m_Speed >= 0 ? m_Time - (double(m_StopTime) - m_FadeOutLength)
                                              : (double(m_StopTime) + m_FadeOutLength) - m_Time;
        if (overshoot > 0)
        {
            FadeTo(true, 0, m_FadeOutLength);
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
        m_SavedWrappedTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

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
