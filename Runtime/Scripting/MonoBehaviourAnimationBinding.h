// The animation binding of a script behaviour's enabled flag ("m_Enabled"),
// registered with the animation module for the behaviour class while that
// class is initialised: a curve reads 1 for enabled and 0 for disabled, and
// a sampled value further than 0.001 from 0 enables the behaviour.
#pragma once

#include <cstdint>

class IAnimationBinding;

// The binding type of the enabled flag among the custom binding types.
constexpr int32_t kMonoBehaviourEnabledBinding = 24;

const IAnimationBinding& GetMonoBehaviourEnabledBinding();
// Without the animation module neither does anything.
void RegisterMonoBehaviourAnimationBinding();
void UnregisterMonoBehaviourAnimationBinding();
