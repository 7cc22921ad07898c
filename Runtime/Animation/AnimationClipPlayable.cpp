#include "Runtime/Animation/AnimationClipPlayable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipBindingSet.h"
#include "Runtime/Animation/EvaluationScratch.h"
#include "Runtime/Animation/RootMotionNodeValues.h"
#include "Runtime/Animation/TransformBinding.h"
#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Clip/ClipValueBinding.h"
#include "Runtime/Kinetra/Human/HumanPose.h"
#include "Runtime/Kinetra/Motion/HumanClip.h"
#include "Runtime/Kinetra/Motion/ClipMotion.h"

namespace
{
constexpr float kDegreesToRadians = 0.0174532924f;

// The playable's times in cycles of the clip. A state plays its clip
// backwards through a negative cycle speed (the phase is flipped), a
// playable of a script tree through a time that runs backwards.
kinetra::ClipMotionInput MotionInputOf(const kinetra::ClipInstance& instance, float duration,
                                       const AvatarFrameInput* frame)
{
    kinetra::ClipMotionInput input;
    input.time = duration != 0 ? instance.time / duration : 0.0f;
    input.previousTime = duration != 0 ? instance.previousTime / duration : 0.0f;
    input.cycleOffset = instance.cycleOffset;
    input.mirror = instance.mirror ? 1 : 0;
    input.speed = instance.speed;
    if (frame != nullptr)
    {
        input.targetIndex = std::clamp(frame->targetIndex, 0, 5);
        input.targetTime = frame->targetEndTime;
    }
    return input;
}

// The binding tables as the core reads them.
kinetra::ClipValueBinding ValueBindingOf(const ClipCurveTables& tables)
{
    kinetra::ClipValueBinding binding;
    binding.m_PositionCount = uint32_t(tables.positions.size());
    binding.m_PositionIndex = tables.positions.data();
    binding.m_RotationCount = uint32_t(tables.rotations.size());
    binding.m_QuaternionIndex = tables.rotations.data();
    if (tables.eulerRotations.size() >= tables.rotations.size())
        binding.m_EulerIndex = tables.eulerRotations.data();
    binding.m_ScaleCount = uint32_t(tables.scales.size());
    binding.m_ScaleIndex = tables.scales.data();
    binding.m_FloatCount = uint32_t(tables.floats.size());
    binding.m_FloatIndex = tables.floats.data();
    return binding;
}

float Sample(const float* samples, uint32_t count, int32_t index)
{
    return index >= 0 && uint32_t(index) < count ? samples[index] : 0.0f;
}

// The clip's samples into the values its curve tables name; a value it
// does not animate gets the default when defaults are written, and is
// left out of the mask otherwise. Quaternion samples are written as
// sampled, not scaled to unit length: a blend weighs the raw samples and
// normalises the sum once, and the transform writers normalise.
void WriteSamplesToValues(const ClipCurveTables& tables, const float* s, uint32_t n, kinetra::ValueArray& values,
                          kinetra::ValueArrayMask& mask, const kinetra::ValueArray* defaults)
{
    const uint32_t positions = std::min({values.m_PositionCount, mask.m_PositionCount});
    for (uint32_t i = 0; i < positions; ++i)
    {
        const int32_t c = i < tables.positions.size() ? tables.positions[i] : -1;
        uint8_t& flag = mask.m_PositionValues.Get()[i];
        kinetra::float4& value = values.m_PositionValues.Get()[i];
        if (c >= 0)
            value = kinetra::float4{Sample(s, n, c), Sample(s, n, c + 1), Sample(s, n, c + 2), 0};
        else if (defaults != nullptr && i < defaults->m_PositionCount)
            value = defaults->m_PositionValues.Get()[i];
        flag = c >= 0 || defaults != nullptr ? 1 : 0;
    }
    const uint32_t rotations = std::min(values.m_QuaternionCount, mask.m_QuaternionCount);
    for (uint32_t i = 0; i < rotations; ++i)
    {
        const int32_t c = i < tables.rotations.size() ? tables.rotations[i] : -1;
        const int32_t e = i < tables.eulerRotations.size() ? tables.eulerRotations[i] : -1;
        uint8_t& flag = mask.m_QuaternionValues.Get()[i];
        kinetra::float4& value = values.m_QuaternionValues.Get()[i];
        if (c >= 0)
            value = kinetra::float4{Sample(s, n, c), Sample(s, n, c + 1), Sample(s, n, c + 2), Sample(s, n, c + 3)};
        else if (e >= 0)
        {
            const int32_t order = tables.eulerOrders[i];
            const Vector3f angles(Sample(s, n, e), Sample(s, n, e + 1), Sample(s, n, e + 2));
            const Quaternionf q =
                EulerToQuaternion(angles * kDegreesToRadians,
                                  RotationOrder(order >= 0 && order < kRotationOrderCount ? order : kRotationOrderZXY));
            value = kinetra::float4{q.x, q.y, q.z, q.w};
        }
        else if (defaults != nullptr && i < defaults->m_QuaternionCount)
            value = defaults->m_QuaternionValues.Get()[i];
        flag = c >= 0 || e >= 0 || defaults != nullptr ? 1 : 0;
    }
    const uint32_t scales = std::min(values.m_ScaleCount, mask.m_ScaleCount);
    for (uint32_t i = 0; i < scales; ++i)
    {
        const int32_t c = i < tables.scales.size() ? tables.scales[i] : -1;
        kinetra::float4& value = values.m_ScaleValues.Get()[i];
        if (c >= 0)
            value = kinetra::float4{Sample(s, n, c), Sample(s, n, c + 1), Sample(s, n, c + 2), 1};
        else if (defaults != nullptr && i < defaults->m_ScaleCount)
            value = defaults->m_ScaleValues.Get()[i];
        mask.m_ScaleValues.Get()[i] = c >= 0 || defaults != nullptr ? 1 : 0;
    }
    const uint32_t floats = std::min(values.m_FloatCount, mask.m_FloatCount);
    for (uint32_t i = 0; i < floats; ++i)
    {
        const int32_t c = i < tables.floats.size() ? tables.floats[i] : -1;
        float& value = values.m_FloatValues.Get()[i];
        if (c >= 0)
            value = Sample(s, n, c);
        else if (defaults != nullptr && i < defaults->m_FloatCount)
            value = defaults->m_FloatValues.Get()[i];
        mask.m_FloatValues.Get()[i] = c >= 0 || defaults != nullptr ? 1 : 0;
    }
    // Object-reference curves sample an index into the clip's object list;
    // the value is the instance ID of that object (0 outside the list).
    const uint32_t ints = std::min(values.m_IntCount, mask.m_IntCount);
    for (uint32_t i = 0; i < ints; ++i)
    {
        const int32_t c = i < tables.ints.size() ? tables.ints[i] : -1;
        int32_t& value = values.m_IntValues.Get()[i];
        if (c >= 0)
        {
            const int32_t index = int32_t(Sample(s, n, c));
            value =
                index >= 0 && size_t(index) < tables.objects.size() ? tables.objects[size_t(index)].GetInstanceID() : 0;
        }
        else if (defaults != nullptr && i < defaults->m_IntCount)
            value = defaults->m_IntValues.Get()[i];
        mask.m_IntValues.Get()[i] = c >= 0 || defaults != nullptr ? 1 : 0;
    }
}

// An additive layer wants the human pose as a difference from the clip's
// reference pose: the pose its stored reference values make (else its
// delta pose), mirrored with the clip. The muscles and the hands' values
// become differences; the goals carry nothing to add; the body stays
// relative to the clip's motion.
void SubtractReferencePose(const kinetra::ClipMuscleConstant& muscle, kinetra::HumanPose& pose)
{
    kinetra::HumanPose reference;
    kinetra::InitHumanPose(&reference);
    kinetra::ResetHumanPoseValues(reference);
    if (!muscle.m_ValueArrayReferencePose.empty())
        kinetra::HumanPoseFromValues(muscle, muscle.m_ValueArrayReferencePose.begin(),
                                     uint32_t(muscle.m_ValueArrayReferencePose.size()), reference);
    else
        kinetra::CopyHumanPose(reference, muscle.m_DeltaPose);
    if (muscle.m_Mirror)
        kinetra::MirrorHumanPose(reference);
    for (int i = 0; i < kinetra::kBodyDoFCount; ++i)
        pose.m_DoFArray[i] -= reference.m_DoFArray[i];
    for (int i = 0; i < kinetra::kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] -= reference.m_LeftHandPose.m_DoFArray[i];
        pose.m_RightHandPose.m_DoFArray[i] -= reference.m_RightHandPose.m_DoFArray[i];
    }
    for (kinetra::HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = kinetra::xform();
}
} // namespace

