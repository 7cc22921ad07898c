// The raycasters over physics: PhysicsRaycaster hits 3D colliders along
// its camera's ray, Physics2DRaycaster 2D colliders. What the physics
// worlds answer comes through PhysicsQueries, which the engine's physics
// bindings fill and tests script.
#pragma once

#include <functional>

#include "scripts/ui/BaseRaycaster.h"
#include "scripts/ui/EventCamera.h"

namespace KovexEngine::UI
{
struct PhysicsHit
{
    UIGameObject* collider = nullptr; // the hit collider's game object
    float distance = 0;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float fraction = 0;             // 2D: the part of the cast length travelled
    Vector3 bodyPosition{0, 0, 0};  // 2D: the hit body's transform, else the collider's
    bool hasSpriteRenderer = false; // 2D: a live sprite renderer on the collider's object
    int sortingLayerID = 0;
    int sortingOrder = 0;
};

struct PhysicsQueries
{
    // Every 3D hit along the ray within length on the layers of mask.
    std::function<std::vector<PhysicsHit>(const Ray& ray, float length, int mask)> raycastAll3D;
    // Every 2D hit from origin along direction within length (all depths).
    std::function<std::vector<PhysicsHit>(Vector2 origin, Vector2 direction, float length, int mask)> raycastAll2D;
    // The first 3D or 2D hit, for the canvas's blocking objects.
    std::function<bool(const Ray& ray, float length, int mask, PhysicsHit& hit)> raycast3D;
    std::function<bool(Vector2 origin, Vector2 direction, float length, int mask, PhysicsHit& hit)> raycast2D;
    static PhysicsQueries& current();
};

class PhysicsRaycaster : public BaseRaycaster
{
public:
    using BaseRaycaster::BaseRaycaster;

    EventCamera* eventCamera() const override;
    int depth() const;
    int finalEventMask() const;
    int eventMask() const { return m_EventMask; }
    void set_eventMask(int mask) { m_EventMask = mask; }
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;

protected:
    int m_EventMask = -1;
    mutable EventCamera* m_EventCamera = nullptr;
};

class Physics2DRaycaster : public PhysicsRaycaster
{
public:
    using PhysicsRaycaster::PhysicsRaycaster;
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;
};
}
