// The abstract 2D collider: the Box2D fixtures made for it, on the body of
// its rigidbody or on the scene's ground body, rebuilt when its placement,
// hierarchy or enabled state changes. Concrete colliders supply the shapes.
#pragma once

#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"

class b2Body;
class b2Fixture;
class Rigidbody2D;

class Collider2D : public Behaviour
{
public:
    static constexpr int kClassID = kClassCollider2D;
    explicit Collider2D(MemLabel label);
    ~Collider2D() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Collider2D"; }

    void AddToManager() override;
    void RemoveFromManager() override;

    // The rigidbody whose body holds the fixtures; when searching and there
    // are none on a moving body, the one found up the hierarchy.
    Rigidbody2D* GetRigidbody(bool searchHierarchy) const;
    b2Body* GetBody() const;
    bool OverlapPoint(const Vector2f& point) const;

    // Destroys the fixtures (marking the collider's pairs changed or gone)
    // and, when enabled on an active GameObject, creates them again.
    void Recreate(bool changed, int argument);
    void DestroyShapes(bool changed);
    // The body the fixtures belong on and the collider's transform in that
    // body's frame.
    b2Body* ComputeBodyRelativeMatrix(Matrix4x4f& matrix) const;

    void OnTransformChanged(int mask);
    void OnLayersChanged();

    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }

    // Message handlers; called once at start-up.
    static void RegisterMessages();

    bool m_UsedByEffector = false;
    Kovex::Component* m_Effector = nullptr;

protected:
    // The concrete collider's shapes: fixtures on the body that
    // ComputeBodyRelativeMatrix names, appended through AddFixture.
    virtual void CreateShapes(int argument) = 0;
    // Records a fixture made by CreateShapes (its user data names this).
    void AddFixture(b2Fixture* fixture);

private:
    int32_t m_ShapeGeneration = 0;
    std::vector<b2Fixture*> m_Fixtures;
    Matrix4x4f m_CachedMatrix;
    Vector3f m_CachedRigidbodyPosition;
};

// The collider a fixture was made for (null for fixtures of others).
Collider2D* FixtureCollider2D(const b2Fixture* fixture);
Rigidbody2D* BodyRigidbody2D(const b2Body* body);