AnimationClipPlayable::AnimationClipPlayable()
{
    // Unanimated values are left to the layers below until a state asks
    // for its defaults.
    m_Instance.writeDefaultValues = false;
}

AnimationClipPlayable::~AnimationClipPlayable()
{
    FreeClipMemory();
}

void AnimationClipPlayable::PrepareFrame(const DirectorFrameData& frame)
{
    if (GetPlayState() == kPaused)
        return;
    if (frame.frameID == m_LastPreparedFrame)
        return;
    m_Instance.previousTime = m_Instance.time;
    m_Instance.time += m_Speed * float(frame.time - frame.previousTime);
    m_LastPreparedFrame = frame.frameID;
}

void AnimationClipPlayable::SetTime(double time)
{
    m_Instance.previousTime = m_Instance.time;
    m_Instance.time = float(time);
}

void AnimationClipPlayable::FreeClipMemory()
{
    kinetra::FreeClipCache(m_ClipMemory, m_Allocator);
    kinetra::FreeClipCache(m_MotionCache, m_Allocator);
    m_ClipMemory = nullptr;
    m_MotionCache = nullptr;
    m_Map.tables = nullptr;
    m_MuscleClip = nullptr;
    m_Binding = nullptr;
}

void AnimationClipPlayable::ReleaseGCHandle()
{
    if (m_Bound)
        FreeClipMemory();
    AnimationPlayable::ReleaseGCHandle();
}

