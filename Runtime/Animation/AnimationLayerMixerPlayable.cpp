#include "Runtime/Animation/AnimationLayerMixerPlayable.h"

#include <cmath>

namespace
{
// The layer's root motion laid over the output's by weight.
void BlendMotion(RootMotionRecord& output, const RootMotionRecord& layer, float weight)
{
    const float w = weight < 1 ? weight : 1.0f;
    output.linear = output.linear + (layer.linear - output.linear) * w;
    output.angular = output.angular + (layer.angular - output.angular) * w;
    output.bodyPosition = output.bodyPosition + (layer.bodyPosition - output.bodyPosition) * w;
    output.gravityWeight = output.gravityWeight + (layer.gravityWeight - output.gravityWeight) * w;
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
    m_Layers.resize_initialized(size_t(GetInputCount()), AnimationLayerRecord());
    return true;
}

void AnimationLayerMixerPlayable::FreeLayerOutputs()
{
    for (EvaluationOutput* output : m_LayerOutputs)
        FreeEvaluationOutput(output, m_Allocator);
    m_LayerOutputs.clear();
}

void AnimationLayerMixerPlayable::ReleaseGCHandle()
{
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
    if (m_KeepLayerOutputs && !m_Bound && constant.values != nullptr)
    {
        const size_t count = size_t(GetInputCount());
        if (count != m_LayerOutputs.size())
        {
            FreeLayerOutputs();
            for (size_t i = 0; i < count; ++i)
                m_LayerOutputs.push_back(
                    AllocEvaluationOutput(*constant.values, constant.rootMotion || constant.humanoid, m_Allocator));
        }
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
    const bool kept = m_KeepLayerOutputs && m_LayerOutputs.size() == size_t(GetInputCount());
    auto layerInput = [&](size_t i)
    {
        AnimationEvaluationInput layer = *input;
        layer.additive = i < m_Layers.size() && m_Layers[i].additive;
        layer.defaultValues = kept && m_LayerOutputs[0] != nullptr ? m_LayerOutputs[0]->values : nullptr;
        return layer;
    };
    if (GetInputCount() == 1)
    {
        const AnimationEvaluationInput layer = layerInput(0);
        if (AnimationPlayable* node = GetAnimationInput(0))
            node->Evaluate(constant, &layer, output);
        if (!m_Layers.empty() && m_Layers[0].valueMask != nullptr)
            kinetra::AndValueArrayMask(*output->mask, *m_Layers[0].valueMask);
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
    if (!kept && constant->values != nullptr)
        shared = AllocEvaluationOutput(*constant->values, rootMotion, temporary);
    for (int i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* node = GetAnimationInput(i);
        const float w = GetInput(i).weight;
        EvaluationOutput* layerOutput = kept ? m_LayerOutputs[size_t(i)] : shared;
        if (node == nullptr || !(w > 0) || layerOutput == nullptr)
            continue;
        const AnimationEvaluationInput layer = layerInput(size_t(i));
        ClearEvaluationOutput(*layerOutput, rootMotion);
        node->Evaluate(constant, &layer, layerOutput);
        const AnimationLayerRecord& record = m_Layers[size_t(i)];
        if (record.valueMask != nullptr)
            kinetra::AndValueArrayMask(*layerOutput->mask, *record.valueMask);
        const kinetra::ValueArray& base =
            constant->defaultValues != nullptr ? *constant->defaultValues : *layerOutput->values;
        kinetra::BlendValueArrayLayer(base, *layerOutput->values, *layerOutput->mask, record.additive, *output->values,
                                      *output->mask, w);
        if (!record.additive && rootMotion && output->motion != nullptr && layerOutput->motion != nullptr &&
            record.flags != 0 && constant->rootMotion)
            BlendMotion(*output->motion, *layerOutput->motion, w);
    }
    FreeEvaluationOutput(shared, temporary);
    kinetra::InvertValueArrayMask(*output->mask);
}
