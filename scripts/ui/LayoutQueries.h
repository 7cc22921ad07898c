// LayoutQueries: a rect's minimum, preferred and flexible sizes resolved
// from the size sources on it. The highest priority that reports a value
// wins; equal priorities give the largest value; when nothing reports one
// the default 0 stands. A null rect yields 0.
#pragma once

#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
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
