/*
 * Keeps the single 2D physics scene behind a file-level pointer and runs its life cycle. Creating
 * it installs two player loop hooks, which forward to the physics module, and builds a Box2D world
 * that calls back into the scene as its contact filter and into the scene's listener. Since the
 * world points at both, it must be destroyed before the scene. The world can be replaced while the
 * scene stays, so a pointer from GetWorld2D should not be kept.
 */
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Player/Loop/PlayerLoop.h"

namespace
{
ContactFilter2D* g_PhysicsScene2D = nullptr;

// The module pointer is read again on every call, so a module that GetPhysics2DManager stores
// later is stepped from then on; until then the hook does nothing.
void Physics2DFixedStepHook(int)
{
    if (IPhysics2D* physics = g_PhysicsScene2D != nullptr ? g_PhysicsScene2D->physics2D : nullptr)
        physics->FixedUpdate();
}

void Physics2DAfterFixedLoopHook(int)
{
    if (IPhysics2D* physics = g_PhysicsScene2D != nullptr ? g_PhysicsScene2D->physics2D : nullptr)
        physics->Update();
}
}

void CreatePhysicsScene2D()
{
    // A second call keeps the existing scene and its world, which would otherwise be lost with
    // their bodies.
    if (g_PhysicsScene2D != nullptr)
        return;
    g_PhysicsScene2D = KOVEX_NEW(ContactFilter2D, MemLabel::Physics)();
    g_PhysicsScene2D->physics2D = GetIPhysics2D();
    CreateWorld2D(0.0f, -9.81f);
    SetPlayerLoopHook(kPhysics2DFixedStepHook, &Physics2DFixedStepHook);
    SetPlayerLoopHook(kPhysics2DAfterFixedLoopHook, &Physics2DAfterFixedLoopHook);
}

void CreateWorld2D(float gravityX, float gravityY)
{
    ContactFilter2D* scene = g_PhysicsScene2D;
    if (scene == nullptr)
        return;
    scene->world = new b2World(b2Vec2(gravityX, gravityY));
    // Bodies are put to sleep by the 2D settings' values after each step
    // (Sleep2D.h): Box2D's own are fixed when it is built.
    scene->world->SetAllowSleeping(false);
    scene->world->SetContactListener(&scene->listener);
    scene->world->SetContactFilter(scene);
    // A default b2BodyDef describes a static body at the origin, so fixtures attached to it stay
    // where they are placed.
    b2BodyDef ground;
    scene->groundBody = scene->world->CreateBody(&ground);
}

void DestroyWorld2D()
{
    ContactFilter2D* scene = g_PhysicsScene2D;
    if (scene == nullptr || scene->world == nullptr)
        return;
    // DestroyBody ends the body's contacts through Box2D's usual path, listener included; deleting
    // the world alone would free the memory without those calls.
    scene->world->DestroyBody(scene->groundBody);
    scene->groundBody = nullptr;
    delete scene->world;
    scene->world = nullptr;
}

void RecreateWorldIfEmpty()
{
    ContactFilter2D* scene = g_PhysicsScene2D;
    if (scene == nullptr || scene->world == nullptr)
        return;
    b2World& world = *scene->world;
    // The ground body counts as one, so a count of 1 still means empty. At 2, replacing the world
    // would destroy a body that someone else still points to.
    if (world.GetBodyCount() > 1 || world.GetJointCount() != 0)
        return;
    // Colliders without a rigidbody add no body of their own, so the ground body's fixtures have
    // to be checked separately.
    if (scene->groundBody->GetFixtureList() != nullptr || scene->groundBody->GetJointList() != nullptr)
        return;
    DestroyWorld2D();
    // Going through CreateWorld2D also gives the new world its listener, filter, sleep setting and
    // ground body.
    const Vector2f gravity = GetPhysics2DGravity();
    CreateWorld2D(gravity.x, gravity.y);
}

void DestroyPhysicsScene2D()
{
    if (g_PhysicsScene2D == nullptr)
        return;
    // The world goes first, while the filter and listener it points to still exist. The hooks are
    // cleared before the scene is deleted.
    DestroyWorld2D();
    g_PhysicsScene2D->physics2D = nullptr;
    SetPlayerLoopHook(kPhysics2DFixedStepHook, nullptr);
    SetPlayerLoopHook(kPhysics2DAfterFixedLoopHook, nullptr);
    KOVEX_DELETE(g_PhysicsScene2D, MemLabel::Physics);
    g_PhysicsScene2D = nullptr;
}

ContactFilter2D* GetPhysicsScene2D()
{
    return g_PhysicsScene2D;
}
b2World* GetWorld2D()
{
    return g_PhysicsScene2D != nullptr ? g_PhysicsScene2D->world : nullptr;
}
b2Body* GetGroundBody2D()
{
    return g_PhysicsScene2D != nullptr ? g_PhysicsScene2D->groundBody : nullptr;
}

Physics2DManager* GetPhysics2DManager()
{
    if (g_PhysicsScene2D == nullptr)
        return nullptr;
    // The manager may be installed after the scene was made.
    if (g_PhysicsScene2D->physics2D == nullptr)
        g_PhysicsScene2D->physics2D = GetIPhysics2D();
    // The cast is unchecked: it requires that the module returned by GetIPhysics2D is a
    // Physics2DManager.
    return static_cast<Physics2DManager*>(g_PhysicsScene2D->physics2D);
}

namespace
{
// An effector masks its collider's pairs with its own collider mask. No
// effector class exists in this player, so no collider is masked and the
// layer matrix always decides.
bool IsEffectorMasked2D(const Collider2D&)
{
    return false;
}
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const bool dynamicA = fixtureA->GetBody()->GetType() == b2_dynamicBody;
    const bool dynamicB = fixtureB->GetBody()->GetType() == b2_dynamicBody;
    // Two bodies that are not dynamic cannot push each other, so such a pair goes on only if at
    // least one fixture is a sensor, for instance a kinematic trigger against the ground.
    if (!dynamicA && !dynamicB && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    Collider2D* colliderA = FixtureCollider2D(fixtureA);
    Collider2D* colliderB = FixtureCollider2D(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr)
        return true; // fixtures the engine did not make follow Box2D's own rule
    // The enabled state belongs to the collider and is unknown to Box2D, so it has to be asked
    // here.
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    if (!IsEffectorMasked2D(*colliderA) && !IsEffectorMasked2D(*colliderB))
    {
        Kovex::GameObject* a = colliderA->GetGameObjectPtr();
        Kovex::GameObject* b = colliderB->GetGameObjectPtr();
        // Layers come from the game objects. If either is missing, the matrix is skipped and the
        // ignored pairs below decide.
        if (a != nullptr && b != nullptr &&
            !Physics2DLayersCollide(static_cast<int>(a->GetLayer()), static_cast<int>(b->GetLayer())))
            return false;
    }
    Physics2DManager* manager = GetPhysics2DManager();
    // Without a manager there is no list of ignored pairs, so the pair may touch.
    return manager == nullptr || !manager->IsCollisionIgnored(colliderA->GetInstanceID(), colliderB->GetInstanceID());
}
