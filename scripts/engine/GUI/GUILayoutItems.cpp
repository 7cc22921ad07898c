// The records of the automatic layout: items, groups (rows and columns),
// scroll groups, word-wrapped items and layout parameters, with the
// measuring (widths, then heights) and placing passes.
#include <algorithm>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/Math/Mathf.h"

namespace KovexEngine
{
namespace
{
// Also true for scroll groups, which derive from the plain group, so the dispatching functions
// below ask IsScrollGroup first.
bool IsGroup(GUILayoutItem* item)
{
    return ZarvikIsInstClass(item, GUILayoutItemGroup::zarvik_class) != nullptr;
}
bool IsScrollGroup(GUILayoutItem* item)
{
    return ZarvikIsInstClass(item, GUIScrollItemGroup::zarvik_class) != nullptr;
}
bool IsWrapItem(GUILayoutItem* item)
{
    return ZarvikIsInstClass(item, GUIWrapItem::zarvik_class) != nullptr;
}

float Round(float value)
{
    return Mathf_Round(nullptr, value, nullptr);
}

float Lerp(float a, float b, float t)
{
    return Mathf_Lerp(nullptr, a, b, t, nullptr);
}

float BoxedFloat(ZarvikObject* value)
{
    return *static_cast<float*>(zarvik_object_unbox(ZarvikCastClassOrThrow(value, zarvik::corlib().single)));
}

int32_t BoxedInt(ZarvikObject* value)
{
    return *static_cast<int32_t*>(zarvik_object_unbox(ZarvikCastClassOrThrow(value, zarvik::corlib().int32)));
}

struct Margins
{
    int32_t left, right, top, bottom;
};

Margins Read(RectOffset* offset)
{
    return {RectOffset_get_left(offset), RectOffset_get_right(offset), RectOffset_get_top(offset),
            RectOffset_get_bottom(offset)};
}

void InitItem(GUILayoutItem* item, float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    item->m_MinWidth = minWidth;
    item->m_MaxWidth = maxWidth;
    item->m_MinHeight = minHeight;
    item->m_MaxHeight = maxHeight;
    item->m_Rect = {0, 0, 0, 0};
}

// m_Margin has to exist before the style is applied, because LayoutItem_ApplyStyle writes the
// style's margins into it when the item is a group. The window id -1 marks a group that is no
// window. The 100s stand until GroupCalc measures a group with children; for an empty group it
// returns before replacing them.
void InitGroup(GUILayoutItemGroup* group)
{
    InitItem(group, 0, 0, 0, 0);
    group->m_IsVertical = true;
    group->m_WindowId = -1;
    group->m_StretchCountX = group->m_StretchCountY = 100;
    group->m_ChildMinWidth = group->m_ChildMaxWidth = group->m_ChildMinHeight = group->m_ChildMaxHeight = 100;
    group->m_Margin = NewRectOffset();
    LayoutItem_ApplyStyle(group, GUIStyle_get_none());
}

} // namespace

void GUILayoutItem_ctor(GUILayoutItem* self, float minWidth, float maxWidth, float minHeight, float maxHeight,
                        GUIStyle* style, const ZarvikMethod*)
{
    InitItem(self, minWidth, maxWidth, minHeight, maxHeight);
    LayoutItem_ApplyStyle(self, style != nullptr ? style : GUIStyle_get_none());
}
void GUILayoutItem_ctorParams(GUILayoutItem* self, float minWidth, float maxWidth, float minHeight, float maxHeight,
                              GUIStyle* style, ZarvikArray* params, const ZarvikMethod*)
{
    InitItem(self, minWidth, maxWidth, minHeight, maxHeight);
    LayoutItem_ApplyStyle(self, style);
    LayoutItem_ApplyParams(self, params);
}
void GUILayoutItemGroup_ctor(GUILayoutItemGroup* self, const ZarvikMethod*)
{
    InitGroup(self);
}
void GUIScrollItemGroup_ctor(GUIScrollItemGroup* self, const ZarvikMethod*)
{
    self->m_AllowHorizontalScroll = self->m_AllowVerticalScroll = true;
    InitGroup(self);
}
void GUIWrapItem_ctor(GUIWrapItem* self, GUIStyle* style, GUIContent* content, ZarvikArray* params, const ZarvikMethod*)
{
    InitItem(self, 0, 0, 0, 0);
    LayoutItem_ApplyStyle(self, style);
    // The item keeps its own copy, since the measuring passes read the content after the control
    // call has returned.
    self->m_Content = CopyGUIContent(content);
    LayoutItem_ApplyParams(self, params);
    // What the parameters set is saved before LayoutItem_CalcHeight overwrites m_MinHeight and
    // m_MaxHeight. A saved 0 means the text decides that limit.
    self->m_ForcedMinHeight = self->m_MinHeight;
    self->m_ForcedMaxHeight = self->m_MaxHeight;
}
void GUILayoutParam_ctor(GUILayoutParam* self, int32_t kind, ZarvikObject* value, const ZarvikMethod*)
{
    self->m_Kind = kind;
    self->m_Value = value;
}

namespace
{

// ---- groups: measuring ----
struct AxisPass
{
    bool horizontal; // the width pass
};

// Measures one axis of a group from its children, measuring each child first, so the tree below is
// worked through from the bottom up. Along its direction a group adds its children up; across it
// the largest child counts. The results are the children's total range and stretch count, which
// GroupSet uses to share out room, and the group's own limits, which its parent reads.
void GroupCalc(GUILayoutItemGroup* g, bool widthPass)
{
    GUIStyle* style = g->m_Style;
    const Margins padding = Read(GUIStyle_get_padding(style));
    float& ownMin = widthPass ? g->m_MinWidth : g->m_MinHeight;
    float& ownMax = widthPass ? g->m_MaxWidth : g->m_MaxHeight;
    // An empty group is as large as its padding, whatever limits were set before.
    if (g->m_ItemCount == 0)
    {
        ownMin = ownMax = float(widthPass ? padding.left + padding.right : padding.top + padding.bottom);
        return;
    }
    float& childMin = widthPass ? g->m_ChildMinWidth : g->m_ChildMinHeight;
    float& childMax = widthPass ? g->m_ChildMaxWidth : g->m_ChildMaxHeight;
    int32_t& stretchCount = widthPass ? g->m_StretchCountX : g->m_StretchCountY;
    childMin = childMax = 0;
    stretchCount = 0;
    GUIStyle* spacer = GUILayoutUtility_get_spacerStyle();
    int32_t nearMargin = 0, farMargin = 0;
    // A column sums heights and takes the largest width; a row the reverse.
    const bool summing = widthPass ? !g->m_IsVertical : g->m_IsVertical;
    // Across the group, the smallest margin found on each side becomes the group's near or far
    // margin, and the width pass takes both off the largest child. In a column, widths 50 with
    // margins 4 and 4, and 60 with margins 10 and 2, give a largest sum of 72 and shared margins 4
    // and 2, so the children need 66.
    if (!summing)
    {
        bool first = true;
        for (int32_t i = 0; i < g->m_ItemCount; ++i)
        {
            GUILayoutItem* item = LayoutGroup_ItemAt(g, i);
            widthPass ? LayoutItem_CalcWidth(item) : LayoutItem_CalcHeight(item);
            const Margins margin = Read(LayoutItem_get_margin(item));
            if (item->m_Style != spacer)
            {
                const int32_t nearSide = widthPass ? margin.left : margin.top;
                const int32_t farSide = widthPass ? margin.right : margin.bottom;
                if (first)
                {
                    nearMargin = nearSide;
                    farMargin = farSide;
                    first = false;
                }
                else
                {
                    nearMargin = std::min(nearMargin, nearSide);
                    farMargin = std::min(farMargin, farSide);
                }
                if (widthPass)
                {
                    childMin = std::max(item->m_MinWidth + float(margin.left + margin.right), childMin);
                    childMax = std::max(item->m_MaxWidth + float(margin.left + margin.right), childMax);
                }
                else
                {
                    childMin = std::max(item->m_MinHeight, childMin);
                    childMax = std::max(item->m_MaxHeight, childMax);
                }
            }
            stretchCount += widthPass ? item->m_StretchWidth : item->m_StretchHeight;
        }
        if (widthPass)
        {
            childMin -= float(nearMargin + farMargin);
            childMax -= float(nearMargin + farMargin);
        }
    }
    else
    {
        // Neighbouring margins overlap instead of adding up: the gap is the larger of the two.
        // Items of 50 and 70 with margins 4 and 6 and a spacing of 5 give 50 + 5, then 70 + 5 + 6,
        // minus one spacing at the end, so 131.
        int32_t previousFar = 0;
        bool firstNonSpacer = true;
        for (int32_t i = 0; i < g->m_ItemCount; ++i)
        {
            GUILayoutItem* item = LayoutGroup_ItemAt(g, i);
            widthPass ? LayoutItem_CalcWidth(item) : LayoutItem_CalcHeight(item);
            const Margins margin = Read(LayoutItem_get_margin(item));
            const int32_t nearSide = widthPass ? margin.left : margin.top;
            const int32_t farSide = widthPass ? margin.right : margin.bottom;
            if (i == 0)
                nearMargin = nearSide;
            const float itemMin = widthPass ? item->m_MinWidth : item->m_MinHeight;
            const float itemMax = widthPass ? item->m_MaxWidth : item->m_MaxHeight;
            if (item->m_Style != spacer)
            {
                const int32_t gap = firstNonSpacer ? 0 : std::max(previousFar, nearSide);
                firstNonSpacer = false;
                childMin += itemMin + g->m_Spacing + float(gap);
                childMax += itemMax + g->m_Spacing + float(gap);
                previousFar = farSide;
            }
            else
            {
                // A spacer adds neither gap nor spacing and leaves previousFar alone, so the next
                // control still keeps its distance from the last real one.
                childMin += itemMin;
                childMax += itemMax;
            }
            stretchCount += widthPass ? item->m_StretchWidth : item->m_StretchHeight;
        }
        childMin -= g->m_Spacing;
        childMax -= g->m_Spacing;
        farMargin = previousFar;
    }
    float nearPadding = 0, farPadding = 0;
    const bool otherParamGiven = widthPass ? g->m_HeightParamGiven : g->m_WidthParamGiven;
    // Here the outer margins of the children are kept inside the group, as the larger of padding
    // and margin: padding 8 and margin 4 give an inset of 8. In the branches below they move out
    // into m_Margin instead, where the parent reads them like the margins of any item.
    if (style != GUIStyle_get_none() || otherParamGiven)
    {
        nearPadding = float(std::max(widthPass ? padding.left : padding.top, nearMargin));
        farPadding = float(std::max(widthPass ? padding.right : padding.bottom, farMargin));
    }
    else if (widthPass)
    {
        RectOffset_set_left(g->m_Margin, nearMargin);
        RectOffset_set_right(g->m_Margin, farMargin);
    }
    else
    {
        RectOffset_set_top(g->m_Margin, nearMargin);
        RectOffset_set_bottom(g->m_Margin, farMargin);
    }
    ownMin = std::max(ownMin, childMin + nearPadding + farPadding);
    int32_t& ownStretch = widthPass ? g->m_StretchWidth : g->m_StretchHeight;
    // A maximum of 0 means none was set: the group then takes its children's maximum and their
    // stretch, plus 1 if its style stretches. With a maximum set it does not stretch.
    if (ownMax == 0)
    {
        const bool styleStretches = widthPass ? GUIStyle_get_stretchWidth(style) : GUIStyle_get_stretchHeight(style);
        ownStretch += stretchCount + (styleStretches ? 1 : 0);
        ownMax = childMax + nearPadding + farPadding;
    }
    else
        ownStretch = 0;
    ownMax = std::max(ownMax, ownMin);
    // A fixed size in the style has the last word, even when the children need more.
    const float fixedSize = widthPass ? GUIStyle_get_fixedWidth(style) : GUIStyle_get_fixedHeight(style);
    if (fixedSize != 0)
    {
        ownMin = ownMax = fixedSize;
        ownStretch = 0;
    }
}

// ---- groups: placing ----
void ItemSet(GUILayoutItem* item, bool horizontal, float position, float size)
{
    horizontal ? LayoutItem_SetHorizontal(item, position, size) : LayoutItem_SetVertical(item, position, size);
}

// Places a group on one axis and then its children, using the sizes GroupCalc left behind, so
// measuring has to run first on the same axis. Position and size are those the parent chose;
// children that need more room than that are not dropped but run past the end.
void GroupSet(GUILayoutItemGroup* g, bool horizontal, float position, float size)
{
    if (horizontal)
    {
        g->m_Rect.x = position;
        g->m_Rect.width = size;
    }
    else
    {
        g->m_Rect.y = position;
        g->m_Rect.height = size;
        if (g->m_ItemCount == 0)
            return;
    }
    // Areas and scroll views draw their children relative to their own corner, so these children
    // start at 0.
    float start = g->m_LocalOrigin ? 0 : position;
    GUIStyle* style = g->m_Style;
    const Margins padding = Read(GUIStyle_get_padding(style));
    GUIStyle* none = GUIStyle_get_none();
    auto nearOf = [&](const Margins& m) { return horizontal ? m.left : m.top; };
    auto farOf = [&](const Margins& m) { return horizontal ? m.right : m.bottom; };
    auto minOf = [&](GUILayoutItem* item) { return horizontal ? item->m_MinWidth : item->m_MinHeight; };
    auto maxOf = [&](GUILayoutItem* item) { return horizontal ? item->m_MaxWidth : item->m_MaxHeight; };
    auto stretchOf = [&](GUILayoutItem* item) { return horizontal ? item->m_StretchWidth : item->m_StretchHeight; };
    // A column places every item across its width; a row across its height.
    const bool across = horizontal ? g->m_IsVertical : !g->m_IsVertical;
    if (across)
    {
        // Each child gets the full size less the larger of margin and padding on each side. In a
        // width of 200 with margins of 4 and padding of 10 that is 180, starting at 10; a child
        // that does not stretch and has a maximum of 120 is cut to 120.
        if (style != none)
        {
            for (int32_t i = 0; i < g->m_ItemCount; ++i)
            {
                GUILayoutItem* item = LayoutGroup_ItemAt(g, i);
                const Margins margin = Read(LayoutItem_get_margin(item));
                const int32_t nearSide = std::max(nearOf(margin), nearOf(padding));
                const int32_t farSide = std::max(farOf(margin), farOf(padding));
                float extent = size - float(farSide) - float(nearSide);
                if (stretchOf(item) == 0)
                    extent = Mathf_Clamp(nullptr, extent, minOf(item), maxOf(item), nullptr);
                ItemSet(item, horizontal, start + float(nearSide), extent);
            }
        }
        else
        {
            // GroupCalc moved the smallest child margins out into m_Margin, so the group is
            // widened by them first and each child then takes its own off. With own margins 4 and
            // 2 and a size of 66, a child with margins 10 and 2 gets 72 - 12 = 60.
            const Margins own = Read(g->m_Margin);
            const float start1 = start - float(nearOf(own));
            const float size1 = size + float(nearOf(own) + farOf(own));
            for (int32_t i = 0; i < g->m_ItemCount; ++i)
            {
                GUILayoutItem* item = LayoutGroup_ItemAt(g, i);
                const Margins margin = Read(LayoutItem_get_margin(item));
                float extent = size1 - float(nearOf(margin) + farOf(margin));
                if (stretchOf(item) == 0)
                    extent = Mathf_Clamp(nullptr, extent, minOf(item), maxOf(item), nullptr);
                ItemSet(item, horizontal, start1 + float(nearOf(margin)), extent);
            }
        }
        return;
    }
    if (style != none)
    {
        float nearPadding = float(nearOf(padding));
        float farPadding = float(farOf(padding));
        if (g->m_ItemCount > 0)
        {
            nearPadding =
                float(std::max(nearOf(padding), nearOf(Read(LayoutItem_get_margin(LayoutGroup_ItemAt(g, 0))))));
            farPadding = float(std::max(farOf(padding),
                                        farOf(Read(LayoutItem_get_margin(LayoutGroup_ItemAt(g, g->m_ItemCount - 1))))));
        }
        start += nearPadding;
        size -= nearPadding + farPadding;
    }
    size -= g->m_Spacing * float(g->m_ItemCount - 1);
    const float childMin = horizontal ? g->m_ChildMinWidth : g->m_ChildMinHeight;
    const float childMax = horizontal ? g->m_ChildMaxWidth : g->m_ChildMaxHeight;
    const int32_t stretchCount = horizontal ? g->m_StretchCountX : g->m_StretchCountY;
    // t says where between their minimum and maximum the children end up. With children of 100 to
    // 200 in total and a size of 150 it is 0.5, so a child of 40 to 80 gets 60. The clamp holds
    // children at their minimum when there is less room than that, and the test for equal limits
    // avoids a division by zero.
    float t = 0;
    if (childMin != childMax)
        t = Mathf_Clamp(nullptr, (size - childMin) / (childMax - childMin), 0, 1, nullptr);
    // Room beyond the children's maximum is shared by stretch weight: 60 left over with a count of
    // 3 gives 20 a share, and a child of weight 2 grows by 40. Without stretching children it
    // stays empty at the end.
    float extra = 0;
    if (size > childMax && stretchCount >= 1)
        extra = (size - childMax) / float(stretchCount);
    GUIStyle* spacer = GUILayoutUtility_get_spacerStyle();
    int32_t previousFar = 0;
    bool firstNonSpacer = true;
    for (int32_t i = 0; i < g->m_ItemCount; ++i)
    {
        GUILayoutItem* item = LayoutGroup_ItemAt(g, i);
        float extent = Lerp(minOf(item), maxOf(item), t);
        if (item->m_Style != spacer)
        {
            const Margins margin = Read(LayoutItem_get_margin(item));
            const int32_t gap = firstNonSpacer ? 0 : std::max(previousFar, nearOf(margin));
            firstNonSpacer = false;
            start += float(gap);
            previousFar = farOf(margin);
        }
        extent += extra * float(stretchOf(item));
        // Just the values handed out are rounded; start keeps its fraction, so errors do not add
        // up. Three children of 33.4 without gaps start at 0, 33 and 67.
        ItemSet(item, horizontal, Round(start), Round(extent));
        start += extent + g->m_Spacing;
    }
}

// ---- scroll groups ----
void ScrollCalcWidth(GUIScrollItemGroup* s)
{
    // The limits set by parameters are put aside and zeroed, so that GroupCalc reports the content
    // alone. That result goes to the calc fields, which ScrollSetHorizontal later compares with
    // the room it is given.
    const float keptMin = s->m_MinWidth;
    const float keptMax = s->m_MaxWidth;
    if (s->m_AllowHorizontalScroll)
        s->m_MinWidth = s->m_MaxWidth = 0;
    GroupCalc(s, true);
    s->m_CalcMinWidth = s->m_MinWidth;
    s->m_CalcMaxWidth = s->m_MaxWidth;
    if (!s->m_AllowHorizontalScroll)
        return;
    // A view that scrolls can be narrower than its content. Content 300 wide gets a minimum of 32,
    // content 20 wide keeps 20, and a minimum from the parameters replaces either.
    if (s->m_MinWidth > 32 || keptMin != 0)
        s->m_MinWidth = keptMin != 0 ? keptMin : 32;
    if (keptMax != 0)
    {
        s->m_MaxWidth = keptMax;
        s->m_StretchWidth = 0;
    }
}

// Does for heights what ScrollCalcWidth does for widths. It has to run after the widths are
// placed, because ScrollSetHorizontal decides whether a horizontal bar takes up height here, and
// wrapped children take their height from their width.
void ScrollCalcHeight(GUIScrollItemGroup* s)
{
    const float keptMin = s->m_MinHeight;
    const float keptMax = s->m_MaxHeight;
    if (s->m_AllowVerticalScroll)
        s->m_MinHeight = s->m_MaxHeight = 0;
    GroupCalc(s, false);
    s->m_CalcMinHeight = s->m_MinHeight;
    s->m_CalcMaxHeight = s->m_MaxHeight;
    // The bar is added after the calc fields are saved, so these hold the content height alone. A
    // bar 15 high with a top margin of 1 adds 16.
    if (s->m_NeedsHorizontalScrollbar)
    {
        GUIStyle* bar = s->m_HorizontalScrollbar;
        const float extra = GUIStyle_get_fixedHeight(bar) + float(RectOffset_get_top(GUIStyle_get_margin(bar)));
        s->m_MinHeight += extra;
        s->m_MaxHeight += extra;
    }
    if (!s->m_AllowVerticalScroll)
        return;
    if (s->m_MinHeight > 32 || keptMin != 0)
        s->m_MinHeight = keptMin != 0 ? keptMin : 32;
    if (keptMax != 0)
    {
        s->m_MaxHeight = keptMax;
        s->m_StretchHeight = 0;
    }
}

float VerticalBarWidth(GUIScrollItemGroup* s)
{
    GUIStyle* bar = s->m_VerticalScrollbar;
    return GUIStyle_get_fixedWidth(bar) + float(RectOffset_get_left(GUIStyle_get_margin(bar)));
}

// Fits the content into the width left beside a vertical bar. Given 200 with a bar taking 16, the
// client width is 184; content that needs at least 250 is placed 250 wide and a horizontal bar is
// asked for, while content that fits is placed in the 184.
void ScrollSetHorizontal(GUIScrollItemGroup* s, float x, float width)
{
    float clientWidth = width;
    if (s->m_NeedsVerticalScrollbar)
        clientWidth -= VerticalBarWidth(s);
    if (s->m_AllowHorizontalScroll && clientWidth < s->m_CalcMinWidth)
    {
        s->m_NeedsHorizontalScrollbar = true;
        s->m_MinWidth = s->m_CalcMinWidth;
        s->m_MaxWidth = s->m_CalcMaxWidth;
        GroupSet(s, true, x, s->m_CalcMinWidth);
        // GroupSet has just stored the content width in m_Rect; the view itself stays as wide as
        // its parent made it.
        s->m_Rect.width = width;
        s->m_ClientWidth = s->m_CalcMinWidth;
        return;
    }
    s->m_NeedsHorizontalScrollbar = false;
    if (s->m_AllowHorizontalScroll)
    {
        s->m_MinWidth = s->m_CalcMinWidth;
        s->m_MaxWidth = s->m_CalcMaxWidth;
    }
    GroupSet(s, true, x, clientWidth);
    s->m_Rect.width = width;
    s->m_ClientWidth = clientWidth;
}

void ScrollSetVertical(GUIScrollItemGroup* s, float y, float height)
{
    float clientHeight = height;
    if (s->m_NeedsHorizontalScrollbar)
    {
        GUIStyle* bar = s->m_HorizontalScrollbar;
        clientHeight -= GUIStyle_get_fixedHeight(bar) + float(RectOffset_get_top(GUIStyle_get_margin(bar)));
    }
    if (s->m_AllowVerticalScroll && clientHeight < s->m_CalcMinHeight)
    {
        // The width pass left no room for a vertical bar, so the widths are placed again beside
        // it: a view 200 wide with a bar of 16 leaves 184. Narrower wrapped text can become
        // taller, which is why the heights are measured again before m_CalcMinHeight is used
        // below.
        if (!s->m_NeedsHorizontalScrollbar && !s->m_NeedsVerticalScrollbar)
        {
            s->m_ClientWidth = s->m_Rect.width - VerticalBarWidth(s);
            if (s->m_ClientWidth < s->m_CalcMinWidth)
                s->m_ClientWidth = s->m_CalcMinWidth;
            const float outerWidth = s->m_Rect.width;
            ScrollSetHorizontal(s, s->m_Rect.x, s->m_ClientWidth);
            ScrollCalcHeight(s);
            // ScrollSetHorizontal reduced m_Rect.width to the client width; the outer width has to
            // include the bar again.
            s->m_Rect.width = outerWidth;
        }
        const float keptMin = s->m_MinHeight;
        const float keptMax = s->m_MaxHeight;
        s->m_MinHeight = s->m_CalcMinHeight;
        s->m_MaxHeight = s->m_CalcMaxHeight;
        GroupSet(s, false, y, s->m_CalcMinHeight);
        s->m_MinHeight = keptMin;
        s->m_MaxHeight = keptMax;
        s->m_Rect.height = height;
        s->m_ClientHeight = s->m_CalcMinHeight;
        return;
    }
    if (s->m_AllowVerticalScroll)
    {
        s->m_MinHeight = s->m_CalcMinHeight;
        s->m_MaxHeight = s->m_CalcMaxHeight;
    }
    GroupSet(s, false, y, clientHeight);
    s->m_Rect.height = height;
    s->m_ClientHeight = clientHeight;
}

// ---- text form (debugging) ----
int32_t g_Indent = 0;

// Prints an item as one line: indent, style name, class, then the left, right, top and bottom
// edges and the width and height limits, with a plus where it stretches. A group adds its children
// by recursion, four spaces deeper through g_Indent, which has to be lowered again before the
// closing line and for the siblings that follow.
std::string ItemText(GUILayoutItem* item)
{
    std::string text(size_t(std::max(g_Indent, 0)), ' ');
    const std::string name = item->m_Style != nullptr ? zarvik::Utf8Of(GUIStyle_get_name(item->m_Style)) : "NULL";
    const Rect& r = item->m_Rect;
    text += name + " " + zarvik_class_get_name(item->klass) + " (" + std::to_string(r.x) + "," +
            std::to_string(r.x + r.width) + " | " + std::to_string(r.y) + "," + std::to_string(r.y + r.height) +
            ")   -   W: " + std::to_string(item->m_MinWidth) + "-" + std::to_string(item->m_MaxWidth) +
            (item->m_StretchWidth != 0 ? "+" : "") + ", H: " + std::to_string(item->m_MinHeight) + "-" +
            std::to_string(item->m_MaxHeight) + (item->m_StretchHeight != 0 ? "+" : "");
    if (IsGroup(item))
    {
        auto* group = static_cast<GUILayoutItemGroup*>(item);
        text += " [" + std::to_string(group->m_ChildMinHeight) + "]\n";
        g_Indent += 4;
        for (int32_t i = 0; i < group->m_ItemCount; ++i)
            text += ItemText(LayoutGroup_ItemAt(group, i)) + "\n";
        g_Indent -= 4;
        text += std::string(size_t(std::max(g_Indent, 0)), ' ') + "}";
    }
    return text;
}

} // namespace

ZarvikString* GUILayoutItem_ToString(GUILayoutItem* self, const ZarvikMethod*)
{
    return zarvik_string_new(ItemText(self).c_str());
}

GUILayoutItem* NewLayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                             ZarvikArray* params)
{
    auto* item = reinterpret_cast<GUILayoutItem*>(zarvik_object_new(GUILayoutItem::zarvik_class));
    GUILayoutItem_ctorParams(item, minWidth, maxWidth, minHeight, maxHeight, style, params, nullptr);
    return item;
}

