/*
 * Holds a motion in two forms, legacy curves and a compiled muscle clip, and answers questions
 * about time, speed and looping from one or the other. The compiled clip is built in the clip's
 * own allocator, so pointer, memory and bindings are dropped together in ClearRuntimeData. Loading
 * and renaming notify the user list, and loading also resets the cached time range and runs the
 * global callback; destruction tells the playing states first and the users after them. Rotation
 * curves can be packed and unpacked, and bindings can be rebuilt from the compiled value table.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Meshes/CompressedQuaternionCurve.h"
#include "Runtime/Animation/HumanoidCurveNames.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/SafeReadTables.h"

namespace
{
// One slot shared by all clips; it is null until set, so callers test it first.
AnimationClip::ClipChangedCallback g_ClipChangedCallback = nullptr;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// An inverted range is the neutral start for Widen: joined with (0.5, 2) it becomes (0.5, 2), and
// then with (0, 1) it becomes (0, 2). It also marks the cache as empty.
const std::pair<float, float> kRangeNotComputed{kInfinity, -kInfinity};

void Widen(std::pair<float, float>& range, std::pair<float, float> part)
{
    range.first = std::min(range.first, part.first);
    range.second = std::max(range.second, part.second);
}

// A size from data that no block of the reservation can meet.
constexpr size_t kLargestTrustedReservation = size_t(64) << 20;
}

AnimationClip::AnimationClip(MemLabel label) : Motion(label) {}

AnimationClip::~AnimationClip()
{
    ClearRuntimeData();
}

void AnimationClip::InitializeClass()
{
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::SetClipChangedCallback(ClipChangedCallback callback)
{
    g_ClipChangedCallback = callback;
}

void AnimationClip::AwakeAfterLoad(int mode)
{
    Motion::AwakeAfterLoad(mode);
    m_UserList.SendMessage(kOnDidModifyMotion);
    // Reset before the callback runs, so that a callback asking for the range gets one computed
    // from the loaded curves.
    m_CachedRange = kRangeNotComputed;
    if (g_ClipChangedCallback != nullptr)
        g_ClipChangedCallback(this, m_AnimationStates);
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base call, which replaces the name being compared against. A null name
    // counts as empty, and setting the same name again sends no message.
    const bool changed = std::strcmp(name != nullptr ? name : "", GetName()) != 0;
    Motion::SetName(name);
    if (changed)
        m_UserList.SendMessage(kOnDidModifyMotion);
}

void AnimationClip::CleanupBeforeDestroy()
{
    // A null clip tells the callback that the states in this list are losing their clip.
    if (g_ClipChangedCallback != nullptr)
        g_ClipChangedCallback(nullptr, m_AnimationStates);
    // Whatever the callback left in the list is detached.
    while (m_AnimationStates.next != nullptr)
        m_AnimationStates.next->Unlink();
    m_UserList.SendMessage(kOnDidDeleteMotion);
    Motion::CleanupBeforeDestroy();
}

float AnimationClip::GetDuration() const
{
    // Reads the pointer directly, so a stored size of 0 does not matter here as it does in
    // GetMuscleClip. A clip with legacy curves alone has duration 0; GetLength covers that case.
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0, 0, 0);
    return Vector3f(m_MuscleClip->m_AverageSpeed.x, m_MuscleClip->m_AverageSpeed.y, m_MuscleClip->m_AverageSpeed.z);
}

bool AnimationClip::IsLooping() const
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

bool AnimationClip::AnimatesHumanoid() const
{
    // Root curves alone do not make a legacy clip humanoid: the curve's index must reach the first
    // one past the root. The compiled bindings below are judged more loosely, by class alone.
    for (const FloatCurve& curve : m_FloatCurves)
        if (curve.classID == kClassAnimator &&
            kinetra::MuscleCurveIndexFromId(HashName(curve.attribute.c_str(), curve.attribute.size())) >=
                kFirstNonRootHumanoidCurve)
            return true;
    if (m_MuscleClip != nullptr)
        for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
            if (binding.classID == kClassAnimator)
                return true;
    return false;
}

dynamic_array<PPtr<AnimationClip>> AnimationClip::CollectClips()
{
    dynamic_array<PPtr<AnimationClip>> clips(MemLabel::DynamicArray);
    clips.push_back(PPtr<AnimationClip>(this));
    return clips;
}

std::pair<float, float> AnimationClip::GetTimeRange()
{
    // The stored pair is returned until the marker is put back, as AwakeAfterLoad does; editing
    // curves through the getters does not refresh it.
    if (m_CachedRange != kRangeNotComputed)
        return m_CachedRange;
    std::pair<float, float> range = kRangeNotComputed;
    for (const QuaternionCurve& curve : m_RotationCurves)
        Widen(range, curve.curve.GetRange());
    for (const Vector3Curves* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
        for (const Vector3Curve& curve : *curves)
            Widen(range, curve.curve.GetRange());
    for (const FloatCurve& curve : m_FloatCurves)
        Widen(range, curve.curve.GetRange());
    // The last object key is held for one sample, so a final key at 1.0 with 60 samples per second
    // ends the range at about 1.017.
    for (const PPtrCurve& curve : m_PPtrCurves)
        if (!curve.curve.empty())
            Widen(range, {curve.curve.front().time, curve.curve.back().time + 1.0f / m_SampleRate});
    // Taking the first and last event as the extremes relies on the events being in time order.
    if (!m_Events.empty())
        Widen(range, {m_Events.front().time, m_Events.back().time});
    if (range == kRangeNotComputed)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

float AnimationClip::GetLength()
{
    // A legacy clip's length is the end of its range, not its span: keys from 1 to 3 give 3. A
    // compiled clip gives stop minus start, so 1 to 3 gives 2.
    if (!IsLegacy() && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetTimeRange().second;
}

kinetra::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    // A clip made by GetOrCreateMuscleClip stays hidden here until its size is set to something
    // other than 0.
    return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

kinetra::ClipMuscleConstant* AnimationClip::GetOrCreateMuscleClip()
{
    if (m_MuscleClip != nullptr)
        return m_MuscleClip;
    // The size comes from stored data, so reservation is skipped above 64 MiB and the allocation
    // below goes ahead without it. An allocator that already has blocks is not reserved again.
    if (m_ClipAllocator.GetBlockCount() == 0 && m_MuscleClipSize <= kLargestTrustedReservation)
        m_ClipAllocator.Reserve(m_MuscleClipSize);
    void* memory = m_ClipAllocator.Allocate(sizeof(kinetra::ClipMuscleConstant), 16);
    // Placement construction in allocator memory: the object must never be deleted, and
    // ClearRuntimeData simply forgets it.
    if (memory != nullptr)
        m_MuscleClip = new (memory) kinetra::ClipMuscleConstant();
    return m_MuscleClip;
}

void AnimationClip::ClearRuntimeData()
{
    // Everything the compiled clip holds is plain data in the allocator.
    m_MuscleClip = nullptr;
    // Cleared with the pointer, since the next GetOrCreateMuscleClip would otherwise reserve by
    // the old clip's size.
    m_MuscleClipSize = 0;
    m_ClipAllocator.Release();
    m_ClipBindingConstant.genericBindings = dynamic_array<GenericBinding>(MemLabel::DynamicArray);
    m_ClipBindingConstant.pptrCurveMapping = dynamic_array<PPtr<Object>>(MemLabel::DynamicArray);
}

dynamic_array<CompressedAnimationCurve> AnimationClip::CompressRotationCurves()
{
    dynamic_array<CompressedAnimationCurve> compressed(MemLabel::TempAlloc);
    // On failure the caller gets the array without any curve packed into it.
    if (!compressed.resize_initialized(m_RotationCurves.size()))
        return compressed;
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuaternion& curve = m_RotationCurves[i].curve;
        // Only the first key is tested, which suffices when keys are in time order. The small
        // tolerance ignores rounding noise around 0, and the curve is still compressed after the
        // warning.
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            KOVEX_REPORT(FormatString("Animation Clip %s contains negative time keys. This may cause your animation "
                                      "to look wrong, as negative time keys are not supported in compressed "
                                      "animation clips!",
                                      GetName()),
                         kLogMessage, GetInstanceID());
        }
        compressed[i].CompressQuaternionCurve(m_RotationCurves[i]);
    }
    return compressed;
}

void AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed)
{
    // The loop below runs over the resized array, so after a failed resize it has nothing to do
    // and never indexes past either array.
    if (!m_RotationCurves.resize_initialized(compressed.size()))
        m_RotationCurves.clear();
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
        if (!compressed[i].DecompressQuaternionCurve(m_RotationCurves[i]) && !reported)
        {
            reported = true;
            KOVEX_REPORT(
                FormatString("A compressed rotation curve of clip '%s' holds more keys than its data", GetName()),
                kLogError, GetInstanceID());
        }
}

void AnimationClip::RenameOldRootMotionCurves()
{
    // The two tables are matched by index, so entry 3 turns MotionQ.x into RootQ.x; keep their
    // order the same.
    static const char* const kMotionNames[] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x",
                                               "MotionQ.y", "MotionQ.z", "MotionQ.w"};
    static const char* const kRootNames[] = {"RootT.x", "RootT.y", "RootT.z", "RootQ.x",
                                             "RootQ.y", "RootQ.z", "RootQ.w"};
    for (FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID != kClassAnimator)
            continue;
        for (int i = 0; i < 7; ++i)
            if (curve.attribute == kMotionNames[i])
            {
                curve.attribute = kRootNames[i];
                break;
            }
    }
}

// The compiled clip's value table names every curve it evaluates. The
// bindings are made from it alone: appended after stored ones they would
// describe the same curves twice and shift the numbering of every value
// after them.
void AnimationClip::RegenerateGenericBindings()
{
    // Without a compiled clip or any values, the stored bindings are left as they are.
    if (m_MuscleClip == nullptr)
        return;
    const kinetra::Clip* clip = m_MuscleClip->m_Clip.Get();
    const kinetra::ValueArrayConstant* values = clip != nullptr ? clip->m_Binding.Get() : nullptr;
    if (values == nullptr || values->m_ValueArray.size() == 0)
        return;
    const uint32_t position = GetTransformPortHash(kPortPositionX);
    const uint32_t rotation = GetTransformPortHash(kPortQuaternionX);
    const uint32_t scale = GetTransformPortHash(kPortScaleX);
    dynamic_array<GenericBinding>& bindings = m_ClipBindingConstant.genericBindings;
    bindings.clear();
    const size_t count = values->m_ValueArray.size();
    // Each step moves to the next binding, not the next value. A position (3 values), a rotation
    // (4) and one float put i at 0, 3, 7 and then 8, giving three bindings. This relies on a
    // transform's components lying side by side.
    for (size_t i = 0; i < count;)
    {
        const kinetra::ValueConstant& value = values->m_ValueArray[i];
        GenericBinding binding;
        if (value.m_TypeID == position || value.m_TypeID == rotation || value.m_TypeID == scale)
        {
            binding.path = value.m_ID;
            binding.classID = kClassTransform;
            binding.attribute = value.m_TypeID == position   ? kBindTransformPosition
                                : value.m_TypeID == rotation ? kBindTransformRotation
                                                             : kBindTransformScale;
            i += value.m_TypeID == rotation ? 4 : 3;
        }
        else
        {
            // Whatever is not a transform value is bound to the Animator by its ID, which also
            // makes AnimatesHumanoid true for the clip.
            binding.attribute = value.m_ID;
            binding.classID = kClassAnimator;
            i += 1;
        }
        bindings.push_back(binding);
    }
}
