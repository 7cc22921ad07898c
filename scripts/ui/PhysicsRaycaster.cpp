/*
 * Turns a pointer position into physics hits and appends them as raycast results. Both raycasters
 * send a ray from their camera, as long as the distance between its clip planes and limited to the
 * layers of finalEventMask, through query functions shared by the whole process. With no live
 * camera or no query function set, they add nothing. Results already in the list are kept.
 */
#include "scripts/ui/PhysicsRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KovexEngine::UI
{
PhysicsQueries& PhysicsQueries::current()
{
    static PhysicsQueries queries;
    return queries;
}

EventCamera* PhysicsRaycaster::eventCamera() const
{
    if (!Alive(m_EventCamera))
        m_EventCamera = gameObject().GetComponent<EventCamera>();
    // The main camera is returned but not cached, so a camera added to this object later takes
    // over.
    return Alive(m_EventCamera) ? m_EventCamera : EventCamera::main();
}

int PhysicsRaycaster::depth() const
{
    const EventCamera* camera = eventCamera();
    return Alive(camera) ? static_cast<int>(camera->depth) : 0xFFFFFF;
}

int PhysicsRaycaster::finalEventMask() const
{
    const EventCamera* camera = eventCamera();
    // The default event mask of -1 has every bit set and leaves the culling mask as it is; masks 6
    // and 3 would leave only 2.
    return Alive(camera) ? (camera->cullingMask & m_EventMask) : -1;
}

void PhysicsRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results)
{
    EventCamera* camera = eventCamera();
    if (!Alive(camera) || !PhysicsQueries::current().raycastAll3D)
        return;
    const Ray ray = camera->ScreenPointToRay(eventData.position);
    const float length = camera->farClipPlane - camera->nearClipPlane;
    std::vector<PhysicsHit> hits = PhysicsQueries::current().raycastAll3D(ray, length, finalEventMask());
    // The order of the query's hits is not relied on. Sorting comes before the indices are given
    // out, so nearer hits get lower ones; hits at equal distance may come in either order.
    if (hits.size() > 1)
        std::sort(hits.begin(), hits.end(),
                  [](const PhysicsHit& a, const PhysicsHit& b) { return a.distance < b.distance; });
    for (const PhysicsHit& hit : hits)
    {
        RaycastResult result;
        result.gameObject = hit.collider;
        result.module = this;
        result.distance = hit.distance;
        // The index counts on from results already there: with three in the list, the first hit
        // gets 3.
        result.index = static_cast<float>(results.size());
        result.worldPosition = hit.point;
        result.worldNormal = hit.normal;
        result.screenPosition = eventData.position;
        results.push_back(result);
    }
}

void Physics2DRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results)
{
    EventCamera* camera = eventCamera();
    if (!Alive(camera) || !PhysicsQueries::current().raycastAll2D)
        return;
    const Ray ray = camera->ScreenPointToRay(eventData.position);
    const float length = camera->farClipPlane - camera->nearClipPlane;
    const std::vector<PhysicsHit> hits = PhysicsQueries::current().raycastAll2D(
        {ray.m_Origin.x, ray.m_Origin.y}, {ray.m_Direction.x, ray.m_Direction.y}, length, finalEventMask());
    const Vector3 from = camera->gameObject().position;
    for (const PhysicsHit& hit : hits)
    {
        RaycastResult result;
        result.gameObject = hit.collider;
        result.module = this;
        const float dx = from.x - hit.bodyPosition.x, dy = from.y - hit.bodyPosition.y,
                    dz = from.z - hit.bodyPosition.z;
        // The distance runs from the camera to the body's position, not to the hit point: from (0,
        // 0, -10) to (3, 4, 2) it is 13.
        result.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        result.index = static_cast<float>(results.size());
        // Without a sprite renderer the sorting fields keep the defaults of RaycastResult.
        if (hit.hasSpriteRenderer)
        {
            result.sortingLayer = hit.sortingLayerID;
            result.sortingOrder = hit.sortingOrder;
        }
        result.worldPosition = {hit.point.x, hit.point.y, 0};
        result.worldNormal = {hit.normal.x, hit.normal.y, 0};
        result.screenPosition = eventData.position;
        results.push_back(result);
    }
}
}
