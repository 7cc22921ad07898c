// Scenes of GameObjects stepped through the manager beside the same bodies
// in a plain Bullet world: resting boxes, a stack and a box on a mesh
// collider agree to the bit; a body whose collider sits beside its origin
// turns about the collider's centre, as a plain Bullet body of a compound
// shifted to its centre of mass does; and a mesh collider under a turned,
// stretched parent is the mesh as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Physics/Dynamics/SceneQueries.h"
#include "platform/physicskit/KitInternal.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"
#include "tests/platform/physicskit/PlainBulletWorld.h"

namespace
{
constexpr float kPlainStep = 0.02f;
// What the manager gives every scene and body by default.
constexpr int kManagerIterations = 6;
constexpr float kManagerBounce = 2.0f;
constexpr float kManagerFriction = 0.6f;
constexpr float kAngularDrag = 0.05f;
constexpr float kSleepThreshold = 0.005f;

// The Bullet values of a Rigidbody with the engine's defaults. The engine's
// drag is a rate: a free body's speed decays as exp(-drag x time), so that
// no drag stops a body within one step. Bullet takes the fraction of speed
// lost per second (and stops a body dead at 1), so the same drag is
// 1 - exp(-drag) there; given the drag itself (0.05) instead, the box on the
// slab below ends 0.0007 mm away and the top box of the stack 203 mm (the
// box on the mesh lands flat and does not turn). The sleep threshold is
// kinetic energy per unit mass,
// Bullet's a speed: sqrt(2 x threshold).
PlainBulletWorld::BodyValues EngineBodyValues()
{
    PlainBulletWorld::BodyValues values;
    values.friction = kManagerFriction;
    values.restitution = 0;
    values.angularDamping = 1.0f - std::exp(-kAngularDrag);
    values.sleepSpeed = std::sqrt(2.0f * kSleepThreshold);
    return values;
}

PlainBulletWorld::BodyValues StaticValues()
{
    PlainBulletWorld::BodyValues values;
    values.friction = kManagerFriction;
    values.restitution = 0;
    return values;
}

btTransform Placed(const Vector3f& p, const Quaternionf& q = Quaternionf::identity())
{
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}

// Where a body's centre of mass is in Bullet's world, on either side.
const btTransform& BodyTransform(const Rigidbody& body)
{
    return body.GetActor()->GetImpl().body->getWorldTransform();
}

bool SameBits(const btTransform& a, const btTransform& b)
{
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::memcmp(&a.getOrigin(), &b.getOrigin(), sizeof(btScalar) * 3) == 0 &&
           std::memcmp(&qa, &qb, sizeof(btQuaternion)) == 0;
}

std::string Apart(const btTransform& a, const btTransform& b)
{
    return std::to_string((a.getOrigin() - b.getOrigin()).length() * 1000) + " mm apart";
}

// A flat 10 x 10 square of two triangles at y = 0, faces up.
const Vector3f kGroundPoints[4] = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
const uint32_t kGroundTriangles[6] = {0, 2, 1, 0, 3, 2};

class PlainBulletScenes : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (PhysicsBox& body : bodies)
            DestroyBody(body);
        for (Object* object : objects)
            DestroySingleObject(object);
        StepPhysics();
    }
    PhysicsBox& Box(const char* name, const Vector3f& position, const Vector3f& size, bool dynamic,
                    Transform* parent = nullptr)
    {
        bodies.push_back(MakeBox(name, position, size, dynamic, 0, false, 0, parent));
        return bodies.back();
    }
    Mesh* GroundMesh()
    {
        auto* mesh = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetName("ground mesh");
        mesh->SetVertices(kGroundPoints, 4);
        mesh->SetIndices(kGroundTriangles, 6, 0, kPrimitiveTriangles, 0);
        objects.push_back(mesh);
        return mesh;
    }
    // A static mesh collider over `mesh` on a GameObject of its own.
    MeshCollider* MeshGround(Mesh* mesh, const Vector3f& position, Transform* parent = nullptr)
    {
        PhysicsBox& holder = Box("ground", position, {1, 1, 1}, false, parent);
        holder.collider->SetEnabled(false);
        auto* collider = dynamic_cast<MeshCollider*>(
            Object::Produce(kClassMeshCollider, 0, MemLabel::BaseObject, kCreateObjectDefault));
        collider->Reset();
        holder.gameObject->AddComponentInternal(collider);
        collider->SetSharedMesh(mesh->GetInstanceID());
        return collider;
    }
    std::deque<PhysicsBox> bodies;
    std::vector<Object*> objects;
};
} // namespace