void AnimationClipPlayable::ReleaseEvaluationMemory()
{
    if (m_Bound)
        FreeClipMemory();
    m_Bound = false;
}

void AnimationClipPlayable::BindEvaluationMemory(const AnimationBindingConstant& constant)
{
    if (m_Bound)
        return;
    for (uint32_t i = 0; m_Clip != nullptr && i < constant.clipCount; ++i)
    {
        const AnimationClipBinding& binding = constant.clipBindings[i];
        if (binding.clip != m_Clip)
            continue;
        const kinetra::ClipMuscleConstant* muscle = m_Clip->GetMuscleClip();
        if (muscle == nullptr || muscle->m_Clip.IsNull() || binding.tables == nullptr)
            continue;
        const kinetra::Clip& clip = *muscle->m_Clip.Get();
        const uint32_t curves =
            constant.useStoredCurveCounts ? binding.storedCurveCount : kinetra::GetClipCurveCount(clip);
        m_Binding = &binding;
        m_MuscleClip = muscle;
        m_ClipMemory = kinetra::AllocClipCache(clip, curves, m_Allocator);
        // Root motion samples the motion curves (a humanoid clip also its
        // body and feet) at other times than the pose, through a cache of
        // its own over every curve.
        if (kinetra::HasMotionCurves(*muscle) || constant.humanoid)
            m_MotionCache = kinetra::AllocClipCache(clip, kinetra::GetClipCurveCount(clip), m_Allocator);
        break;
    }
    m_Bound = true;
}

