/*
 * Keeps a collider's Box2D fixtures in step with its GameObject by destroying and rebuilding them.
 * Adding to the manager and relevant transform changes lead to Recreate, which tears the old
 * fixtures down, has the concrete class make new ones through CreateShapes and AddFixture, and
 * then caches the placement they were built for. OnTransformChanged compares against that cache to
 * avoid needless rebuilds. Pointers in the user data of fixtures and bodies lead back from Box2D
 * to the engine's objects. Teardown also tells the collision listener what becomes of the
 * collider's pairs, and this has to happen before the fixtures go.
 */
#include "Runtime/Physics/Physics2D/Collider2D.h"

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2DMass.h"

namespace
{
// Bits of the mask that arrives with the transform-changed message.
constexpr int kTransformPositionChanged2D = 0x1;
constexpr int kTransformRotationChanged2D = 0x2;
constexpr int kTransformScaleChanged2D = 0x8;
constexpr int kTransformParentChanged2D = 0x20;

// Takes radians; the quaternion holds the half angle, so a quarter turn gives z and w of about
// 0.7071.
Quaternionf RotationAboutZ2D(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// Wakes what touches the body, unless the contact stays disabled.
void WakeTouchingBodies2D(b2Body* body)
{
    if (body == nullptr)
        return;
    for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
    {
        b2Contact* contact = edge->contact;
        if (!contact->IsEnabled())
            continue;
        // One of the two is the body itself; waking both saves finding out which.
        WakeBody2D(contact->GetFixtureA()->GetBody());
        WakeBody2D(contact->GetFixtureB()->GetBody());
    }
}

// Compares element by element with an absolute tolerance: a difference of 0.000005 is equal,
// 0.00002 is not.
bool MatricesEqual2D(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f)
            return false;
    return true;
}

Transform* TransformOf2D(const Kovex::Component& component)
{
    Kovex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void OnTransformChangedMessage2D(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(static_cast<int>(data.data));
}

void OnLayersChangedMessage2D(Object* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->OnLayersChanged();
}

// No effector class exists in this player: an added or removed component
// is never an effector, so the collider's effector stays as it is.
void OnComponentListChangedMessage2D(Object*, int, MessageData&) {}
}

Collider2D* FixtureCollider2D(const b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

Rigidbody2D* BodyRigidbody2D(const b2Body* body)
{
    // The pointer's type is not checked. The callers in this file ask only about bodies that are
    // not static.
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

Collider2D::Collider2D(MemLabel label) : Behaviour(label) {}

Collider2D::~Collider2D()
{
    DestroyShapes(false);
}

void Collider2D::RegisterMessages()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChangedMessage2D, kMessageDataInt);
    handler.RegisterMessageCallback(kClassID, kOnLayersChanged, &OnLayersChangedMessage2D, 0);
    handler.RegisterMessageCallback(kClassID, kOnDidAddComponent, &OnComponentListChangedMessage2D, kClassComponent);
    handler.RegisterMessageCallback(kClassID, kOnDidRemoveComponent, &OnComponentListChangedMessage2D, kClassComponent);
}

void Collider2D::AddToManager()
{
    Recreate(false, 0);
}

void Collider2D::RemoveFromManager()
{
    DestroyShapes(false);
}

Rigidbody2D* Collider2D::GetRigidbody(bool searchHierarchy) const
{
    if (b2Body* body = GetBody(); body != nullptr && body->GetType() != b2_staticBody)
        return BodyRigidbody2D(body);
    if (searchHierarchy)
        return FindAttachedRigidbody2D(GetGameObjectPtr(), nullptr);
    return nullptr;
}

b2Body* Collider2D::GetBody() const
{
    // The fixtures of a collider share one body, so the first answers for them all; without
    // fixtures there is no body.
    return m_Fixtures.empty() ? nullptr : m_Fixtures.front()->GetBody();
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (GetGameObjectPtr() == nullptr || !GetGameObjectPtr()->IsActive())
        return false;
    for (b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::AddFixture(b2Fixture* fixture)
{
    fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    m_Fixtures.push_back(fixture);
}

void Collider2D::Recreate(bool changed, int argument)
{
    // This has to come before the fixtures are destroyed, because the contacts that lead to the
    // neighbours go with them.
    WakeTouchingBodies2D(GetBody());
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        DestroyShapes(false);
        return;
    }
    // Pairs are marked changed only if new fixtures may follow; a disabled collider's pairs are
    // marked deleted.
    DestroyShapes(changed && GetEnabled());
    if (!GetEnabled() || GetWorld2D() == nullptr)
        return;
    Matrix4x4f matrix;
    ComputeBodyRelativeMatrix(matrix);
    CreateShapes(argument);
    // The cache is filled after CreateShapes: DestroyShapes has reset the matrix, and
    // GetRigidbody(false) finds the owner only through the new fixtures.
    m_CachedMatrix = matrix;
    Rigidbody2D* owner = GetRigidbody(false);
    Transform* ownerTransform = owner != nullptr ? TransformOf2D(*owner) : nullptr;
    m_CachedRigidbodyPosition = ownerTransform != nullptr ? ownerTransform->GetPosition() : Vector3f();
}

void Collider2D::DestroyShapes(bool changed)
{
    if (!m_Fixtures.empty())
    {
        // Destroying a fixture ends its touching contacts, and EndContact leaves a changed or
        // deleted pair as it is. Marked afterwards, the pairs would already have become exits.
        if (ContactFilter2D* scene = GetPhysicsScene2D())
            scene->listener.MarkPairsOfCollider(this, changed ? kPairChanged : kPairDeleted);
        b2Body* body = m_Fixtures.front()->GetBody();
        // The system's Box2D resets the mass by its own rule at each
        // DestroyFixture; the engine's rule is applied once afterwards.
        for (b2Fixture* fixture : m_Fixtures)
            body->DestroyFixture(fixture);
        std::vector<b2Fixture*>().swap(m_Fixtures);
        // The body was fetched before the list was emptied. A static body has no mass to compute.
        if (Rigidbody2D* rigidbody = body->GetType() != b2_staticBody ? BodyRigidbody2D(body) : nullptr)
            ResetMassData2D(*rigidbody);
    }
    m_ShapeGeneration = 0;
    m_CachedMatrix.SetIdentity();
}

b2Body* Collider2D::ComputeBodyRelativeMatrix(Matrix4x4f& matrix) const
{
    Transform* transform = TransformOf2D(*this);
    if (transform == nullptr)
    {
        matrix.SetIdentity();
        return GetGroundBody2D();
    }
    Matrix4x4f world;
    transform->GetLocalToWorldMatrix(world);
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    Rigidbody2D* owner = FindAttachedRigidbody2D(gameObject, nullptr);
    // Without an active body to ride on, the shapes go on the ground body and are placed by their
    // world matrix.
    if (owner == nullptr || !IsBodyActive(*owner))
    {
        matrix = world;
        return GetGroundBody2D();
    }
    Transform* ownerTransform = TransformOf2D(*owner);
    // A Box2D body turns only about z, so only that part of the owner's rotation is undone; tilt
    // about x or y stays in the matrix.
    const Quaternionf twist = RotationAboutZ2D(TwistAngleZ(ownerTransform->GetRotation()));
    Matrix4x4f inverse;
    if (owner->GetGameObjectPtr() == gameObject)
        inverse.SetTRInverse(Vector3f(), twist);
    else
        inverse.SetTRInverse(ownerTransform->GetPosition(), twist);
    matrix = inverse;
    matrix *= world;
    return owner->m_Body;
}

void Collider2D::OnTransformChanged(int mask)
{
    // While the messages are switched off the cache is left alone, so the next message handled is
    // compared with the last built placement.
    Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || (manager != nullptr && !manager->GetColliderTransformMessagesEnabled()))
        return;
    if (mask & kTransformParentChanged2D)
    {
        // A new parent may bring another rigidbody. The fixtures must then move to its body, even
        // if the relative matrix happens to be equal.
        if (GetRigidbody(false) != FindAttachedRigidbody2D(GetGameObjectPtr(), nullptr))
        {
            Recreate(true, 0);
            return;
        }
    }
    Matrix4x4f matrix;
    ComputeBodyRelativeMatrix(matrix);
    Rigidbody2D* owner = GetRigidbody(false);
    Transform* ownerTransform = owner != nullptr ? TransformOf2D(*owner) : nullptr;
    const Vector3f position = ownerTransform != nullptr ? ownerTransform->GetPosition() : Vector3f();
    const Vector3f moved = position - m_CachedRigidbodyPosition;
    // The limit is the square of about 0.00001 units: an owner that moved 0.000005 counts as
    // still, one that moved 0.00002 does not. Both the owner's position and the relative matrix
    // must be unchanged to skip the rebuild.
    if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z <= 9.9999994e-11f &&
        MatricesEqual2D(matrix, m_CachedMatrix))
        return;
    if (mask & (kTransformScaleChanged2D | kTransformPositionChanged2D | kTransformRotationChanged2D))
        Recreate(true, 0);
}

void Collider2D::OnLayersChanged()
{
    // Refilter makes Box2D ask the contact filter again for existing contacts and look for new
    // pairs.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    // Box2D does not update contacts between sleeping bodies, so the body is woken for the new
    // layers to show.
    if (b2Body* body = GetBody())
        WakeBody2D(body);
}
