// The scene's character-controller manager and the two callbacks the kit's
// controllers use while moving: a hit report that records what a moving
// controller touched (for owners that handle "OnControllerColliderHit") and
// a filter that lets two controllers block each other only when their
// layers and colliders may collide. A controller's user data is its owning
// component.
#pragma once

#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "platform/physicskit/CharacterController.h"

namespace Kovex
{
class Component;
}

struct ControllerHitRecord
{
    // The Collider of the touched shape, or the other controller's owner.
    Kovex::Component* hitObject = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength = 0.0f;
};

class ControllerHitReport : public physicskit::ControllerHitReport
{
public:
    void OnShapeHit(const physicskit::ControllerShapeHit& hit) override;
    void OnControllerHit(const physicskit::ControllersHit& hit) override;
    void OnObstacleHit(const physicskit::ControllerHit&) override {}

    std::vector<ControllerHitRecord> hits;

private:
    void Record(const physicskit::ControllerHit& hit, Kovex::Component* hitObject);
};

class ControllerFilterCallback : public physicskit::ControllerFilterCallback
{
public:
    bool Filter(const physicskit::Controller& a, const physicskit::Controller& b) override;
};

ControllerHitReport& GetControllerHitReport();
ControllerFilterCallback& GetControllerFilterCallback();
// Null while no physics scene exists.
physicskit::ControllerManager* GetControllerManager();