void AnimationClipPlayable::BuildSampleMap(const kinetra::ValueArray& values, const kinetra::ValueArrayMask& mask,
                                           uint32_t samples)
{
    SampleMap& map = m_Map;
    const ClipCurveTables& tables = *m_Binding->tables;
    map.tables = &tables;
    const uint32_t counts[6] = {values.m_PositionCount, values.m_QuaternionCount, values.m_ScaleCount,
                                values.m_FloatCount,    values.m_IntCount,        samples};
    std::copy(counts, counts + 6, map.counts);
    map.positions.clear();
    map.rotations.clear();
    map.scales.clear();
    map.floats.clear();
    map.masks.clear();
    map.valid = mask.m_PositionCount == values.m_PositionCount && mask.m_QuaternionCount == values.m_QuaternionCount &&
                mask.m_ScaleCount == values.m_ScaleCount && mask.m_FloatCount == values.m_FloatCount &&
                mask.m_IntCount == values.m_IntCount;
    map.masks.resize_initialized(values.m_PositionCount + values.m_QuaternionCount + values.m_ScaleCount +
                                     values.m_FloatCount + values.m_IntCount,
                                 0);
    uint8_t* flags = map.masks.data();
    auto add = [&](const dynamic_array<int16_t>& table, uint32_t count, uint32_t width, dynamic_array<uint32_t>& out)
    {
        for (uint32_t i = 0; i < count && i < table.size(); ++i)
        {
            const int32_t c = table[i];
            if (c < 0)
                continue;
            if (uint32_t(c) + width > samples)
                map.valid = false;
            out.push_back(i);
            out.push_back(uint32_t(c));
            flags[i] = 1;
        }
        flags += count;
    };
    add(tables.positions, values.m_PositionCount, 3, map.positions);
    add(tables.rotations, values.m_QuaternionCount, 4, map.rotations);
    add(tables.scales, values.m_ScaleCount, 3, map.scales);
    add(tables.floats, values.m_FloatCount, 1, map.floats);
    for (uint32_t i = 0; i < values.m_QuaternionCount && i < tables.eulerRotations.size(); ++i)
        map.valid = map.valid && tables.eulerRotations[i] < 0;
    for (uint32_t i = 0; i < values.m_IntCount && i < tables.ints.size(); ++i)
        map.valid = map.valid && tables.ints[i] < 0;
}

bool AnimationClipPlayable::EnsureSampleMap(const kinetra::ValueArray& values, const kinetra::ValueArrayMask& mask,
                                            uint32_t samples)
{
    const uint32_t counts[6] = {values.m_PositionCount, values.m_QuaternionCount, values.m_ScaleCount,
                                values.m_FloatCount,    values.m_IntCount,        samples};
    if (m_Map.tables != m_Binding->tables || !std::equal(counts, counts + 6, m_Map.counts))
        BuildSampleMap(values, mask, samples);
    return m_Map.valid;
}

// The mapped form of the writer above: the same values and mask, without
// per-value look-ups. False when the map does not serve this layout.
bool AnimationClipPlayable::WriteMappedSamples(const kinetra::ClipSampleBuffer& samples, kinetra::ValueArray& values,
                                               kinetra::ValueArrayMask& mask, const kinetra::ValueArray* defaults)
{
    const SampleMap& map = m_Map;
    const float* s = samples.m_Values.Get();
    if (!EnsureSampleMap(values, mask, samples.m_Count))
        return false;
    if (defaults != nullptr)
    {
        kinetra::FillValueArrayMask(mask, true);
        kinetra::CopyValueArray(*defaults, values);
    }
    else
    {
        const uint8_t* flags = map.masks.data();
        auto copy = [&](uint8_t* to, uint32_t count)
        {
            if (count != 0)
                std::memcpy(to, flags, count);
            flags += count;
        };
        copy(mask.m_PositionValues.Get(), values.m_PositionCount);
        copy(mask.m_QuaternionValues.Get(), values.m_QuaternionCount);
        copy(mask.m_ScaleValues.Get(), values.m_ScaleCount);
        copy(mask.m_FloatValues.Get(), values.m_FloatCount);
        copy(mask.m_IntValues.Get(), values.m_IntCount);
    }
    kinetra::float4* positions = values.m_PositionValues.Get();
    for (size_t k = 0; k < map.positions.size(); k += 2)
    {
        const float* c = s + map.positions[k + 1];
        positions[map.positions[k]] = kinetra::float4{c[0], c[1], c[2], 0};
    }
    kinetra::float4* rotations = values.m_QuaternionValues.Get();
    for (size_t k = 0; k < map.rotations.size(); k += 2)
    {
        const float* c = s + map.rotations[k + 1];
        rotations[map.rotations[k]] = kinetra::float4{c[0], c[1], c[2], c[3]};
    }
    kinetra::float4* scales = values.m_ScaleValues.Get();
    for (size_t k = 0; k < map.scales.size(); k += 2)
    {
        const float* c = s + map.scales[k + 1];
        scales[map.scales[k]] = kinetra::float4{c[0], c[1], c[2], 1};
    }
    float* floats = values.m_FloatValues.Get();
    for (size_t k = 0; k < map.floats.size(); k += 2)
        floats[map.floats[k]] = s[map.floats[k + 1]];
    return true;
}