TEST_F(PlainBulletScenes, RestingAndStackedBoxesGivePlainBulletsPosesToTheBit)
{
    struct Case
    {
        const char* name;
        int boxes;
        bool meshGround;
        int steps;
    };
    for (const Case& c : {Case{"box on a slab", 1, false, 100}, Case{"stack of ten boxes", 10, false, 250},
                          Case{"box on a mesh collider", 1, true, 100}})
    {
        SCOPED_TRACE(c.name);
        PlainBulletWorld plain(kManagerIterations, kManagerBounce, -9.81f);
        if (c.meshGround)
        {
            MeshGround(GroundMesh(), {0, 0, 0});
            std::vector<float> points;
            for (const Vector3f& p : kGroundPoints)
                points.insert(points.end(), {p.x, p.y, p.z});
            plain.Add(plain.TriangleMesh(points, std::vector<int>(kGroundTriangles, kGroundTriangles + 6)),
                      Placed({0, 0, 0}), 0, StaticValues());
        }
        else
        {
            Box("slab", {0, -0.5f, 0}, {10, 1, 10}, false);
            plain.Add(plain.Keep(std::make_unique<btBoxShape>(btVector3(5, 0.5f, 5))), Placed({0, -0.5f, 0}), 0,
                      StaticValues());
        }
        std::vector<Rigidbody*> ours;
        for (int i = 0; i < c.boxes; ++i)
        {
            // Small gaps and offsets, so that the boxes land and settle.
            const Vector3f at(0.02f * float(i % 3), 0.6f + 1.01f * float(i), -0.015f * float(i % 2));
            ours.push_back(Box("box", at, {1, 1, 1}, true).rigidbody);
            plain.Add(plain.Keep(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f))), Placed(at), 1,
                      EngineBodyValues());
        }
        StepPhysics(c.steps);
        plain.Run(c.steps, kPlainStep);
        for (int i = 0; i < c.boxes; ++i)
        {
            const btTransform& theirs = plain.bodies[size_t(i) + 1]->getWorldTransform();
            EXPECT_TRUE(SameBits(BodyTransform(*ours[size_t(i)]), theirs))
                << "box " << i << ": " << Apart(BodyTransform(*ours[size_t(i)]), theirs);
        }
        TearDown();
        bodies.clear();
        objects.clear();
    }
}

