#include "scripts/ui/EngineRectNodes.h"

#include <cmath>

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
namespace
{
RectTransform* RectTransformOf(Transform* transform)
{
    return Alive(transform)
               ? reinterpret_cast<RectTransform*>(ZarvikIsInstSealed(transform, RectTransform::zarvik_class))
               : nullptr;
}

// The camera a screen point reaches the rect through; an overlay canvas
// has none.
Camera* PressCameraOf(RectTransform* rect)
{
    Canvas* canvas = Component_GetComponentInParentT<Canvas>(rect);
    if (Alive(canvas) && Canvas_get_renderMode(canvas, nullptr) != 0)
        return Canvas_get_worldCamera(canvas, nullptr);
    return nullptr;
}

// How the screen maps into a rect's local space, which the UI lays out
// unrotated: local = (screen - origin) / scale on each axis.
struct ScreenMapping
{
    Vector2 origin{0, 0};
    Vector2 scale{1, 1};
};

bool ScreenMappingOf(RectTransform* rect, ScreenMapping& out)
{
    Camera* camera = PressCameraOf(rect);
    constexpr float kStep = 100;
    Vector2 at0{0, 0}, atX{0, 0}, atY{0, 0};
    const auto toLocal = [rect, camera](Vector2 screen, Vector2& local)
    { return RectTransformUtility_ScreenPointToLocalPointInRectangle(nullptr, rect, screen, camera, &local, nullptr); };
    if (!toLocal({0, 0}, at0) || !toLocal({kStep, 0}, atX) || !toLocal({0, kStep}, atY))
        return false;
    const float dx = atX.x - at0.x, dy = atY.y - at0.y;
    // A rect seen edge-on or mirrored has no such mapping.
    if (!(dx > 1e-6f) || !(dy > 1e-6f) || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    out.scale = {kStep / dx, kStep / dy};
    out.origin = {-at0.x * out.scale.x, -at0.y * out.scale.y};
    return true;
}

bool ExactlyDiffer(Vector2 a, Vector2 b)
{
    return a.x != b.x || a.y != b.y;
}
}

void ReadRect(EngineRectNode& bound, RectTransform* engine)
{
    RectTransform* parent = RectTransformOf(Transform_get_parent(engine, nullptr));
    ScreenMapping mapping;
    const bool inArea = parent != nullptr && ScreenMappingOf(parent, mapping);
    if (inArea)
    {
        const Rect r = RectTransform_get_rect(parent, nullptr);
        bound.area.pivot = RectTransform_get_pivot(parent, nullptr);
        bound.area.sizeDelta = {r.width * mapping.scale.x, r.height * mapping.scale.y};
        bound.area.rootPosition = mapping.origin;
    }
    bound.scale = mapping.scale;
    if ((bound.node.parent() != nullptr) != inArea)
        bound.node.SetParent(inArea ? &bound.area : nullptr);
    const Vector2 sizeDelta = RectTransform_get_sizeDelta(engine, nullptr);
    const Vector2 position = RectTransform_get_anchoredPosition(engine, nullptr);
    bound.node.anchorMin = RectTransform_get_anchorMin(engine, nullptr);
    bound.node.anchorMax = RectTransform_get_anchorMax(engine, nullptr);
    bound.node.pivot = RectTransform_get_pivot(engine, nullptr);
    bound.node.sizeDelta = {sizeDelta.x * mapping.scale.x, sizeDelta.y * mapping.scale.y};
    bound.node.anchoredPosition = {position.x * mapping.scale.x, position.y * mapping.scale.y};
}

void WriteAnchors(const EngineRectNode& bound, RectTransform* engine)
{
    if (!Alive(engine) || bound.node.parent() == nullptr)
        return;
    if (ExactlyDiffer(RectTransform_get_anchorMin(engine, nullptr), bound.node.anchorMin))
        RectTransform_set_anchorMin(engine, bound.node.anchorMin, nullptr);
    if (ExactlyDiffer(RectTransform_get_anchorMax(engine, nullptr), bound.node.anchorMax))
        RectTransform_set_anchorMax(engine, bound.node.anchorMax, nullptr);
}

void WriteAnchoredPosition(const EngineRectNode& bound, RectTransform* engine)
{
    if (!Alive(engine) || bound.node.parent() == nullptr)
        return;
    const Vector2 position{bound.node.anchoredPosition.x / bound.scale.x,
                           bound.node.anchoredPosition.y / bound.scale.y};
    if (ExactlyDiffer(RectTransform_get_anchoredPosition(engine, nullptr), position))
        RectTransform_set_anchoredPosition(engine, position, nullptr);
}
}