void AnimationClipPlayable::Evaluate(const AnimationBindingConstant* constant, const AnimationEvaluationInput* input,
                                     EvaluationOutput* output)
{
    const bool rootMotion = constant->rootMotion || constant->humanoid;
    const bool skipDefaults = !m_Instance.writeDefaultValues;
    // The samples live only through this evaluation, in the thread's
    // temporary memory.
    EvaluationScratch& scratch = EvaluationScratch::OfThisThread();
    EvaluationScratch::Scope scope(scratch);
    kinetra::ClipSampleBuffer* buffer = nullptr;
    if (m_MuscleClip != nullptr && m_ClipMemory != nullptr)
        buffer = kinetra::AllocClipSampleBuffer(*m_MuscleClip->m_Clip.Get(), scratch);
    struct FreeBuffer
    {
        kinetra::ClipSampleBuffer* buffer;
        EvaluationScratch& scratch;
        ~FreeBuffer() { kinetra::FreeClipSampleBuffer(buffer, scratch); }
    } freeBuffer{buffer, scratch};
    if (buffer == nullptr)
    {
        if (skipDefaults)
            kinetra::FillValueArrayMask(*output->mask, false);
        else
        {
            kinetra::FillValueArrayMask(*output->mask, true);
            const kinetra::ValueArray* defaults =
                input->defaultValues != nullptr ? input->defaultValues : constant->defaultValues;
            if (defaults != nullptr)
                kinetra::CopyValueArray(*defaults, *output->values);
        }
        if (rootMotion && output->motion != nullptr)
            ResetRootMotion(*output->motion);
        // Nothing of an earlier evaluation stays in the output's poses.
        if (constant->humanoid)
            for (kinetra::HumanPose* pose : {output->humanPose, output->bodyPose})
                if (pose != nullptr)
                    kinetra::ResetHumanPoseValues(*pose);
        return;
    }
    const kinetra::ClipMuscleConstant& muscle = *m_MuscleClip;
    const kinetra::Clip& clip = *muscle.m_Clip.Get();
    const kinetra::ClipMotionInput motionInput = MotionInputOf(m_Instance, m_Clip->GetDuration(), input->frame);
    const kinetra::ClipTimes times = kinetra::MapClipTimes(muscle, motionInput);
    const float time = times.clipTime;

    kinetra::SampleClipCurves(clip, time, *m_ClipMemory, *buffer);
    const kinetra::ValueArray* defaults = nullptr;
    if (!skipDefaults)
        defaults = input->defaultValues != nullptr ? input->defaultValues : constant->defaultValues;
    if (!WriteMappedSamples(*buffer, *output->values, *output->mask, defaults))
        WriteSamplesToValues(*m_Binding->tables, buffer->m_Values.Get(), buffer->m_Count, *output->values,
                             *output->mask, defaults);
    const bool human = constant->humanoid && output->humanPose != nullptr;
    // A humanoid avatar's clip also gives the human pose (the muscles, and
    // the body and goals relative to the clip's motion transform) and the
    // motion of that transform from the previous time to this one.
    kinetra::RootMotionFrame frame;
    bool reRooted = false;
    if (human && m_MotionCache != nullptr)
    {
        kinetra::SamplePreviousHumanMotion(muscle, motionInput, frame, *m_MotionCache);
        kinetra::EvaluateHumanClip(muscle, motionInput, buffer->m_Values.Get(), frame, *output->humanPose,
                                   *m_MotionCache);
    }
    else if (human)
        kinetra::HumanPoseFromValues(muscle, buffer->m_Values.Get(), buffer->m_Count, *output->humanPose);
    if (human && input->additive)
        SubtractReferencePose(muscle, *output->humanPose);
    if (human && output->bodyPose != nullptr)
        kinetra::CopyHumanPose(*output->bodyPose, *output->humanPose);
    else if (constant->rootMotion && m_MotionCache != nullptr && !input->additive)
    {
        // The root's displacement from the previous clip time to this one,
        // with the whole clip's displacement for each loop crossed.
        kinetra::EvaluateGenericRootMotion(muscle, motionInput, frame, *m_MotionCache);
        // The root-motion node's own values no longer carry that motion.
        ReRootMotionNodeValues(*constant, frame.motionX, *output->values);
        reRooted = HasGenericRootMotionNode(*constant);
    }

    if (rootMotion && output->motion != nullptr)
    {
        RootMotionRecord& motion = *output->motion;
        ResetRootMotion(motion);
        if (!input->additive)
        {
            // A displacement, unless the Animator blends velocities.
            const bool velocity = input->frame != nullptr && input->frame->applyAsVelocity;
            const float dt = velocity ? 1.0f : frame.deltaTime;
            motion.linear = Vector3f(frame.velocity.x, frame.velocity.y, frame.velocity.z) * dt;
            motion.angular = Vector3f(frame.angularVelocity.x, frame.angularVelocity.y, frame.angularVelocity.z) * dt;
        }
        // An additive pose moves nothing: its motion record stays reset.
        if (human && !input->additive)
        {
            motion.human = frame;
            const kinetra::xform& body = output->humanPose->m_RootX;
            motion.bodyPosition = Vector3f(body.t.x, body.t.y, body.t.z);
            motion.bodyRotation = Quaternionf(body.q.x, body.q.y, body.q.z, body.q.w);
        }
        // A humanoid clip whose height is baked into the pose leaves the
        // body to gravity; others follow their root.
        const bool rootNode = constant->avatar != nullptr && constant->avatar->m_RootMotionNodeIndex != -1;
        motion.gravityWeight = human || rootNode ? (muscle.m_LoopBlendPositionY ? 1.0f : 0.0f) : 1.0f;
        if (constant->gravityWeightIndex >= 0 && uint32_t(constant->gravityWeightIndex) < output->mask->m_FloatCount &&
            output->mask->m_FloatValues.Get()[constant->gravityWeightIndex] != 0)
            motion.gravityWeight = output->values->m_FloatValues.Get()[constant->gravityWeightIndex];
    }
    CorrectValues(*constant, input->additive, times.phase, reRooted ? &frame : nullptr, *output);
}

