/*
 * Carries a rect's layout between the engine and a layout node, converting lengths between the
 * parent's local units and screen units. ReadRect measures how the screen maps into the parent
 * rect, fills the area node from that and then reads the rect itself through ReadRectLayout. The
 * write functions divide by the scale that the read multiplied by, so a caller has to hand back
 * the same scale. Engine setters are called just for values that differ.
 */
#include "scripts/ui/EngineRectNodes.h"

#include <cmath>

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
RectTransform* RectTransformOf(Transform* transform)
{
    return Alive(transform)
               ? reinterpret_cast<RectTransform*>(ZarvikIsInstSealed(transform, RectTransform::zarvik_class))
               : nullptr;
}

namespace
{
// The camera a screen point reaches the rect through, the one its canvas's
// raycaster sees pointers through: none for an overlay canvas or a camera
// canvas without a camera, the main camera for a world-space canvas
// without one.
Camera* PressCameraOf(RectTransform* rect)
{
    Canvas* canvas = Component_GetComponentInParentT<Canvas>(rect);
    if (!Alive(canvas))
        return nullptr;
    const int32_t mode = Canvas_get_renderMode(canvas, nullptr);
    if (mode == 0)
        return nullptr;
    Camera* camera = Canvas_get_worldCamera(canvas, nullptr);
    if (Alive(camera))
        return camera;
    return mode == 2 ? Camera_get_main(nullptr, nullptr) : nullptr;
}

// How the screen maps into a rect's local space, which the UI lays out
// unrotated: local = (screen - origin) / scale on each axis.
struct ScreenMapping
{
    // Screen point at which the rect's local zero, its pivot, lies.
    Vector2 origin{0, 0};
    Vector2 scale{1, 1};
};

// Probes the screen at (0, 0), (100, 0) and (0, 100) and takes the mapping from the differences.
// If local x is -50 at screen 0 and 0 at screen 100, dx is 50, the scale 100 / 50 = 2 and the
// origin 50 * 2 = 100. On failure out keeps what it held, which ReadRect relies on.
bool ScreenMappingOf(RectTransform* rect, ScreenMapping& out)
{
    Camera* camera = PressCameraOf(rect);
    constexpr float kStep = 100;
    Vector2 at0{0, 0}, atX{0, 0}, atY{0, 0};
    const auto toLocal = [rect, camera](Vector2 screen, Vector2& local)
    { return RectTransformUtility_ScreenPointToLocalPointInRectangle(nullptr, rect, screen, camera, &local, nullptr); };
    if (!toLocal({0, 0}, at0) || !toLocal({kStep, 0}, atX) || !toLocal({0, kStep}, atY))
        return false;
    // The comparisons below are negated so that a NaN difference fails them too.
    const float dx = atX.x - at0.x, dy = atY.y - at0.y;
    // A rect seen edge-on or mirrored has no such mapping.
    if (!(dx > 1e-6f) || !(dy > 1e-6f) || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    out.scale = {kStep / dx, kStep / dy};
    out.origin = {-at0.x * out.scale.x, -at0.y * out.scale.y};
    return true;
}

// Compares without a tolerance, so even the smallest change a control makes reaches the engine.
bool ExactlyDiffer(Vector2 a, Vector2 b)
{
    return a.x != b.x || a.y != b.y;
}
}

void ReadRect(EngineRectNode& bound, RectTransform* engine)
{
    RectTransform* parent = RectTransformOf(Transform_get_parent(engine, nullptr));
    ScreenMapping mapping;
    // Without a usable parent the mapping stays at origin 0 and scale 1, so the node then holds
    // plain engine units.
    const bool inArea = parent != nullptr && ScreenMappingOf(parent, mapping);
    if (inArea)
    {
        const Rect r = RectTransform_get_rect(parent, nullptr);
        bound.area.pivot = RectTransform_get_pivot(parent, nullptr);
        bound.area.sizeDelta = {r.width * mapping.scale.x, r.height * mapping.scale.y};
        // The parent's local origin is its pivot, so the mapping's origin is where the area's
        // pivot lies on the screen.
        bound.area.rootPosition = mapping.origin;
    }
    bound.scale = mapping.scale;
    // Reparents just when the rect gains or loses its area.
    if ((bound.node.parent() != nullptr) != inArea)
        bound.node.SetParent(inArea ? &bound.area : nullptr);
    ReadRectLayout(bound.node, engine, mapping.scale);
}

bool ScreenScaleOf(RectTransform* rect, Vector2& scale)
{
    ScreenMapping mapping;
    if (!Alive(rect) || !ScreenMappingOf(rect, mapping))
        return false;
    scale = mapping.scale;
    return true;
}

// Anchors and pivot are fractions and go over unscaled. Size delta and position are lengths in the
// parent's units: a size delta of 30 at scale 2 becomes 60.
void ReadRectLayout(RectNode& node, RectTransform* engine, Vector2 parentScale)
{
    const Vector2 sizeDelta = RectTransform_get_sizeDelta(engine, nullptr);
    const Vector2 position = RectTransform_get_anchoredPosition(engine, nullptr);
    node.anchorMin = RectTransform_get_anchorMin(engine, nullptr);
    node.anchorMax = RectTransform_get_anchorMax(engine, nullptr);
    node.pivot = RectTransform_get_pivot(engine, nullptr);
    node.sizeDelta = {sizeDelta.x * parentScale.x, sizeDelta.y * parentScale.y};
    node.anchoredPosition = {position.x * parentScale.x, position.y * parentScale.y};
}

// Undoes ReadRectLayout's scaling, 60 at scale 2 going back as 30, so neither axis of the scale
// may be zero. The pivot is not written back.
void WriteRectLayout(const RectNode& node, RectTransform* engine, Vector2 parentScale)
{
    if (!Alive(engine))
        return;
    if (ExactlyDiffer(RectTransform_get_anchorMin(engine, nullptr), node.anchorMin))
        RectTransform_set_anchorMin(engine, node.anchorMin, nullptr);
    if (ExactlyDiffer(RectTransform_get_anchorMax(engine, nullptr), node.anchorMax))
        RectTransform_set_anchorMax(engine, node.anchorMax, nullptr);
    const Vector2 sizeDelta{node.sizeDelta.x / parentScale.x, node.sizeDelta.y / parentScale.y};
    if (ExactlyDiffer(RectTransform_get_sizeDelta(engine, nullptr), sizeDelta))
        RectTransform_set_sizeDelta(engine, sizeDelta, nullptr);
    WriteAnchoredPosition(node, engine, parentScale);
}

void WriteAnchoredPosition(const RectNode& node, RectTransform* engine, Vector2 parentScale)
{
    if (!Alive(engine))
        return;
    const Vector2 position{node.anchoredPosition.x / parentScale.x, node.anchoredPosition.y / parentScale.y};
    if (ExactlyDiffer(RectTransform_get_anchoredPosition(engine, nullptr), position))
        RectTransform_set_anchoredPosition(engine, position, nullptr);
}

void WriteAnchors(const EngineRectNode& bound, RectTransform* engine)
{
    // A node without a parent was read without an area, so its anchors are left out of the engine.
    if (!Alive(engine) || bound.node.parent() == nullptr)
        return;
    if (ExactlyDiffer(RectTransform_get_anchorMin(engine, nullptr), bound.node.anchorMin))
        RectTransform_set_anchorMin(engine, bound.node.anchorMin, nullptr);
    if (ExactlyDiffer(RectTransform_get_anchorMax(engine, nullptr), bound.node.anchorMax))
        RectTransform_set_anchorMax(engine, bound.node.anchorMax, nullptr);
}

void MirrorEngineLayoutForDirection(RectTransform* rect, SlideDirection before, SlideDirection after)
{
    if (!Alive(rect))
        return;
    if (AxisOf(after) != AxisOf(before))
        RectTransformUtility_FlipLayoutAxes(nullptr, rect, true, true, nullptr);
    // Runs after the axes are swapped, and so flips along the new direction's axis. Going from a
    // plain horizontal to a reversed vertical direction takes both steps, the second on the
    // vertical axis.
    if (IsReversed(after) != IsReversed(before))
        RectTransformUtility_FlipLayoutOnAxis(nullptr, rect, static_cast<int32_t>(AxisOf(after)), true, true, nullptr);
}
}
