// GraphicRaycaster: the raycaster on a canvas. It turns the pointer into
// a ray or normalised screen point, optionally lets physics colliders
// block the UI, and appends one hit per graphic of its canvas under the
// point, deepest first.
#pragma once

#include <vector>

#include "scripts/ui/BaseRaycaster.h"
#include "scripts/ui/CanvasView.h"

namespace KovexEngine::UI
{
class Graphic;

enum class BlockingObjects : int32_t
{
    None = 0,
    TwoD = 1,
    ThreeD = 2,
    All = 3,
};

class GraphicRaycaster : public BaseRaycaster
{
public:
    using BaseRaycaster::BaseRaycaster;

    bool ignoreReversedGraphics = true;
    BlockingObjects blockingObjects = BlockingObjects::None;
    int blockingMask = -1;

    CanvasView* canvas() const;
    EventCamera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;

    // The canvas's graphics under the point, highest depth first.
    static void CollectGraphics(const CanvasView& canvas, const EventCamera* eventCamera, Vector2 pointerPosition,
                                std::vector<Graphic*>& results);

private:
    mutable CanvasView* m_Canvas = nullptr;
    std::vector<Graphic*> m_RaycastResults;
};

// Whether the screen point falls inside the rect of the object, seen
// through the camera (none: the screen itself, looking along +z).
bool RectangleContainsScreenPoint(const UIGameObject& rectTransform, Rect rect, Vector2 screenPoint,
                                  const EventCamera* camera);
}
