// The leaf of an Animator's playable tree: one AnimationClip evaluated at
// the node's own time into the evaluation output, with the clip's root
// motion. The state machines create one per clip of a state, keep it paused
// and write its time; a playing node advances its own time with the graph.
#pragma once

#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Kinetra/StateMachine/StatePlayables.h"

namespace kinetra
{
struct ClipMuscleConstant;
}

class AnimationClipPlayable final : public AnimationPlayable
{
public:
    AnimationClipPlayable();
    ~AnimationClipPlayable() override;

    void PrepareFrame(const DirectorFrameData& frame) override;
    void SetTime(double time) override;
    double GetTime() const override { return m_Instance.time; }
    void ReleaseGCHandle() override;

    void BindEvaluationMemory(const AnimationBindingConstant& constant) override;
    void Evaluate(const AnimationBindingConstant* constant, const AnimationEvaluationInput* input,
                  EvaluationOutput* output) override;
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override;
    void GatherClipInfos(dynamic_array<AnimationClipInfo>& infos, float weight) override;
    void ReleaseEvaluationMemory() override;
    Object* GetAsset() const override;
    // The event code the state machines give the clip (bit 0: its state
    // was entered, bit 1: left; 128: an input of weight 0).
    void SetClipFlags(int32_t flags) override { m_Instance.eventCode = uint32_t(flags); }

    void SetClip(AnimationClip* clip) { m_Clip = clip; }
    AnimationClip* GetClip() const { return m_Clip; }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetPreviousTime() const { return m_Instance.previousTime; }
    // What the state machines write: time, cycle speed, mirror, offsets,
    // the state's identity and whether defaults are written.
    kinetra::ClipInstance& GetInstance() { return m_Instance; }
    bool IsClipMemoryBound() const { return m_ClipMemory != nullptr; }

    // Per kind, (value, first sample) pairs of the animated values and the
    // mask they make, built for one value layout and sample count.
    struct SampleMap
    {
        dynamic_array<uint32_t> positions{MemLabel::Animation};
        dynamic_array<uint32_t> rotations{MemLabel::Animation};
        dynamic_array<uint32_t> scales{MemLabel::Animation};
        dynamic_array<uint32_t> floats{MemLabel::Animation};
        dynamic_array<uint8_t> masks{MemLabel::Animation};
        const ClipCurveTables* tables = nullptr;
        uint32_t counts[6] = {};
        // Whether every animated value reads samples inside the buffer and
        // no value needs the full writer (Euler rotations, object curves).
        bool valid = false;
    };

private:
    void FreeClipMemory();
    // reRoot: the motion transforms the root-motion node was re-rooted
    // under, or null.
    void CorrectValues(const AnimationBindingConstant& constant, bool additive, float phase,
                       const kinetra::RootMotionFrame* reRoot, EvaluationOutput& output);
    bool EnsureSampleMap(const kinetra::ValueArray& values, const kinetra::ValueArrayMask& mask, uint32_t samples);
    void BuildSampleMap(const kinetra::ValueArray& values, const kinetra::ValueArrayMask& mask, uint32_t samples);
    bool WriteMappedSamples(const kinetra::ClipSampleBuffer& samples, kinetra::ValueArray& values,
                            kinetra::ValueArrayMask& mask, const kinetra::ValueArray* defaults);

    const kinetra::ClipMuscleConstant* m_MuscleClip = nullptr;
    const AnimationClipBinding* m_Binding = nullptr;
    kinetra::ClipCache* m_ClipMemory = nullptr;
    // Over every curve, for the motion curves at the previous time.
    kinetra::ClipCache* m_MotionCache = nullptr;
    kinetra::ClipInstance m_Instance;
    AnimationClip* m_Clip = nullptr;
    float m_Speed = 1;
    int32_t m_LastPreparedFrame = -1;
    SampleMap m_Map;
};
