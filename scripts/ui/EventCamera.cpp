/*
 * Turns screen pixels into viewport points and world rays using the camera's own fields and its
 * game object's position and rotation. A ray is built in camera space first and then rotated and
 * moved; scale is not applied.
 */
#include "scripts/ui/EventCamera.h"

#include <cmath>
#include <numbers>

namespace KovexEngine::UI
{
Vector3 EventCamera::ScreenToViewportPoint(Vector3 screenPoint) const
{
    return {pixelWidth > 0 ? screenPoint.x / pixelWidth : 0, pixelHeight > 0 ? screenPoint.y / pixelHeight : 0,
            screenPoint.z};
}

Ray EventCamera::ScreenPointToRay(Vector2 screenPoint) const
{
    const Vector3 viewport = ScreenToViewportPoint({screenPoint.x, screenPoint.y, 0});
    const float aspect = pixelHeight > 0 ? pixelWidth / pixelHeight : 1.0f;
    // Camera space looks along +z with +y up.
    const float ndcX = viewport.x * 2 - 1, ndcY = viewport.y * 2 - 1;
    Vector3 origin, direction;
    if (orthographic)
    {
        origin = {ndcX * orthographicSize * aspect, ndcY * orthographicSize, nearClipPlane};
        direction = {0, 0, 1};
    }
    else
    {
        // Half the view's height at distance 1. With 60 degrees this is tan(30°), about 0.577; at
        // 640x480 the point (640, 240) has ndc (1, 0), so through is about (0.770, 0, 1).
        const float halfHeight = std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
        const Vector3 through{ndcX * halfHeight * aspect, ndcY * halfHeight, 1};
        const float length = std::sqrt(through.x * through.x + through.y * through.y + 1);
        direction = {through.x / length, through.y / length, through.z / length};
        // Scaled by the near plane before normalising matters, so the origin lies on that plane
        // and not at that distance along the ray.
        origin = {through.x * nearClipPlane, through.y * nearClipPlane, nearClipPlane};
    }
    const UIGameObject& self = gameObject();
    const Vector3 worldOrigin = Rotate(self.rotation, origin);
    return {{self.position.x + worldOrigin.x, self.position.y + worldOrigin.y, self.position.z + worldOrigin.z},
            Rotate(self.rotation, direction)};
}

EventCamera*& EventCamera::main()
{
    static EventCamera* camera = nullptr;
    return camera;
}
}
