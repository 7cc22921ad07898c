// The 2D physics scene: one object that owns the Box2D world, its static
// ground body (where colliders without a rigidbody put their fixtures) and
// the contact listener, and decides which fixture pairs may touch at all.
// It lives from the 2D settings' class start-up to their clean-up; the
// world inside may be replaced when it holds nothing.
#pragma once

#include <box2d/b2_world_callbacks.h>

#include "Runtime/Physics/Physics2D/CollisionListener2D.h"

class b2World;
class b2Body;
class IPhysics2D;
class Physics2DManager;

class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

    IPhysics2D* physics2D = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    CollisionListener2D listener;
};

void CreatePhysicsScene2D();
void DestroyPhysicsScene2D();
void CreateWorld2D(float gravityX, float gravityY);
void DestroyWorld2D();
// Replaces a world that holds at most its ground body, with nothing on
// it, by a new one with the settings' current gravity.
void RecreateWorldIfEmpty();

ContactFilter2D* GetPhysicsScene2D();
b2World* GetWorld2D();
b2Body* GetGroundBody2D();
Physics2DManager* GetPhysics2DManager();
