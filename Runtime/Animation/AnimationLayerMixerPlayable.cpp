/*
 * Evaluates the input ports as layers and lays each one over the result so far by weight, either
 * overriding or adding. Binding allocates one kept output per port. Evaluate fills these in port
 * order, or a single temporary output when the kept ones do not match the port count. Each layer's
 * values, human pose, body pose and root motion are then blended into the caller's output under
 * that layer's masks. A lone input takes a shorter path that evaluates straight into the caller's
 * output. The release methods drop the kept outputs, and the next bind allocates them again.
 */
#include "Runtime/Animation/AnimationLayerMixerPlayable.h"

#include <cmath>

#include "Runtime/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Kinetra/Human/HumanPose.h"

namespace
{
// The layer's root motion laid over the output's by weight.
void BlendMotion(RootMotionRecord& output, const RootMotionRecord& layer, float weight, bool human,
                 const kinetra::HumanPoseMask& mask)
{
    // The human frame gets the weight as it came; only the generic fields below use the clamped
    // one.
    if (human)
        kinetra::BlendRootMotionFrame(output.human, layer.human, false, true, mask, weight);
    // Capped so that a weight above 1 replaces the output instead of overshooting it: going from 0
    // to 1, weight 0.25 gives 0.25 and weight 1.5 gives 1. There is no lower clamp, because
    // Evaluate skips layers whose weight is not positive.
    const float w = weight < 1 ? weight : 1.0f;
    output.linear = output.linear + (layer.linear - output.linear) * w;
    output.angular = output.angular + (layer.angular - output.angular) * w;
    output.bodyPosition = output.bodyPosition + (layer.bodyPosition - output.bodyPosition) * w;
    output.gravityWeight = output.gravityWeight + (layer.gravityWeight - output.gravityWeight) * w;
}
void BlendHumanPose(kinetra::HumanPose& output, const kinetra::HumanPose& layer, const kinetra::HumanPoseMask& mask,
                    bool additive, float weight)
{
    if (additive)
        kinetra::AddHumanPoseMasked(output, layer, mask, weight);
    else
        kinetra::BlendHumanPoseMasked(output, layer, mask, weight);
}
// The layer's human mask (the input's when the layer has none), with the
// hands' muscles only for the hands the avatar has.
kinetra::HumanPoseMask HumanMaskOf(const AnimationLayerRecord& layer, const AnimationEvaluationInput* input,
                                   const kinetra::AvatarConstant* avatar)
{
    // Taken by value: the hand bits cleared below must not reach the layer's own mask or the
    // shared full mask that HumanoidMaskOf can return.
    kinetra::HumanPoseMask mask = layer.humanoidMask != nullptr ? *layer.humanoidMask : HumanoidMaskOf(input);
    const kinetra::Human* human = avatar != nullptr ? avatar->m_HumanConstant.Get() : nullptr;
    // Without an avatar or its human, both hands are masked out as well.
    if (human == nullptr || !human->m_LeftHandEnabled)
        mask.Set(kinetra::kMaskLeftHand, false);
    if (human == nullptr || !human->m_RightHandEnabled)
        mask.Set(kinetra::kMaskRightHand, false);
    return mask;
}
} // namespace

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    FreeLayerOutputs();
}

bool AnimationLayerMixerPlayable::SetInputConnection(Playable* source, int port)
{
    if (!AnimationPlayable::SetInputConnection(source, port))
        return false;
    // Keeps one record per port, because Evaluate indexes m_Layers by port number. If the port
    // count has changed, the kept outputs no longer match it, and Evaluate works with a temporary
    // output until the next bind allocates new ones.
    m_Layers.resize_initialized(size_t(GetInputCount()), AnimationLayerRecord());
    return true;
}

void AnimationLayerMixerPlayable::FreeLayerOutputs()
{
    for (EvaluationOutput* output : m_LayerOutputs)
        FreeEvaluationOutput(output, m_Allocator);
    // Emptying the list lets the destructor run after a release without freeing the outputs twice.
    m_LayerOutputs.clear();
}