GUILayoutItemGroup* NewLayoutGroup(ZarvikClass* type)
{
    // Other types are refused before the object is made, as the cast below is unchecked and
    // callers write group fields straight away.
    if (type != GUILayoutItemGroup::zarvik_class &&
        !zarvik_class_is_subclass_of(type, GUILayoutItemGroup::zarvik_class, false))
        ZarvikRaiseException(zarvik_get_exception_argument("CreateGroupOfType can only create groups of "
                                                           "GUILayoutItemGroup or its subclasses"));
    return reinterpret_cast<GUILayoutItemGroup*>(NewWithDefaultConstructor(type));
}

GUILayoutParam* NewLayoutParam(int32_t kind, ZarvikObject* value)
{
    auto* param = reinterpret_cast<GUILayoutParam*>(zarvik_object_new(GUILayoutParam::zarvik_class));
    GUILayoutParam_ctor(param, kind, value, nullptr);
    return param;
}

// Sets the stretch flags anew from the style, so it has to come before LayoutItem_ApplyParams or
// it would undo what the parameters set. A fixed size in the style rules out stretching on that
// axis.
void LayoutItem_ApplyStyle(GUILayoutItem* item, GUIStyle* style)
{
    zarvik::NullCheck(style);
    item->m_StretchWidth = GUIStyle_get_fixedWidth(style) == 0 && GUIStyle_get_stretchWidth(style) ? 1 : 0;
    item->m_StretchHeight = GUIStyle_get_fixedHeight(style) == 0 && GUIStyle_get_stretchHeight(style) ? 1 : 0;
    item->m_Style = style;
    if (IsGroup(item))
    {
        auto* group = static_cast<GUILayoutItemGroup*>(item);
        // The values are copied one by one into the group's own offset, as GroupCalc later writes
        // to m_Margin and must not change the style's margins through it.
        const Margins margin = Read(GUIStyle_get_margin(style));
        RectOffset_set_left(group->m_Margin, margin.left);
        RectOffset_set_right(group->m_Margin, margin.right);
        RectOffset_set_top(group->m_Margin, margin.top);
        RectOffset_set_bottom(group->m_Margin, margin.bottom);
    }
}

