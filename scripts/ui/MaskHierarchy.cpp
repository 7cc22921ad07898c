/*
 * Walks the node tree downwards to tell elements that a mask above them changed, and upwards to
 * find the canvas, the stencil depth and the rect masks that apply to a node. Nothing is
 * remembered between calls, so an answer holds only for the tree as it stands, and callers ask
 * again after a change of parent, canvas or mask.
 */
#include "scripts/ui/MaskHierarchy.h"

#include "scripts/ui/Collections.h"
#include "scripts/ui/Mask.h"
#include "scripts/ui/RectClipMask.h"

namespace KovexEngine::UI
{
namespace
{
// Visits depth first, leaving out the starting node's own components. An inactive child is skipped
// together with everything below it.
template <class I, class F>
void ForEachBelow(RectNode& node, const F& call)
{
    for (RectNode* child : node.children())
    {
        if (!child->activeInHierarchy())
            continue;
        PooledList<UIComponent*> components; // a target may change the list
        components->assign(child->components().begin(), child->components().end());
        for (UIComponent* component : *components)
            if (auto* target = dynamic_cast<I*>(component))
                call(*target);
        ForEachBelow<I>(*child, call);
    }
}
}

void MaskHierarchy::NotifyStencilMaskChanged(UIComponent& mask)
{
    if (mask.node() != nullptr)
        ForEachBelow<IStencilMaskable>(*mask.node(), [](IStencilMaskable& m) { m.RecalculateMasking(); });
}

void MaskHierarchy::NotifyClipMaskChanged(UIComponent& mask)
{
    if (mask.node() != nullptr)
        ForEachBelow<IClipTarget>(*mask.node(), [](IClipTarget& t) { t.RecalculateClipping(); });
}

// A nested canvas that does not override sorting is passed over: under a root canvas, the root is
// returned. An overriding canvas ends the walk at once, so masks above it are not counted.
RectNode* MaskHierarchy::FindStencilRoot(RectNode* start)
{
    RectNode* topmost = nullptr;
    for (RectNode* t = start; t != nullptr; t = t->parent())
    {
        if (!t->hasCanvas)
            continue;
        if (t->overrideSorting)
            return t;
        topmost = t;
    }
    return topmost;
}

// The transform's own mask is not counted, so the innermost of three nested masks gets depth 2 and
// thus bit 4. A null stopAfter counts up to the top of the tree.
int MaskHierarchy::StencilDepth(RectNode* transform, RectNode* stopAfter)
{
    if (transform == nullptr || transform == stopAfter)
        return 0;
    int depth = 0;
    PooledList<Mask*> masks;
    for (RectNode* t = transform->parent(); t != nullptr; t = t->parent())
    {
        t->GetComponents(*masks);
        for (Mask* mask : *masks)
        {
            Graphic* graphic = mask->graphic();
            if (mask->alive && mask->IsActive() && graphic != nullptr && graphic->IsActive())
            {
                ++depth;
                break;
            }
        }
        if (t == stopAfter)
            break;
    }
    return depth;
}

RectClipMask* MaskHierarchy::FindClipParent(IClipTarget& target)
{
    RectNode* start = target.clipRectTransform();
    PooledList<RectClipMask*> masks;
    for (RectNode* t = start != nullptr ? start->parent() : nullptr; t != nullptr; t = t->parent())
    {
        t->GetComponents(*masks);
        for (RectClipMask* mask : *masks)
            if (mask->alive && mask->IsActive())
                return mask;
        // Tested after the node's own masks, so a rect mask on the canvas's object still applies.
        if (t->hasCanvas)
            break;
    }
    return nullptr;
}

// The list is ordered from the nearest mask outwards and starts with the given mask itself while
// that is active. It replaces whatever the caller's list held.
void MaskHierarchy::CollectClipMasks(RectClipMask& mask, std::vector<RectClipMask*>& list)
{
    list.clear();
    PooledList<RectClipMask*> masks;
    for (RectNode* t = mask.node(); t != nullptr; t = t->parent())
    {
        t->GetComponents(*masks);
        for (RectClipMask* found : *masks)
            if (found->alive && found->IsActive())
                list.push_back(found);
        if (t->hasCanvas)
            break;
    }
}

// Unlike the clip walks, which stop at a canvas whether active or not, this passes over an
// inactive one and looks further up.
RectNode* MaskHierarchy::FindCanvas(RectNode* node)
{
    for (RectNode* t = node; t != nullptr; t = t->parent())
        if (t->hasCanvas && t->activeInHierarchy())
            return t;
    return nullptr;
}

Rect CanvasRectConverter::GetCanvasRect(const RectNode& rect, const RectNode* canvas)
{
    rect.GetWorldCorners(m_WorldCorners);
    // Without a canvas the corners stay in the topmost transform's space.
    for (int i = 0; i < 4; ++i)
        m_CanvasCorners[i] = canvas != nullptr ? canvas->WorldToLocal(m_WorldCorners[i]) : m_WorldCorners[i];
    // Corners 0 and 2 are opposite: (10, 20) and (110, 70) give x 10, y 20, width 100, height 50.
    // A mirrored transform can make a size negative, so callers must allow for that.
    return {m_CanvasCorners[0].x, m_CanvasCorners[0].y, m_CanvasCorners[2].x - m_CanvasCorners[0].x,
            m_CanvasCorners[2].y - m_CanvasCorners[0].y};
}
}
