// A camera as the event system sees it: its depth, clip planes, culling
// mask and pixel size, and its projection (perspective by field of view,
// or orthographic by half height) for turning screen points into rays
// and viewport points. It sits on a game object, whose transform places it.
#pragma once

#include "scripts/engine/Math/Bounds.h"
#include "scripts/ui/UIGameObject.h"

namespace KovexEngine::UI
{
class EventCamera : public SceneComponent
{
public:
    explicit EventCamera(UIGameObject& gameObject) : SceneComponent(gameObject) {}

    float depth = 0;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int cullingMask = -1;
    float pixelWidth = 640, pixelHeight = 480;
    bool orthographic = false;
    float fieldOfView = 60; // vertical, degrees
    float orthographicSize = 5;

    // The ray from the near plane through the screen point (pixels).
    Ray ScreenPointToRay(Vector2 screenPoint) const;
    // The screen point in 0..1 of the camera's pixel rect; z passes through.
    Vector3 ScreenToViewportPoint(Vector3 screenPoint) const;

    // The scene's main camera (the engine's main-camera query).
    static EventCamera*& main();
};

inline bool Alive(const EventCamera* camera)
{
    return camera != nullptr && !camera->IsDestroyed();
}
}
