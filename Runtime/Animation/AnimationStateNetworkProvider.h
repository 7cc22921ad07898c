// The animation module's side of the networking's state provider.
#pragma once

#include "Runtime/Core/Modules/AnimationStateNetworkProvider.h"

// Publishes the module's provider, or clears the slot.
void PublishAnimationStateNetworkProvider(bool publish);
