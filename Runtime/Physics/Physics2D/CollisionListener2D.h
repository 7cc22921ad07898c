// What Box2D reports while the world steps, kept per pair of colliders, and
// turned into the six 2D collision and trigger messages after the step
// (scripts must not run inside the step). A pair's state moves through
// entered, staying, exited, entered-and-exited, changed and deleted.
#pragma once

#include <cstdint>
#include <vector>

#include <box2d/b2_world_callbacks.h>
#include <sparsehash/dense_hash_map>

class Collider2D;
class Rigidbody2D;

enum CollisionState2D : int32_t
{
    kPairDeleted = 0,
    kPairEntered = 1,
    kPairExited = 2,
    kPairEnteredAndExited = 3,
    kPairStaying = 4,
    kPairChanged = 5,
};

struct Collision2DReport
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;
    int32_t touchCount = 0;
    float normal[2] = {};
    float points[2][2] = {};
    float separations[2] = {};
    float relativeVelocity[2] = {};
    int32_t state = kPairDeleted;
    bool reversed = false;
    bool isTrigger = false;
    bool dispatched = false;
    bool enabled = false;
};

// An unordered pair: the collider with the lower instance ID first.
struct ColliderPair2D
{
    Collider2D* first = nullptr;
    Collider2D* second = nullptr;
    bool operator==(const ColliderPair2D& other) const { return first == other.first && second == other.second; }
};
ColliderPair2D MakeColliderPair2D(Collider2D* a, Collider2D* b);

// The first four steps of the 32-bit integer hash over the lower instance
// ID, with the higher one mixed in at the second step.
uint32_t HashColliderPair2D(int32_t lowerInstanceID, int32_t higherInstanceID);
struct ColliderPairHash2D
{
    size_t operator()(const ColliderPair2D& pair) const;
};
// Keys that no live pair uses: (null, null) and (-1, -1).
ColliderPair2D EmptyColliderPairKey2D();
ColliderPair2D DeletedColliderPairKey2D();

class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D();

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // A collider's fixtures go (kPairDeleted) or are rebuilt (kPairChanged).
    void MarkPairsOfCollider(const Collider2D* collider, int32_t newState);
    // After each step, with immediate destruction disallowed.
    void DispatchReports();

    // Contacts that stay disabled until they end (the engine's own contact
    // flag; Box2D's flags are not open to it).
    void DisableContactUntilEnd(b2Contact* contact);

    size_t GetPairCount() const { return m_Pairs.size(); }
    const Collision2DReport* FindPair(Collider2D* a, Collider2D* b) const;

private:
    bool IsDisabledUntilEnd(b2Contact* contact) const;
    Collision2DReport* FindContactPair(b2Contact* contact);

    google::dense_hash_map<ColliderPair2D, Collision2DReport, ColliderPairHash2D> m_Pairs;
    std::vector<Collision2DReport> m_Pending;
    std::vector<b2Contact*> m_DisabledContacts;
};