void AnimationLayerMixerPlayable::ReleaseGCHandle()
{
    // Has to come before the base call, which clears m_Bound.
    if (m_Bound)
        FreeLayerOutputs();
    AnimationPlayable::ReleaseGCHandle();
}

void AnimationLayerMixerPlayable::ReleaseEvaluationMemory()
{
    if (m_Bound)
        FreeLayerOutputs();
    m_Bound = false;
    AnimationPlayable::ReleaseEvaluationMemory();
}

void AnimationLayerMixerPlayable::BindEvaluationMemory(const AnimationBindingConstant& constant)
{
    // Allocates only on the first bind after a release. Binding an already bound mixer leaves its
    // outputs and their contents alone.
    if (m_KeepLayerOutputs && !m_Bound && constant.values != nullptr)
    {
        const size_t count = size_t(GetInputCount());
        if (count != m_LayerOutputs.size())
        {
            FreeLayerOutputs();
            // A failed allocation is stored as null, so that index and port stay equal; Evaluate
            // skips such a layer.
            for (size_t i = 0; i < count; ++i)
                m_LayerOutputs.push_back(AllocEvaluationOutput(*constant.values,
                                                               constant.rootMotion || constant.humanoid, m_Allocator,
                                                               constant.humanoid, NeedsBodyPose(constant)));
        }
        // Gives every kept output defined values before its layer is first evaluated, since a
        // layer with no weight may not be evaluated for a long time.
        for (EvaluationOutput* output : m_LayerOutputs)
            if (output != nullptr && constant.defaultValues != nullptr)
                kinetra::CopyValueArray(*constant.defaultValues, *output->values);
    }
    m_Bound = true;
}