// A body whose only collider sits 3 to the side of its origin, dropped 1.5
// onto a floor: its centre of mass is the collider's centre, so it lands on
// the collider and rests, whether the collider is offset by its own centre
// or sits on a child GameObject. A plain Bullet body of a compound shifted
// to its centre of mass (Bullet's principal-axis transform) is the same to
// the bit.
TEST_F(PlainBulletScenes, ABodyTurnsAboutItsCollidersCentreOfMass)
{
    for (const bool onChild : {false, true})
    {
        SCOPED_TRACE(onChild ? "collider on a child" : "collider's own centre");
        PlainBulletWorld plain(kManagerIterations, kManagerBounce, -9.81f);
        Box("floor", {0, -0.5f, 0}, {20, 1, 20}, false);
        plain.Add(plain.Keep(std::make_unique<btBoxShape>(btVector3(10, 0.5f, 10))), Placed({0, -0.5f, 0}), 0,
                  StaticValues());

        PhysicsBox& body = Box("body", {0, 2.0f, 0}, {1, 1, 1}, true);
        if (onChild)
        {
            body.collider->SetEnabled(false);
            Box("side", {3, 2.0f, 0}, {1, 1, 1}, false, body.transform);
        }
        else
            body.collider->SetCenter({3, 0, 0});
        EXPECT_FLOAT_EQ(body.rigidbody->GetActor()->GetMassFramePose().position.x, 3.0f);

        auto compound = std::make_unique<btCompoundShape>(true, 1);
        btCollisionShape* box = plain.Keep(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
        compound->addChildShape(Placed({3, 0, 0}), box);
        const btScalar masses[1] = {1};
        btTransform principal;
        btVector3 inertia;
        compound->calculatePrincipalAxisTransform(masses, principal, inertia);
        compound->updateChildTransform(0, principal.inverse() * compound->getChildTransform(0));
        btCompoundShape* shifted = static_cast<btCompoundShape*>(plain.Keep(std::move(compound)));
        plain.Add(shifted, Placed({0, 2.0f, 0}) * principal, 1, EngineBodyValues(), &inertia);

        StepPhysics(150);
        plain.Run(150, kPlainStep);
        const btTransform& theirs = plain.bodies[1]->getWorldTransform();
        EXPECT_TRUE(SameBits(BodyTransform(*body.rigidbody), theirs)) << Apart(BodyTransform(*body.rigidbody), theirs);
        // Resting flat on the floor, not turned over its edge.
        const Vector3f up = RotateVectorByQuat(body.transform->GetRotation(), Vector3f(0, 1, 0));
        EXPECT_GT(up.y, 0.9998f) << "tilted " << std::acos(std::min(up.y, 1.0f)) * 57.29578f << " degrees";
        EXPECT_NEAR(body.transform->GetPosition().y, 0.5f, 0.01f);
        TearDown();
        bodies.clear();
        objects.clear();
    }
}

// The ground square turned 45 degrees about y under a parent stretched
// (1, 1, 4) is drawn as a rhombus with corners (+-7.07, 0, 0) and
// (0, 0, +-28.28): a point (x, z) lies on it when |x| / 7.07 + |z| / 28.28
// <= 1. Rays straight down hit the collider exactly where they meet the
// drawn triangles (the mesh's points through the Transform's matrix).
// The collider is made before the Transforms are placed and after.
TEST_F(PlainBulletScenes, AMeshColliderUnderATurnedStretchedParentIsTheMeshAsDrawn)
{
    for (const bool madeFirst : {true, false})
    {
        SCOPED_TRACE(madeFirst ? "collider made first" : "collider made last");
        PhysicsBox& parent = Box("parent", {0, 0, 0}, {1, 1, 1}, false);
        parent.collider->SetEnabled(false);
        Mesh* mesh = GroundMesh();
        MeshCollider* collider = MeshGround(mesh, {0, 0, 0}, parent.transform);
        collider->SetEnabled(madeFirst);
        Transform& ground = *bodies.back().transform;
        parent.transform->SetLocalScale({1, 1, 4});
        ground.SetLocalScale({1, 1, 1}); // parented keeping its world scale: made plain again
        ground.SetLocalRotation(Quaternionf(0, 0.38268343f, 0, 0.92387953f)); // 45 degrees about y
        collider->SetEnabled(true);
        ASSERT_NE(collider->GetShape(), nullptr);

        // The drawn triangles, in the xz plane.
        Vector3f drawn[4];
        for (int i = 0; i < 4; ++i)
            drawn[i] = ground.TransformPoint(kGroundPoints[i]);
        EXPECT_NEAR(drawn[1].x, 0.0f, 1e-3f); // (5, -5) is drawn at (0, -28.28)
        EXPECT_NEAR(drawn[1].z, -28.284f, 1e-2f);
        const auto inDrawnTriangle = [&](float x, float z)
        {
            for (int t = 0; t < 2; ++t)
            {
                const Vector3f& a = drawn[kGroundTriangles[t * 3]];
                const Vector3f& b = drawn[kGroundTriangles[t * 3 + 1]];
                const Vector3f& c = drawn[kGroundTriangles[t * 3 + 2]];
                const auto side = [&](const Vector3f& p, const Vector3f& q)
                { return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x); };
                const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
                if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
                    return true;
            }
            return false;
        };
        struct Probe
        {
            float x, z;
            bool inside; // worked by hand from the rhombus
        };
        const Probe probes[] = {{0, 25, true},    {0, 15, true},         {5, 0, true},     {6.5f, 0, true},
                                {3, 10, true},    {0, -25, true},        {-3, 10, true},   {0, 0, true},
                                {7.5f, 0, false}, {0, 29, false},        {6.5f, 5, false}, {-5, -10, false},
                                {10, 10, false},  {-17.7f, 10.6f, false}};
        for (const Probe& p : probes)
        {
            ASSERT_EQ(inDrawnTriangle(p.x, p.z), p.inside) << "(" << p.x << ", " << p.z << ")";
            RaycastHit hit;
            const bool hits =
                PhysicsRaycast(Ray{Vector3f(p.x, 10, p.z), Vector3f(0, -1, 0)}, hit, ~0u, kQueryTriggersUseGlobal, 20);
            EXPECT_EQ(hits, p.inside) << "(" << p.x << ", " << p.z << ")";
            if (hits)
            {
                EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << "(" << p.x << ", " << p.z << ")";
            }
        }
        TearDown();
        bodies.clear();
        objects.clear();
    }
}
