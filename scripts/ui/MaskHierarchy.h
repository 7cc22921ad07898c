// The hierarchy walks stencil masks and rect clip masks share, and the
// contracts of what they mask: a stencil-maskable element recomputes its
// mask depth, a clip target finds its nearest rect mask and takes its clip
// rectangle and cull flag from it.
#pragma once

#include <vector>

#include "scripts/engine/Math/Rect.h"
#include "scripts/ui/RectNode.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
class RectClipMask;

class IStencilMaskable
{
public:
    virtual ~IStencilMaskable() = default;
    virtual void RecalculateMasking() = 0;
};

class IClipTarget
{
public:
    virtual ~IClipTarget() = default;
    virtual void RecalculateClipping() = 0;
    virtual RectNode* clipRectTransform() const = 0;
    virtual void Cull(Rect clipRect, bool validRect) = 0;
    virtual void SetClipRect(Rect clipRect, bool validRect) = 0;
};

class IClipSource
{
public:
    virtual ~IClipSource() = default;
    virtual void UpdateClipping() = 0;
};

// Replaces the material a graphic draws with (a stencil mask's write
// material, a masked graphic's testing one).
class IMaterialModifier
{
public:
    virtual ~IMaterialModifier() = default;
    virtual Object* GetModifiedMaterial(Object* baseMaterial) = 0;
};

class MaskHierarchy
{
public:
    // Every stencil-maskable component below the mask's object recomputes
    // its depth; every clip target below it looks for its rect mask again.
    static void NotifyStencilMaskChanged(UIComponent& mask);
    static void NotifyClipMaskChanged(UIComponent& mask);
    // Where stencil depth counting stops: the first canvas that overrides
    // sorting, else the topmost canvas; none without a canvas.
    static RectNode* FindStencilRoot(RectNode* start);
    // The active masks (with an active graphic) on the parents of the
    // transform, up to and including stopAfter; at most one per transform.
    static int StencilDepth(RectNode* transform, RectNode* stopAfter);
    // The nearest active rect mask above the target, looking no further
    // than the first canvas.
    static RectClipMask* FindClipParent(IClipTarget& target);
    // The active rect masks on the mask's object and above, up to the canvas.
    static void CollectClipMasks(RectClipMask& mask, std::vector<RectClipMask*>& list);
    // The nearest transform at or above the node that carries a canvas.
    static RectNode* FindCanvas(RectNode* node);
};

// The rectangle of a rect transform in the space of a canvas's transform.
class CanvasRectConverter
{
public:
    Rect GetCanvasRect(const RectNode& rect, const RectNode* canvas);

private:
    Vector2 m_WorldCorners[4];
    Vector2 m_CanvasCorners[4];
};
}
