#include "scripts/ui/LayoutQueries.h"

#include <algorithm>

#include "scripts/ui/Collections.h"

namespace KovexEngine::UI
{
namespace
{
float SelectMinWidth(const ILayoutSizeSource& s)
{
    return s.minWidth();
}
float SelectPreferredWidth(const ILayoutSizeSource& s)
{
    return s.preferredWidth();
}
float SelectFlexibleWidth(const ILayoutSizeSource& s)
{
    return s.flexibleWidth();
}
float SelectMinHeight(const ILayoutSizeSource& s)
{
    return s.minHeight();
}
float SelectPreferredHeight(const ILayoutSizeSource& s)
{
    return s.preferredHeight();
}
float SelectFlexibleHeight(const ILayoutSizeSource& s)
{
    return s.flexibleHeight();
}

bool CountsForLayout(ILayoutSizeSource* source)
{
    auto* component = dynamic_cast<UIComponent*>(source);
    return component == nullptr || !component->isBehaviour || component->IsActive();
}
}

float LayoutQueries::ResolveLayoutValue(const RectNode* rect, Selector selector, float defaultValue)
{
    ILayoutSizeSource* source = nullptr;
    return ResolveLayoutValue(rect, selector, defaultValue, source);
}

float LayoutQueries::ResolveLayoutValue(const RectNode* rect, Selector selector, float defaultValue,
                                        ILayoutSizeSource*& source)
{
    source = nullptr;
    if (rect == nullptr)
        return 0;
    PooledList<ILayoutSizeSource*> sources;
    rect->GetComponents(*sources);
    return PickLayoutValue(
        *sources, defaultValue, source, &CountsForLayout, [](ILayoutSizeSource* s) { return s->layoutPriority(); },
        [selector](ILayoutSizeSource* s) { return selector(*s); });
}

float LayoutQueries::MinWidthOf(const RectNode* rect)
{
    return ResolveLayoutValue(rect, &SelectMinWidth, 0);
}
float LayoutQueries::MinHeightOf(const RectNode* rect)
{
    return ResolveLayoutValue(rect, &SelectMinHeight, 0);
}
float LayoutQueries::PreferredWidthOf(const RectNode* rect)
{
    return std::max(ResolveLayoutValue(rect, &SelectMinWidth, 0), ResolveLayoutValue(rect, &SelectPreferredWidth, 0));
}
float LayoutQueries::PreferredHeightOf(const RectNode* rect)
{
    return std::max(ResolveLayoutValue(rect, &SelectMinHeight, 0), ResolveLayoutValue(rect, &SelectPreferredHeight, 0));
}
float LayoutQueries::FlexibleWidthOf(const RectNode* rect)
{
    return ResolveLayoutValue(rect, &SelectFlexibleWidth, 0);
}
float LayoutQueries::FlexibleHeightOf(const RectNode* rect)
{
    return ResolveLayoutValue(rect, &SelectFlexibleHeight, 0);
}
float LayoutQueries::MinSizeOf(const RectNode* rect, int axis)
{
    return axis == 0 ? MinWidthOf(rect) : MinHeightOf(rect);
}
float LayoutQueries::PreferredSizeOf(const RectNode* rect, int axis)
{
    return axis == 0 ? PreferredWidthOf(rect) : PreferredHeightOf(rect);
}
float LayoutQueries::FlexibleSizeOf(const RectNode* rect, int axis)
{
    return axis == 0 ? FlexibleWidthOf(rect) : FlexibleHeightOf(rect);
}
}
