// Animation layers: each input port is a layer, evaluated in port order and
// laid over the layers before it by its weight, overriding them or adding
// to them. A layer may carry a value mask; the mixer keeps the last output
// of every layer, whose first serves the others as default values and from
// which pose playables capture.
#pragma once

#include "Runtime/Animation/AnimationPlayable.h"

namespace kinetra
{
struct HumanPoseMask;
}

struct AnimationLayerRecord
{
    // Non-zero when the layer carries the root motion of a generic rig.
    uint8_t flags = 0;
    bool additive = false;
    // The values the layer may write; null for all of them.
    const kinetra::ValueArrayMask* valueMask = nullptr;
    // The parts of a human pose the layer animates; null for all of them.
    const kinetra::HumanPoseMask* humanoidMask = nullptr;
};

class AnimationLayerMixerPlayable final : public AnimationPlayable
{
public:
    ~AnimationLayerMixerPlayable() override;

    bool SetInputConnection(Playable* source, int port) override;
    void ReleaseGCHandle() override;
    // The layer outputs follow the value layout, so a rebind makes them anew.
    void ReleaseEvaluationMemory() override;
    void BindEvaluationMemory(const AnimationBindingConstant& constant) override;
    void Evaluate(const AnimationBindingConstant* constant, const AnimationEvaluationInput* input,
                  EvaluationOutput* output) override;

    // Callers pass valid indices.
    AnimationLayerRecord* GetLayer(unsigned index) { return &m_Layers[index]; }
    size_t GetLayerRecordCount() const { return m_Layers.size(); }
    EvaluationOutput* GetLayerOutput(size_t index) const
    {
        return index < m_LayerOutputs.size() ? m_LayerOutputs[index] : nullptr;
    }
    void SetKeepLayerOutputs(bool keep) { m_KeepLayerOutputs = keep; }

private:
    void FreeLayerOutputs();

    dynamic_array<EvaluationOutput*> m_LayerOutputs{MemLabel::DynamicArray};
    dynamic_array<AnimationLayerRecord> m_Layers{MemLabel::DynamicArray};
    bool m_KeepLayerOutputs = true;
};
