// Which of a clip's events an Animator fires between two evaluations, and
// in which order. The times are clip times (wrapped into the clip), so a
// loop crossed between them shows as the current time lying before the
// previous one; an event fires at most once per evaluation.
#pragma once

#include <functional>

#include "Runtime/Animation/AnimationClip.h"

namespace Kovex
{
class Component;
}

// Visits the events passed from `from` to `to`, playing forwards or in
// reverse. The event list is read again after every visit (a handler may
// change it), over the count it had when the walk began.
void VisitPassedClipEvents(AnimationClip& clip, bool reverse, float from, float to,
                           const std::function<void(AnimationEvent&)>& visit);

// Fires the passed events on the owner's GameObject with the Animator's
// state and clip information (either may be null).
void FireAnimationEvents(AnimationClip& clip, Kovex::Component& owner, const void* stateInfo, const void* clipInfo,
                         bool reverse, float from, float to);