// Applies the parameters in array order, so a later one wins over an earlier one on the same
// field. A null array changes nothing; a null entry raises. Minimum and maximum parameters keep
// the two limits in order by moving the other one along.
void LayoutItem_ApplyParams(GUILayoutItem* item, ZarvikArray* params)
{
    if (params == nullptr)
        return;
    const uint32_t count = zarvik_array_length(params);
    for (uint32_t i = 0; i < count; ++i)
    {
        GUILayoutParam* param = zarvik::NullCheck(zarvik::ArrayAt<GUILayoutParam*>(params, i));
        switch (param->m_Kind)
        {
        case kParamFixedWidth:
            item->m_MinWidth = item->m_MaxWidth = BoxedFloat(param->m_Value);
            item->m_StretchWidth = 0;
            break;
        case kParamFixedHeight:
            item->m_MinHeight = item->m_MaxHeight = BoxedFloat(param->m_Value);
            item->m_StretchHeight = 0;
            break;
        case kParamMinWidth:
            // A minimum of 100 on a range of 40 to 60 gives 100 to 100. A group starts with a
            // maximum of 0, so this also sets its maximum, and GroupCalc then no longer lets it
            // stretch on this axis.
            item->m_MinWidth = BoxedFloat(param->m_Value);
            if (item->m_MinWidth > item->m_MaxWidth)
                item->m_MaxWidth = item->m_MinWidth;
            break;
        case kParamMaxWidth:
            item->m_MaxWidth = BoxedFloat(param->m_Value);
            if (item->m_MaxWidth < item->m_MinWidth)
                item->m_MinWidth = item->m_MaxWidth;
            item->m_StretchWidth = 0;
            break;
        case kParamMinHeight:
            item->m_MinHeight = BoxedFloat(param->m_Value);
            if (item->m_MinHeight > item->m_MaxHeight)
                item->m_MaxHeight = item->m_MinHeight;
            break;
        case kParamMaxHeight:
            item->m_MaxHeight = BoxedFloat(param->m_Value);
            if (item->m_MaxHeight < item->m_MinHeight)
                item->m_MinHeight = item->m_MaxHeight;
            item->m_StretchHeight = 0;
            break;
        case kParamStretchWidth:
            item->m_StretchWidth = BoxedInt(param->m_Value);
            break;
        case kParamStretchHeight:
            item->m_StretchHeight = BoxedInt(param->m_Value);
            break;
        default:
            break;
        }
    }
    // A maximum of 0 is left alone, because groups and wrap items read it as not set.
    if (item->m_MaxWidth != 0 && item->m_MaxWidth < item->m_MinWidth)
        item->m_MaxWidth = item->m_MinWidth;
    if (item->m_MaxHeight != 0 && item->m_MaxHeight < item->m_MinHeight)
        item->m_MaxHeight = item->m_MinHeight;
    if (!IsGroup(item))
        return;
    auto* group = static_cast<GUILayoutItemGroup*>(item);
    for (uint32_t i = 0; i < count; ++i)
    {
        GUILayoutParam* param = zarvik::ArrayAt<GUILayoutParam*>(params, i);
        switch (param->m_Kind)
        {
        case kParamFixedWidth:
        case kParamMinWidth:
        case kParamMaxWidth:
            group->m_WidthParamGiven = true;
            break;
        case kParamFixedHeight:
        case kParamMinHeight:
        case kParamMaxHeight:
            group->m_HeightParamGiven = true;
            break;
        case kParamSpacing:
            group->m_Spacing = float(BoxedInt(param->m_Value));
            break;
        default:
            break;
        }
    }
}

