// What the legacy networking synchronises of an observed Animation
// component: one record per state, in the order of its states. The
// animation module publishes the provider in the module slot from start-up
// to clean-up; without it the networking leaves animation alone. The
// networking stands beside the animation module, so it hands the observed
// component over as a component and the module takes it as its Animation.
#pragma once

#include <cstdint>

namespace Kovex
{
class Component;
}

struct AnimationStateRecord
{
    bool enabled = false;
    float weight = 0;
    float time = 0;
};

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    // Builds the states when needed.
    virtual int32_t GetStateCount(Kovex::Component& animation) = 0;
    // Records and states beyond the component's state count are left alone:
    // the count a peer's message carries need not match this component.
    virtual void WriteStates(Kovex::Component& animation, AnimationStateRecord* records, int32_t count) = 0;
    virtual void ReadStates(Kovex::Component& animation, const AnimationStateRecord* records, int32_t count) = 0;
};
