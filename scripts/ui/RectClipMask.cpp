/*
 * Carries a clip rectangle from a chain of masks to the targets. UpdateAll runs UpdateClipping on
 * the registered sources; a mask then rebuilds its chain if that was marked dirty, intersects the
 * chain's rectangles, hands the result on when it changed, and culls. Enabling a mask registers
 * it, while disabling or destroying it takes it out, since the registry holds raw pointers. The
 * last rectangle is kept between updates for targets that join in the meantime.
 */
#include "scripts/ui/RectClipMask.h"

#include <algorithm>

#include "scripts/ui/CanvasUpdateRegistry.h"

namespace KovexEngine::UI
{
namespace
{
bool SameRect(Rect a, Rect b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}

// Rectangles that only touch still meet here, with a width or height of 0, which CompoundClipRect
// then turns down. {0, 0, 100, 50} with {60, 20, 100, 100} gives {60, 20, 40, 30}.
Rect ClipRectMath::IntersectRects(Rect a, Rect b)
{
    const float xMin = std::max(a.x, b.x), xMax = std::min(a.x + a.width, b.x + b.width);
    const float yMin = std::max(a.y, b.y), yMax = std::min(a.y + a.height, b.y + b.height);
    if (xMax >= xMin && yMax >= yMin)
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    return {0, 0, 0, 0};
}

Rect ClipRectMath::CompoundClipRect(const std::vector<RectClipMask*>& masks, bool& valid)
{
    valid = false;
    if (masks.empty())
        return {0, 0, 0, 0};
    Rect r = masks.front()->CanvasSpaceRect();
    for (RectClipMask* mask : masks)
        r = IntersectRects(r, mask->CanvasSpaceRect());
    if (r.width <= 0 || r.height <= 0)
        return {0, 0, 0, 0};
    valid = true;
    const float xMax = r.x + r.width, yMax = r.y + r.height;
    return {r.x, r.y, xMax - r.x, yMax - r.y};
}

ClipSourceRegistry& ClipSourceRegistry::instance()
{
    // Made once and not deleted, so a mask destroyed late in shutdown can still unregister. The
    // canvas update gets its hook to UpdateAll on this first use.
    static ClipSourceRegistry* registry = []
    {
        auto* created = new ClipSourceRegistry();
        CanvasUpdateRegistry::instance().clipSourcesUpdateAll = &ClipSourceRegistry::UpdateAll;
        return created;
    }();
    return *registry;
}

void ClipSourceRegistry::Register(IClipSource* source)
{
    if (source != nullptr)
        instance().m_Sources.AddUnique(source);
}

void ClipSourceRegistry::Unregister(IClipSource* source)
{
    instance().m_Sources.Remove(source);
}

void ClipSourceRegistry::UpdateAll()
{
    IndexedSet<IClipSource*>& sources = instance().m_Sources;
    for (int i = 0; i < sources.Count(); ++i)
        sources[i]->UpdateClipping();
}

RectClipMask::~RectClipMask()
{
    // Targets still pointing here look for another mask; this one already
    // reads as gone.
    alive = false;
    ClipSourceRegistry::Unregister(this);
    // The list is moved out first: a target that answers by calling RemoveClipTarget edits the
    // emptied member, not the vector being walked.
    const std::vector<IClipTarget*> targets = std::move(m_ClipTargets);
    m_ClipTargets.clear();
    for (IClipTarget* target : targets)
        target->RecalculateClipping();
}

Rect RectClipMask::CanvasSpaceRect()
{
    if (node() == nullptr)
        return {0, 0, 0, 0};
    return m_RectConverter.GetCanvasRect(*node(), MaskHierarchy::FindCanvas(node()));
}

bool RectClipMask::IsRaycastLocationValid(Vector2 screenPoint, const EventCamera* eventCamera) const
{
    if (!IsActive())
        return true;
    return containsScreenPoint ? containsScreenPoint(screenPoint, eventCamera) : true;
}

void RectClipMask::UpdateClipping()
{
    if (m_MasksDirty)
    {
        MaskHierarchy::CollectClipMasks(*this, m_MaskChain);
        m_MasksDirty = false;
    }
    bool valid = false;
    // A valid result has a positive width and height and an invalid one is all zeros, so comparing
    // rectangles also tells the two apart.
    const Rect rect = ClipRectMath::CompoundClipRect(m_MaskChain, valid);
    // A change of validity alone, with the same rectangle, is no change.
    if (!SameRect(rect, m_LastClipRect))
    {
        for (IClipTarget* target : m_ClipTargets)
            target->SetClipRect(rect, valid);
        m_LastClipRect = rect;
        m_LastClipRectValid = valid;
    }
    for (IClipTarget* target : m_ClipTargets)
        target->Cull(m_LastClipRect, m_LastClipRectValid);
}

void RectClipMask::AddClipTarget(IClipTarget* target)
{
    if (target == nullptr)
        return;
    if (std::find(m_ClipTargets.begin(), m_ClipTargets.end(), target) == m_ClipTargets.end())
        m_ClipTargets.push_back(target);
    // A target already in the list is not added twice, but still gets the current rectangle,
    // without waiting for the next change.
    target->SetClipRect(m_LastClipRect, m_LastClipRectValid);
    target->Cull(m_LastClipRect, m_LastClipRectValid);
}

void RectClipMask::RemoveClipTarget(IClipTarget* target)
{
    if (target == nullptr)
        return;
    // Clipping is switched off even for a target that was not in the list; the erase then does
    // nothing.
    target->SetClipRect({0, 0, 0, 0}, false);
    m_ClipTargets.erase(std::remove(m_ClipTargets.begin(), m_ClipTargets.end(), target), m_ClipTargets.end());
}

void RectClipMask::OnEnable()
{
    // OnDisable emptied the chain, and an empty chain gives an invalid rectangle, so it has to be
    // collected again.
    m_MasksDirty = true;
    ClipSourceRegistry::Register(this);
    MaskHierarchy::NotifyClipMaskChanged(*this);
}

void RectClipMask::OnDisable()
{
    m_ClipTargets.clear();
    m_MaskChain.clear();
    ClipSourceRegistry::Unregister(this);
    MaskHierarchy::NotifyClipMaskChanged(*this);
}
}
