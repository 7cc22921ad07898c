/*
 * Finds the graphics of one canvas that lie under the pointer and appends a RaycastResult for each
 * one that passes the filters. Raycast takes the camera from the canvas, turns away a pointer
 * outside the view, may ask physics for a blocking distance, and then drops reversed,
 * behind-the-origin and blocked candidates. CollectGraphics supplies those candidates, sorted by
 * depth. It gathers them in one static list shared by all calls, so the list must be empty on
 * return and no second call may start while one is running.
 */
#include "scripts/ui/GraphicRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scripts/ui/Graphic.h"
#include "scripts/ui/PhysicsRaycaster.h"

namespace KovexEngine::UI
{
namespace
{
float Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 Sub(Vector3 a, Vector3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The static scratch list the graphics are sorted in.
std::vector<Graphic*>& SortedGraphics()
{
    // Allocated once and never freed, so its capacity is reused and no destructor runs on it at
    // exit.
    static std::vector<Graphic*>* sorted = new std::vector<Graphic*>();
    return *sorted;
}
}

ScreenView& ScreenView::current()
{
    static ScreenView screen;
    return screen;
}

// Works on the whole line of the ray: a rect behind the origin (negative t) still counts here, and
// Raycast drops it later by its distance.
bool RectangleContainsScreenPoint(const UIGameObject& rectTransform, Rect rect, Vector2 screenPoint,
                                  const EventCamera* camera)
{
    Ray ray;
    if (Alive(camera))
        ray = camera->ScreenPointToRay(screenPoint);
    else
        ray = {{screenPoint.x, screenPoint.y, 0}, {0, 0, 1}};
    // The line through the ray meets the rect's plane.
    const Vector3 normal = rectTransform.forward();
    const float along = Dot(normal, ray.m_Direction);
    // A ray parallel to the plane has no single meeting point, and the division below would blow
    // up.
    if (std::fabs(along) < 1e-12f)
        return false;
    // With the plane at z 50, a ray from z 0 along +z and a +z normal, t is 50 / 1 = 50.
    const float t = Dot(normal, Sub(rectTransform.position, ray.m_Origin)) / along;
    const Vector3 hit{ray.m_Origin.x + ray.m_Direction.x * t, ray.m_Origin.y + ray.m_Direction.y * t,
                      ray.m_Origin.z + ray.m_Direction.z * t};
    const Vector3 local = rectTransform.InverseTransformPoint(hit);
    // Half-open test: for x 0 and width 100, 0 is inside and 100 is not, so rects sharing an edge
    // don't both claim a point on it.
    return local.x >= rect.x && local.x < rect.x + rect.width && local.y >= rect.y && local.y < rect.y + rect.height;
}

CanvasView* GraphicRaycaster::canvas() const
{
    // The cached canvas is looked up again once it is no longer alive. The lookup may find none,
    // so callers test the result with Alive.
    if (!Alive(m_Canvas))
        m_Canvas = gameObject().GetComponent<CanvasView>();
    return m_Canvas;
}

EventCamera* GraphicRaycaster::eventCamera() const
{
    const CanvasView* view = canvas();
    // Null means the pointer is used as a plain screen point. A camera-space canvas without a live
    // camera is handled like an overlay; the remaining modes fall back to the main camera.
    if (!Alive(view) || view->renderMode == RenderMode::ScreenSpaceOverlay ||
        (view->renderMode == RenderMode::ScreenSpaceCamera && !Alive(view->worldCamera)))
        return nullptr;
    return Alive(view->worldCamera) ? view->worldCamera : EventCamera::main();
}

int GraphicRaycaster::sortOrderPriority() const
{
    // INT_MIN, the lowest int, is the answer for a canvas that is missing or not an overlay.
    const CanvasView* view = canvas();
    return Alive(view) && view->renderMode == RenderMode::ScreenSpaceOverlay ? view->sortingOrder : INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const
{
    const CanvasView* view = canvas();
    return Alive(view) && view->renderMode == RenderMode::ScreenSpaceOverlay ? view->renderOrder : INT_MIN;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results)
{
    CanvasView* view = canvas();
    if (!Alive(view))
        return;
    EventCamera* camera = eventCamera();
    const Vector2 position = eventData.position;
    Vector2 normalised;
    if (camera == nullptr)
    {
        const ScreenView& screen = ScreenView::current();
        float width = static_cast<float>(screen.width), height = static_cast<float>(screen.height);
        // Only a full-screen view with a valid display index uses that display's own size;
        // otherwise the screen's size applies.
        if (screen.fullScreen && view->targetDisplay >= 0 &&
            static_cast<size_t>(view->targetDisplay) < screen.displays.size())
        {
            width = static_cast<float>(screen.displays[static_cast<size_t>(view->targetDisplay)].systemWidth);
            height = static_cast<float>(screen.displays[static_cast<size_t>(view->targetDisplay)].systemHeight);
        }
        normalised = {position.x / width, position.y / height};
    }
    else
    {
        const Vector3 viewport = camera->ScreenToViewportPoint({position.x, position.y, 0});
        normalised = {viewport.x, viewport.y};
    }
    // Written as a negated "inside" test so that NaN, as from 0 / 0 on a zero-sized screen, is
    // turned away too.
    if (!(normalised.x >= 0 && normalised.x <= 1 && normalised.y >= 0 && normalised.y <= 1))
        return;

    // With no blocker the limit stays at the largest float, so the distance test below lets
    // ordinary hits through.
    float hitDistance = std::numeric_limits<float>::max();
    Ray ray{{0, 0, 0}, {0, 0, 0}};
    if (camera != nullptr)
        ray = camera->ScreenPointToRay(position);
    if (view->renderMode != RenderMode::ScreenSpaceOverlay && blockingObjects != BlockingObjects::None)
    {
        const float distance = camera != nullptr ? camera->farClipPlane - camera->nearClipPlane : 100.0f;
        const PhysicsQueries& physics = PhysicsQueries::current();
        PhysicsHit hit;
        if ((blockingObjects == BlockingObjects::ThreeD || blockingObjects == BlockingObjects::All) &&
            physics.raycast3D && physics.raycast3D(ray, distance, blockingMask, hit))
            hitDistance = hit.distance;
        // The 2D query reports a fraction of the cast length: 0.25 of a 100 long cast becomes 25,
        // comparable with the graphics' distances.
        if ((blockingObjects == BlockingObjects::TwoD || blockingObjects == BlockingObjects::All) &&
            physics.raycast2D &&
            physics.raycast2D({ray.m_Origin.x, ray.m_Origin.y}, {ray.m_Direction.x, ray.m_Direction.y}, distance,
                              blockingMask, hit))
            hitDistance = distance * hit.fraction;
    }

    // CollectGraphics appends, so hits from the previous call must go first.
    m_RaycastResults.clear();
    CollectGraphics(*view, camera, position, m_RaycastResults);
    for (Graphic* graphic : m_RaycastResults)
    {
        UIGameObject* go = graphic->host.gameObject;
        if (go == nullptr)
            continue;
        if (ignoreReversedGraphics)
        {
            const Vector3 facing = go->forward();
            const Vector3 towards = camera == nullptr ? Vector3{0, 0, 1} : camera->gameObject().forward();
            // A graphic seen exactly edge-on (dot 0) is dropped along with the reversed ones.
            if (!(Dot(towards, facing) > 0))
                continue;
        }
        float distance = 0;
        if (camera != nullptr && view->renderMode != RenderMode::ScreenSpaceOverlay)
        {
            const Vector3 n = go->forward();
            // Distance along the ray to the graphic's plane, by the same formula as the rect test,
            // which has already rejected planes parallel to the ray.
            distance = Dot(n, Sub(go->position, ray.m_Origin)) / Dot(n, ray.m_Direction);
            if (distance < 0)
                continue;
        }
        // A graphic exactly as far away as the blocker counts as blocked.
        if (!(distance < hitDistance))
            continue;
        RaycastResult result;
        result.gameObject = go;
        result.module = this;
        result.distance = distance;
        // The list may already hold other hits, so the index goes on from its current size.
        result.index = static_cast<float>(results.size());
        result.depth = graphic->depth();
        result.sortingLayer = view->sortingLayerID;
        result.sortingOrder = view->sortingOrder;
        result.screenPosition = position;
        results.push_back(result);
    }
}

void GraphicRaycaster::CollectGraphics(const CanvasView& canvas, const EventCamera* eventCamera,
                                       Vector2 pointerPosition, std::vector<Graphic*>& results)
{
    const IndexedSet<Graphic*>& graphics = GraphicRegistry::GetGraphicsForCanvas(canvas.key());
    std::vector<Graphic*>& sorted = SortedGraphics();
    for (int i = 0; i < graphics.Count(); ++i)
    {
        Graphic* graphic = graphics[i];
        if (graphic->depth() == -1 || !graphic->raycastTarget() || graphic->host.gameObject == nullptr)
            continue;
        // The plain rect test comes first, so the graphic's own Raycast runs only for rects under
        // the pointer.
        if (!RectangleContainsScreenPoint(*graphic->host.gameObject, graphic->host.rect, pointerPosition, eventCamera))
            continue;
        if (graphic->Raycast(pointerPosition, eventCamera))
            sorted.push_back(graphic);
    }
    // Descending depth. std::sort is not stable, so graphics of equal depth come in no fixed
    // order.
    std::sort(sorted.begin(), sorted.end(), [](const Graphic* a, const Graphic* b) { return a->depth() > b->depth(); });
    results.insert(results.end(), sorted.begin(), sorted.end());
    // Nothing clears the list on entry; leftovers would show up in the next call's results.
    sorted.clear();
}
}
