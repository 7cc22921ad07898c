// Sends one animation event to the scripts of the GameObject that plays it:
// every live script behaviour on that GameObject whose class (or a base)
// has a method of the event's name, in component order. Nothing else is
// called: not children, not parents, not other kinds of component.
#pragma once

#include "Runtime/Animation/AnimationEvent.h"

namespace Kovex
{
class Component;
}

// False when the owner's GameObject is not active (nothing is called).
bool FireEvent(AnimationEvent& event, Kovex::Component& owner, AnimationState* stateSender, const void* stateInfo,
               const void* clipInfo);

// Replaces the script dispatch (tests record what would be called).
typedef bool (*AnimationEventSink)(AnimationEvent& event, Kovex::Component& owner);
void SetAnimationEventSink(AnimationEventSink sink);