// Plain items have nothing to do here: their limits are final once constructed. A wrap item fills
// in just the limits that are still 0, so a width from the parameters stays.
void LayoutItem_CalcWidth(GUILayoutItem* item)
{
    if (IsScrollGroup(item))
        ScrollCalcWidth(static_cast<GUIScrollItemGroup*>(item));
    else if (IsGroup(item))
        GroupCalc(static_cast<GUILayoutItemGroup*>(item), true);
    else if (IsWrapItem(item))
    {
        if (item->m_MinWidth != 0 && item->m_MaxWidth != 0)
            return;
        float minWidth = 0, maxWidth = 0;
        GUIStyle_CalcMinMaxWidth(item->m_Style, static_cast<GUIWrapItem*>(item)->m_Content, &minWidth, &maxWidth);
        if (item->m_MinWidth == 0)
            item->m_MinWidth = minWidth;
        if (item->m_MaxWidth == 0)
            item->m_MaxWidth = maxWidth;
    }
}

void LayoutItem_CalcHeight(GUILayoutItem* item)
{
    if (IsScrollGroup(item))
        ScrollCalcHeight(static_cast<GUIScrollItemGroup*>(item));
    else if (IsGroup(item))
        GroupCalc(static_cast<GUILayoutItemGroup*>(item), false);
    else if (IsWrapItem(item))
    {
        auto* wrap = static_cast<GUIWrapItem*>(item);
        if (wrap->m_ForcedMinHeight != 0 && wrap->m_ForcedMaxHeight != 0)
            return;
        // Uses the width placed by LayoutItem_SetHorizontal; before that call m_Rect is still all
        // zeros and the text would be measured at width 0.
        const float height = GUIStyle_CalcHeight(item->m_Style, wrap->m_Content, item->m_Rect.width);
        item->m_MinHeight = wrap->m_ForcedMinHeight != 0 ? wrap->m_ForcedMinHeight : height;
        item->m_MaxHeight = wrap->m_ForcedMaxHeight != 0 ? wrap->m_ForcedMaxHeight : height;
    }
}

