// The kit's built-in effect units: biquad low- and high-pass filters, a
// feedback echo, a three-tap chorus, a soft-clipping distortion and a
// comb/all-pass room reverb. Each works in place on interleaved blocks at the
// output's rate and reads its parameters from the unit every block, so a
// parameter change takes effect at the next block.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/audiokit/AudioKit.h"

namespace akit {
// The widest output the kit mixes (7.1).
constexpr int kMaxEffectChannels = 8;

struct EffectParameter {
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
};

class KitEffect {
public:
    virtual ~KitEffect() = default;
    virtual void Process(float* block, unsigned int frames, int channels, int rate, const float* parameters) = 0;
    // Forgets the signal heard so far (the unit left the graph or was reset).
    virtual void Reset() = 0;
};

// The parameter table of a built-in type; empty for types the kit lacks.
const std::vector<EffectParameter>& EffectParameters(FMOD_DSP_TYPE type);
const char* EffectName(FMOD_DSP_TYPE type);
// Null for types that are not effects (the mixer unit) or unknown types.
KitEffect* CreateEffect(FMOD_DSP_TYPE type);
void DestroyEffect(KitEffect* effect);
}