void AnimationLayerMixerPlayable::Evaluate(const AnimationBindingConstant* constant,
                                           const AnimationEvaluationInput* input, EvaluationOutput* output)
{
    const bool rootMotion = constant->rootMotion || constant->humanoid;
    // False after ports were added since the bind, and also when keeping is switched off.
    const bool kept = m_KeepLayerOutputs && m_LayerOutputs.size() == size_t(GetInputCount());
    auto layerInput = [&](size_t i)
    {
        // Each layer gets its own copy of the input, so one layer's additive flag and mask do not
        // carry over to the next.
        AnimationEvaluationInput layer = *input;
        layer.additive = i < m_Layers.size() && m_Layers[i].additive;
        if (i < m_Layers.size() && m_Layers[i].humanoidMask != nullptr)
            layer.humanoidMask = m_Layers[i].humanoidMask;
        // The first layer's kept values become the defaults. As ports run in order, later layers
        // see what port 0 wrote in this same evaluation, or its older values if port 0 was
        // skipped.
        layer.defaultValues = kept && m_LayerOutputs[0] != nullptr ? m_LayerOutputs[0]->values : nullptr;
        return layer;
    };
    // With one port there is nothing to lay over, so the node writes directly into the caller's
    // output. The port's weight is not read, and the mask keeps its usual sense: a set flag means
    // a written value.
    if (GetInputCount() == 1)
    {
        const AnimationEvaluationInput layer = layerInput(0);
        if (AnimationPlayable* node = GetAnimationInput(0))
            node->Evaluate(constant, &layer, output);
        if (!m_Layers.empty() && m_Layers[0].valueMask != nullptr)
            kinetra::AndValueArrayMask(*output->mask, *m_Layers[0].valueMask);
        // The parts the layer does not animate are left at rest.
        if (constant->humanoid && output->humanPose != nullptr && !m_Layers.empty() &&
            m_Layers[0].humanoidMask != nullptr && !kinetra::IsFullHumanPoseMask(*m_Layers[0].humanoidMask))
        {
            // The masked copy writes into the pose it would otherwise be reading, hence the
            // separate source.
            const kinetra::HumanPose evaluated = *output->humanPose;
            kinetra::CopyHumanPoseMasked(*output->humanPose, evaluated, *m_Layers[0].humanoidMask);
        }
        // Done last, so that the kept output holds the masked result that GetLayerOutput hands
        // out.
        if (kept && m_LayerOutputs[0] != nullptr)
            CopyEvaluationOutput(*output, *m_LayerOutputs[0], rootMotion);
        return;
    }

    // While the layers blend, a set flag means that no layer wrote the value.
    kinetra::FillValueArrayMask(*output->mask, true);
    if (rootMotion && output->motion != nullptr)
        ResetRootMotion(*output->motion);
    kinetra::memory::KinetraAllocator temporary(MemLabel::TempAlloc);
    EvaluationOutput* shared = nullptr;
    // One output is enough for all layers, because each is blended before the next is evaluated.
    if (!kept && constant->values != nullptr)
        shared = AllocEvaluationOutput(*constant->values, rootMotion, temporary, constant->humanoid,
                                       NeedsBodyPose(*constant));
    const bool human = constant->humanoid && output->humanPose != nullptr;
    if (human)
        kinetra::ResetHumanPoseValues(*output->humanPose);
    if (human && output->bodyPose != nullptr)
        kinetra::ResetHumanPoseValues(*output->bodyPose);
    for (int i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* node = GetAnimationInput(i);
        const float w = GetInput(i).weight;
        EvaluationOutput* layerOutput = kept ? m_LayerOutputs[size_t(i)] : shared;
        // Written as !(w > 0) so that a NaN weight is skipped too. A skipped layer's kept output
        // still holds its previous evaluation.
        if (node == nullptr || !(w > 0) || layerOutput == nullptr)
            continue;
        const AnimationEvaluationInput layer = layerInput(size_t(i));
        // Clears the flags of the previous evaluation or, with the shared output, of the previous
        // layer; otherwise stale values would count as written.
        ClearEvaluationOutput(*layerOutput, rootMotion);
        node->Evaluate(constant, &layer, layerOutput);
        const AnimationLayerRecord& record = m_Layers[size_t(i)];
        // Must precede the blend, which reads this mask to learn what the layer may write.
        if (record.valueMask != nullptr)
            kinetra::AndValueArrayMask(*layerOutput->mask, *record.valueMask);
        const kinetra::ValueArray& base =
            constant->defaultValues != nullptr ? *constant->defaultValues : *layerOutput->values;
        kinetra::BlendValueArrayLayer(base, *layerOutput->values, *layerOutput->mask, record.additive, *output->values,
                                      *output->mask, w);
        const kinetra::HumanPoseMask mask = HumanMaskOf(record, input, constant->avatar);
        if (human && layerOutput->humanPose != nullptr)
            BlendHumanPose(*output->humanPose, *layerOutput->humanPose, mask, record.additive, w);
        // The body pose follows only the layers that animate the body's root.
        if (human && output->bodyPose != nullptr && layerOutput->bodyPose != nullptr && mask.Test(kinetra::kMaskRoot))
            BlendHumanPose(*output->bodyPose, *layerOutput->bodyPose, mask, record.additive, w);
        // A generic rig's motion comes from the layers that carry it, a
        // human's from the layers whose mask has the root.
        const bool motion = (record.flags != 0 && constant->rootMotion) || (human && mask.Test(kinetra::kMaskRoot));
        // Additive layers leave the root motion alone, whatever their flags or mask say.
        if (!record.additive && rootMotion && output->motion != nullptr && layerOutput->motion != nullptr && motion)
            BlendMotion(*output->motion, *layerOutput->motion, w, human, mask);
    }
    // Null when the kept outputs were used, which FreeEvaluationOutput accepts.
    FreeEvaluationOutput(shared, temporary);
    // Returns to the meaning callers expect, where a set flag marks a written value. A value that
    // no layer wrote still has its flag set from the fill above and ends up clear.
    kinetra::InvertValueArrayMask(*output->mask);
}