// For groups this goes on through GroupSet and ItemSet back to this function for each child, down
// to the items that just store their position.
void LayoutItem_SetHorizontal(GUILayoutItem* item, float x, float width)
{
    if (IsScrollGroup(item))
        ScrollSetHorizontal(static_cast<GUIScrollItemGroup*>(item), x, width);
    else if (IsGroup(item))
        GroupSet(static_cast<GUILayoutItemGroup*>(item), true, x, width);
    else
    {
        item->m_Rect.x = x;
        item->m_Rect.width = width;
    }
}

void LayoutItem_SetVertical(GUILayoutItem* item, float y, float height)
{
    if (IsScrollGroup(item))
        ScrollSetVertical(static_cast<GUIScrollItemGroup*>(item), y, height);
    else if (IsGroup(item))
        GroupSet(static_cast<GUILayoutItemGroup*>(item), false, y, height);
    else
    {
        item->m_Rect.y = y;
        item->m_Rect.height = height;
    }
}

// A group answers with its own offset because its margins may have come from its children; other
// items use that of their style.
RectOffset* LayoutItem_get_margin(GUILayoutItem* item)
{
    if (IsGroup(zarvik::NullCheck(item)))
        return static_cast<GUILayoutItemGroup*>(item)->m_Margin;
    return GUIStyle_get_margin(item->m_Style);
}

