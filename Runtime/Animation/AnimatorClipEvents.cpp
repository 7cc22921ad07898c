#include "Runtime/Animation/AnimatorClipEvents.h"

#include "Runtime/Animation/AnimationEventDispatch.h"

namespace
{
// One pass over the list in one direction; `fire` says whether an event
// fires, `stop` whether the pass ends after it.
template <class Fires, class Stops>
void WalkEvents(AnimationClip& clip, size_t count, bool descending, Fires fires, Stops stops,
                const std::function<void(AnimationEvent&)>& visit)
{
    for (size_t k = 0; k < count; ++k)
    {
        const size_t i = descending ? count - 1 - k : k;
        AnimationClip::Events& events = clip.GetEvents();
        if (i >= events.size())
            continue;
        AnimationEvent& event = events[i];
        const float time = event.time;
        if (fires(time))
            visit(event);
        if (stops(time))
            return;
    }
}
}

void VisitPassedClipEvents(AnimationClip& clip, bool reverse, float from, float to,
                           const std::function<void(AnimationEvent&)>& visit)
{
    if (from == to)
        return;
    const size_t count = clip.GetEvents().size();
    auto never = [](float) { return false; };
    if (!reverse && from < to)
        WalkEvents(
            clip, count, false, [&](float t) { return from < t && t <= to; }, [&](float t) { return t > to; }, visit);
    else if (!reverse)
    {
        // Looped: the rest of the cycle, then the start of the next one.
        WalkEvents(
            clip, count, false, [&](float t) { return t > from; }, never, visit);
        WalkEvents(
            clip, count, false, [&](float t) { return t < to; }, never, visit);
    }
    else if (to < from)
        WalkEvents(
            clip, count, true, [&](float t) { return to <= t && t < from; }, [&](float t) { return t <= to; }, visit);
    else
    {
        // Looped backwards: down to the start, then down from the end.
        WalkEvents(
            clip, count, true, [&](float t) { return t < from; }, never, visit);
        WalkEvents(
            clip, count, true, [&](float t) { return t > to; }, never, visit);
    }
}

void FireAnimationEvents(AnimationClip& clip, Kovex::Component& owner, const void* stateInfo, const void* clipInfo,
                         bool reverse, float from, float to)
{
    VisitPassedClipEvents(clip, reverse, from, to,
                          [&](AnimationEvent& event) { FireEvent(event, owner, nullptr, stateInfo, clipInfo); });
}
