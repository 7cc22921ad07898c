// LayoutQueries: a rect's minimum, preferred and flexible sizes resolved
// from the size sources on it. The highest priority that reports a value
// wins; equal priorities give the largest value; when nothing reports one
// the default 0 stands. A null rect yields 0.
#pragma once

#include <climits>
#include <vector>

#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
// The resolution over the candidates, in order: one that does not count
// (an inactive behaviour) or has a lower priority than the best so far is
// skipped, then one whose value is below zero; a higher priority wins, an
// equal one only with a larger value. source is the winner, or left as
// the null it starts as when the default stands.
template <class Candidate, class Counts, class Priority, class Value>
float PickLayoutValue(const std::vector<Candidate>& candidates, float defaultValue, Candidate& source, Counts counts,
                      Priority priorityOf, Value valueOf)
{
    float best = defaultValue;
    int bestPriority = INT_MIN;
    for (const Candidate& candidate : candidates)
    {
        if (!counts(candidate))
            continue;
        const int priority = priorityOf(candidate);
        if (priority < bestPriority)
            continue;
        const float value = valueOf(candidate);
        if (value < 0)
            continue;
        if (priority > bestPriority)
        {
            best = value;
            bestPriority = priority;
            source = candidate;
        }
        else if (value > best)
        {
            best = value;
            source = candidate;
        }
    }
    return best;
}

class LayoutQueries
{
public:
    using Selector = float (*)(const ILayoutSizeSource&);

    static float MinWidthOf(const RectNode* rect);
    static float MinHeightOf(const RectNode* rect);
    static float PreferredWidthOf(const RectNode* rect);
    static float PreferredHeightOf(const RectNode* rect);
    static float FlexibleWidthOf(const RectNode* rect);
    static float FlexibleHeightOf(const RectNode* rect);
    static float MinSizeOf(const RectNode* rect, int axis);
    static float PreferredSizeOf(const RectNode* rect, int axis);
    static float FlexibleSizeOf(const RectNode* rect, int axis);

    static float ResolveLayoutValue(const RectNode* rect, Selector selector, float defaultValue);
    static float ResolveLayoutValue(const RectNode* rect, Selector selector, float defaultValue,
                                    ILayoutSizeSource*& source);
};
}