// Appends, doubling the array when it is full: from none to 4, then 8. Slots from m_ItemCount on
// are unused, so readers have to stop at the count and not at the array length.
void LayoutGroup_Add(GUILayoutItemGroup* group, GUILayoutItem* item)
{
    zarvik::NullCheck(group);
    const int32_t capacity = group->m_Items != nullptr ? int32_t(zarvik_array_length(group->m_Items)) : 0;
    if (group->m_ItemCount == capacity)
    {
        ZarvikArray* grown = zarvik_array_new(GUILayoutItem::zarvik_class, uintptr_t(capacity == 0 ? 4 : capacity * 2));
        for (int32_t i = 0; i < group->m_ItemCount; ++i)
            zarvik::ArrayAt<GUILayoutItem*>(grown, i) = zarvik::ArrayAt<GUILayoutItem*>(group->m_Items, i);
        group->m_Items = grown;
    }
    zarvik::ArrayAt<GUILayoutItem*>(group->m_Items, group->m_ItemCount++) = item;
}

GUILayoutItem* LayoutGroup_ItemAt(GUILayoutItemGroup* group, int32_t index)
{
    return zarvik::NullCheck(zarvik::ArrayAt<GUILayoutItem*>(group->m_Items, index));
}

// Hands out recorded items one by one, in the order LayoutGroup_Add stored them. When an event
// asks for more controls than the layout pass recorded, it raises: in a group of 3 the fourth call
// reports control 3, as the cursor counts from 0.
GUILayoutItem* LayoutGroup_GetNext(GUILayoutItemGroup* group)
{
    zarvik::NullCheck(group);
    if (group->m_Cursor < group->m_ItemCount)
        return zarvik::ArrayAt<GUILayoutItem*>(group->m_Items, group->m_Cursor++);
    const std::string message = "Getting control " + std::to_string(group->m_Cursor) +
                                "'s position in a group with only " + std::to_string(group->m_ItemCount) +
                                " controls when doing " + std::to_string(Event_get_rawType(CurrentEvent())) +
                                "\nAborting";
    ZarvikRaiseException(zarvik_get_exception_argument(message.c_str()));
}