// An additive layer adds what its clip changes from the clip's reference
// values; a loop-blended clip spreads the difference between its last and
// first values over each cycle, so that the cycle closes. A value the clip
// does not animate keeps no difference (its three values are its own).
void AnimationClipPlayable::CorrectValues(const AnimationBindingConstant& constant, bool additive, float phase,
                                          const kinetra::RootMotionFrame* reRoot, EvaluationOutput& output)
{
    const kinetra::ClipMuscleConstant& muscle = *m_MuscleClip;
    const bool loopBlend = muscle.m_LoopTime && muscle.m_LoopBlend;
    if ((!additive && !loopBlend) || constant.values == nullptr)
        return;
    kinetra::memory::KinetraAllocator scratch(MemLabel::TempAlloc);
    kinetra::ValueArray* start = kinetra::AllocValueArray(*constant.values, scratch);
    kinetra::ValueArray* stop = kinetra::AllocValueArray(*constant.values, scratch);
    kinetra::ValueArray* reference = kinetra::AllocValueArray(*constant.values, scratch);
    for (kinetra::ValueArray* values : {start, stop, reference})
        kinetra::CopyValueArray(*output.values, *values);
    kinetra::BindClipStartStopValues(muscle, ValueBindingOf(*m_Binding->tables), *output.mask, *start, *stop,
                                     *reference);
    // The first and last values lose the motion as the current ones did.
    if (reRoot != nullptr)
    {
        ReRootMotionNodeValues(constant, reRoot->motionStartX, *start);
        ReRootMotionNodeValues(constant, reRoot->motionStopX, *stop);
    }
    if (additive)
        kinetra::SubtractValueArray(*reference, *output.values, *output.mask);
    if (loopBlend)
        kinetra::AddValueArrayDifference(*start, *stop, *output.values, *output.mask, phase);
    for (kinetra::ValueArray* values : {start, stop, reference})
        kinetra::FreeValueArray(values, scratch);
}

void AnimationClipPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectAnimationClips(clips);
}

void AnimationClipPlayable::GatherClipInfos(dynamic_array<AnimationClipInfo>& infos, float weight)
{
    const uint32_t flags = m_Instance.eventCode;
    if (m_Clip != nullptr && !m_Clip->GetEvents().empty() && (weight > 0 || (flags & 3) != 0))
    {
        AnimationClipInfo info;
        info.clip = m_Clip;
        info.layer = 0;
        info.clipInstanceID = m_Clip->GetInstanceID();
        info.weight = weight;
        info.stateFullPathID = m_Instance.fullPathID;
        info.stateMachine = m_Instance.memory;
        // The sign tells the event walk which way the clip plays: the clip's
        // own phase flip times the state's speed parameter, and for a node a
        // script plays, the sign of its own speed (its time runs backwards).
        info.cycleSpeed = m_Instance.speed * m_Instance.speedModifier * (m_Speed < 0 ? -1.0f : 1.0f);
        const kinetra::ClipMuscleConstant* muscle = m_Clip->GetMuscleClip();
        float d = m_Clip->GetDuration();
        if (d == 0)
            d = 1;
        const bool loop = muscle != nullptr && muscle->m_LoopTime;
        const float start = muscle != nullptr ? muscle->m_StartTime : 0.0f;
        const float stop = muscle != nullptr ? muscle->m_StopTime : d;
        const float offset = (muscle != nullptr ? muscle->m_CycleOffset : 0.0f) + m_Instance.cycleOffset;
        // Clip times within the clip, as sampled: a crossed loop shows as the
        // time lying before the previous one.
        const float normalized = m_Instance.time / d;
        const bool negative = normalized < 0;
        float phase = 0, cycles = 0;
        info.previousTime = kinetra::ClipTimeFromNormalized(loop, phase, cycles, negative, m_Instance.previousTime / d,
                                                            start, stop, offset, m_Instance.speed);
        info.time = kinetra::ClipTimeFromNormalized(loop, phase, cycles, negative, normalized, start, stop, offset,
                                                    m_Instance.speed);
        // A state entered this evaluation also fires what lies at its
        // starting time, whichever end it starts from.
        bool startAdjusted = false;
        if ((flags & 1) != 0)
        {
            startAdjusted = true;
            if (info.time == 0 || info.previousTime == 0)
                info.previousTime = -0.000001f;
            else if (info.time == 1 || info.previousTime == 1)
                info.previousTime = 1.000001f;
            else
                startAdjusted = false;
        }
        // A looping state left this evaluation fires nothing past the point
        // where the transition that left it ended.
        if (!startAdjusted && (flags & 2) != 0 && loop)
        {
            const float exitStart = m_Instance.transitionStartTime;
            const float end = kinetra::ClipTimeFromNormalized(true, phase, cycles, exitStart < 0, exitStart, start,
                                                              stop, offset, m_Instance.speed) +
                              m_Instance.transitionClipSeconds;
            if (stop >= end)
            {
                info.time = end;
                if (end < info.previousTime)
                    info.previousTime = end;
            }
        }
        infos.push_back(info);
    }
    AnimationPlayable::GatherClipInfos(infos, weight);
}

Object* AnimationClipPlayable::GetAsset() const
{
    return m_Clip;
}
