// RectClipMask: clips the graphics below it to the intersection of its own
// rectangle and those of every active rect mask above it up to the canvas,
// without the stencil: each registered target gets the rectangle for its
// canvas renderer's rect clipping and is culled when wholly outside.
// ClipSourceRegistry updates every active rect mask once per canvas
// update, after the layout stages and before the graphic stages.
#pragma once

#include <functional>
#include <vector>

#include "scripts/ui/Collections.h"
#include "scripts/ui/MaskHierarchy.h"

namespace KovexEngine::UI
{
class ClipRectMath
{
public:
    // The intersection of the masks' canvas-space rectangles; invalid (and
    // zero) when there are none or they do not overlap.
    static Rect CompoundClipRect(const std::vector<RectClipMask*>& masks, bool& valid);
    static Rect IntersectRects(Rect a, Rect b);
};

class ClipSourceRegistry
{
public:
    static ClipSourceRegistry& instance();
    static void Register(IClipSource* source);
    static void Unregister(IClipSource* source);
    static void UpdateAll();
    void Reset() { m_Sources.Clear(); }

private:
    ClipSourceRegistry() = default;
    IndexedSet<IClipSource*> m_Sources;
};

class RectClipMask : public UIComponent, public IClipSource
{
public:
    ~RectClipMask() override;

    Rect CanvasSpaceRect();
    bool IsRaycastLocationValid(Vector2 screenPoint, const EventCamera* eventCamera = nullptr) const;
    std::function<bool(Vector2 screenPoint, const EventCamera* eventCamera)> containsScreenPoint;

    void UpdateClipping() override;
    void AddClipTarget(IClipTarget* target);
    void RemoveClipTarget(IClipTarget* target);
    const std::vector<IClipTarget*>& clipTargets() const { return m_ClipTargets; }

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override { m_MasksDirty = true; }
    void OnCanvasHierarchyChanged() override { m_MasksDirty = true; }

private:
    CanvasRectConverter m_RectConverter;
    std::vector<IClipTarget*> m_ClipTargets;
    bool m_MasksDirty = false;
    std::vector<RectClipMask*> m_MaskChain;
    Rect m_LastClipRect{0, 0, 0, 0};
    bool m_LastClipRectValid = false;
};
}