#include "scripts/engine/GUI/GUILayoutParam.bindings.inc"
#include "scripts/engine/GUI/GUILayoutItem.bindings.inc"
#include "scripts/engine/GUI/GUILayoutItemGroup.bindings.inc"
#include "scripts/engine/GUI/GUIScrollItemGroup.bindings.inc"
#include "scripts/engine/GUI/GUIWrapItem.bindings.inc"

// Base classes are declared before the classes derived from them: item, then group, then scroll
// group.
void RegisterGUILayoutRecords(ZarvikImage* image)
{
    DeclareGUILayoutParamClass(image);
    RegisterGUILayoutParamMethods();
    DeclareGUILayoutItemClass(image);
    RegisterGUILayoutItemMethods();
    DeclareGUILayoutItemGroupClass(image);
    RegisterGUILayoutItemGroupMethods();
    DeclareGUIScrollItemGroupClass(image);
    RegisterGUIScrollItemGroupMethods();
    DeclareGUIWrapItemClass(image);
    RegisterGUIWrapItemMethods();
}

GUIWrapItem* NewWrapItem(GUIStyle* style, GUIContent* content, ZarvikArray* params)
{
    auto* item = reinterpret_cast<GUIWrapItem*>(zarvik_object_new(GUIWrapItem::zarvik_class));
    GUIWrapItem_ctor(item, style, content, params, nullptr);
    return item;
}
}
