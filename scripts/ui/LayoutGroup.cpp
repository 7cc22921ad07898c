/*
 * Gathers the children that take part in a group's layout, totals their sizes per axis and places
 * them along it. The order matters: CalculateHorizontalInput fills m_RectChildren,
 * ComputeAxisTotals walks that list and stores the totals, and PlaceChildren reads both for the
 * same axis. Changes to the group itself place nothing directly; they request a rebuild from
 * LayoutRootRebuilder.
 */
#include "scripts/ui/LayoutGroup.h"

#include <algorithm>

#include "scripts/ui/Collections.h"
#include "scripts/ui/LayoutQueries.h"
#include "scripts/ui/LayoutRebuilder.h"

namespace KovexEngine::UI
{
namespace
{
// The lower bound wins when the bounds cross.
float ClampLowWins(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
}

void LayoutGroup::set_padding(RectOffset value)
{
    SetPropertyAndMarkDirty(m_Padding, value);
}

void LayoutGroup::set_childAlignment(TextAnchor value)
{
    SetPropertyAndMarkDirty(m_ChildAlignment, value);
}

void LayoutGroup::MarkDirty()
{
    if (IsActive())
        LayoutRootRebuilder::RequestLayoutRebuild(node());
}

void LayoutGroup::OnEnable()
{
    MarkDirty();
}

void LayoutGroup::OnDisable()
{
    // Goes round MarkDirty, whose IsActive check would drop the request for a component being
    // disabled.
    LayoutRootRebuilder::RequestLayoutRebuild(node());
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    // A group whose parent node has a layout driver requests nothing when resized.
    if (isOutermostGroup())
        MarkDirty();
}

bool LayoutGroup::isOutermostGroup() const
{
    if (node() == nullptr || node()->parent() == nullptr)
        return true;
    return node()->parent()->GetComponent<ILayoutGroupDriver>() == nullptr;
}

void LayoutGroup::CalculateHorizontalInput()
{
    m_RectChildren.clear();
    if (node() != nullptr)
    {
        PooledList<ILayoutExclusion*> exclusions;
        for (RectNode* child : node()->children())
        {
            if (!child->activeInHierarchy())
                continue;
            child->GetComponents(*exclusions);
            // A child without exclusions is laid out. With several, a single one that does not
            // exclude keeps it in; it drops out only when all of them exclude it.
            const bool laidOut =
                exclusions->empty() || std::any_of(exclusions->begin(), exclusions->end(),
                                                   [](ILayoutExclusion* e) { return !e->excludeFromLayout(); });
            if (laidOut)
                m_RectChildren.push_back(child);
        }
    }
    // Called even when no child was gathered, and before the linear groups compute their totals.
    if (childrenGathered)
        childrenGathered(m_RectChildren);
}

void LayoutGroup::StoreAxisTotals(float min, float preferred, float flexible, int axis)
{
    (axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y) = min;
    (axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y) = preferred;
    (axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y) = flexible;
}

float LayoutGroup::OwnSize(int axis) const
{
    const Vector2 size = node() != nullptr ? node()->size() : Vector2{0, 0};
    return axis == 0 ? size.x : size.y;
}

// Takes the content size without padding because it adds the padding itself. With size 200, left
// padding 10, horizontal padding 20 and content 100, the surplus is 80; centred, the offset is 10
// + 40 = 50. Content that is too large gives a negative surplus, which moves a centred or
// far-aligned start back.
float LayoutGroup::StartOffsetFor(int axis, float requiredWithoutPadding) const
{
    const float required =
        requiredWithoutPadding + static_cast<float>(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
    const float surplus = OwnSize(axis) - required;
    const int alignment = static_cast<int>(m_ChildAlignment);
    // The alignment value counts row by row in threes: 5 gives column 2 (factor 1) and row 1
    // (factor 0.5).
    const float factor = static_cast<float>(axis == 0 ? alignment % 3 : alignment / 3) * 0.5f;
    return static_cast<float>(axis == 0 ? m_Padding.left : m_Padding.top) + surplus * factor;
}

void LayoutGroup::PlaceChildOnAxis(RectNode* child, int axis, float position, float size)
{
    if (child == nullptr)
        return;
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectNode::Edge::Left : RectNode::Edge::Top, position, size);
}

void LinearLayoutGroup::ChildSizes(RectNode* child, int axis, float& min, float& preferred, float& flexible) const
{
    min = LayoutQueries::MinSizeOf(child, axis);
    preferred = LayoutQueries::PreferredSizeOf(child, axis);
    flexible = LayoutQueries::FlexibleSizeOf(child, axis);
    // Force expand only raises the weight to 1; a child with weight 3 keeps 3.
    if (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight)
        flexible = std::max(flexible, 1.0f);
}

void LinearLayoutGroup::ComputeAxisTotals(int axis, bool vertical)
{
    const float pad = static_cast<float>(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
    float min = pad, preferred = pad, flexible = 0;
    // Axis 1 is vertical, so this is true for the axis along which the children are lined up.
    const bool mainAxis = (axis == 1) == vertical;
    for (RectNode* child : m_RectChildren)
    {
        float cMin, cPref, cFlex;
        ChildSizes(child, axis, cMin, cPref, cFlex);
        if (mainAxis)
        {
            min += cMin + m_Spacing;
            preferred += cPref + m_Spacing;
            flexible += cFlex;
        }
        else
        {
            // Across the line the children overlap in extent, so the largest one decides instead
            // of the sum.
            min = std::max(cMin + pad, min);
            preferred = std::max(cPref + pad, preferred);
            flexible = std::max(cFlex, flexible);
        }
    }
    // The loop added a spacing after each child, the last included. Padding 20, minimums 30 and 40
    // and spacing 5 give 100, then 95. An empty group has no spacing to take back.
    if (mainAxis && !m_RectChildren.empty())
    {
        min -= m_Spacing;
        preferred -= m_Spacing;
    }
    // Keeps the divisor in PlaceChildren from going negative when a child's minimum exceeds its
    // preferred size.
    preferred = std::max(min, preferred);
    StoreAxisTotals(min, preferred, flexible, axis);
}

void LinearLayoutGroup::PlaceChildren(int axis, bool vertical)
{
    const float size = OwnSize(axis);
    const float pad = static_cast<float>(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
    if ((axis == 1) != vertical)
    {
        const float inner = size - pad;
        for (RectNode* child : m_RectChildren)
        {
            float cMin, cPref, cFlex;
            ChildSizes(child, axis, cMin, cPref, cFlex);
            // With inner 180, minimum 50 and preferred 100, a rigid child gets 100 and a flexible
            // one 180. A minimum of 200 wins over both and overflows the group.
            const float s = ClampLowWins(inner, cMin, cFlex > 0 ? size : cPref);
            PlaceChildOnAxis(child, axis, StartOffsetFor(axis, s), s);
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? m_Padding.left : m_Padding.top);
    const float totalMin = TotalMinSize(axis), totalPreferred = TotalPreferredSize(axis),
                totalFlexible = TotalFlexibleSize(axis);
    // Alignment applies only when nothing is flexible and the preferred
    // sizes fit.
    if (totalFlexible == 0 && totalPreferred < size)
        pos = StartOffsetFor(axis, totalPreferred - pad);
    // Share of the way from minimum to preferred: totals 100 and 200 in a size of 150 give 0.5, so
    // a child of 40 to 80 gets 60. Equal totals would divide by zero.
    const float t =
        totalMin == totalPreferred ? 0.0f : ClampLowWins((size - totalMin) / (totalPreferred - totalMin), 0, 1);
    // Space beyond the preferred total, per unit of weight: 60 left over for a total weight of 3
    // gives 20, so a child of weight 2 grows by 40.
    const float k = size > totalPreferred && totalFlexible > 0 ? (size - totalPreferred) / totalFlexible : 0.0f;
    for (RectNode* child : m_RectChildren)
    {
        float cMin, cPref, cFlex;
        ChildSizes(child, axis, cMin, cPref, cFlex);
        const float s = cMin + (cPref - cMin) * t + cFlex * k;
        PlaceChildOnAxis(child, axis, pos, s);
        pos += s + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateHorizontalInput()
{
    // The base call must come first, as the totals are computed from the children it gathers.
    LayoutGroup::CalculateHorizontalInput();
    ComputeAxisTotals(0, false);
}

void VerticalLayoutGroup::CalculateHorizontalInput()
{
    LayoutGroup::CalculateHorizontalInput();
    // Width is the cross axis of a vertical group, so its totals follow the widest child.
    ComputeAxisTotals(0, true);
}
}
