// Plain scenes stepped through the kit beside the same scenes built in a
// plain Bullet world with the same values: a box resting on a plane, a
// stack of ten boxes, a box on a triangle mesh, a sphere rolling down a
// slope and a block of boxes with more touching pairs than the kit's pools
// hold. Where the kit adds nothing of its own the poses agree to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/physicskit/PhysicsKit.h"
#include "tests/platform/physicskit/PlainBulletWorld.h"

using namespace physicskit;

// Named: the test build joins files, and the neighbours use these names too.
namespace plain_bullet_scenes {
constexpr float kStep = 0.02f;
// The kit's defaults: its material, the solver iterations an actor asks
// for, the scene's bounce threshold and gravity.
constexpr float kFriction = 1.0f;
constexpr float kRestitution = 0.01f;
constexpr int kSolverIterations = 6;
constexpr float kBounceThreshold = 2.0f;
constexpr float kGravity = -9.81f;
// The kit's plane faces +x; turned a quarter about z it faces +y.
const Quat kUpPlane{0, 0, 0.70710677f, 0.70710677f};

// One body of a scene, as both sides build it.
struct Body {
    Geometry geometry;
    Pose pose;
    bool dynamic = true;
};

// A 10 x 10 ground of 4 x 4 cells in the y = 0 plane, faces up.
struct GroundMesh {
    std::vector<float> points;
    std::vector<uint16_t> indices;
    GroundMesh() {
        constexpr int kCells = 4;
        for (int r = 0; r <= kCells; ++r)
            for (int c = 0; c <= kCells; ++c)
                points.insert(points.end(), {-5.0f + 10.0f * float(c) / kCells, 0, -5.0f + 10.0f * float(r) / kCells});
        for (int r = 0; r < kCells; ++r)
            for (int c = 0; c < kCells; ++c) {
                const auto at = [&](int rr, int cc) { return uint16_t(rr * (kCells + 1) + cc); };
                indices.insert(indices.end(),
                               {at(r, c), at(r + 1, c), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1), at(r, c + 1)});
            }
    }
};

Pose At(float x, float y, float z, Quat rotation = {}) {
    Pose p;
    p.position = {x, y, z};
    p.rotation = rotation;
    return p;
}

// The kit's side: actors made, shaped and added in the scene's order.
struct KitWorld {
    Scene scene;
    std::vector<std::unique_ptr<Actor>> actors;
    explicit KitWorld(const std::vector<Body>& bodies) {
        for (const Body& body : bodies) {
            actors.push_back(body.dynamic ? scene.CreateDynamic(body.pose) : scene.CreateStatic(body.pose));
            actors.back()->CreateShape(body.geometry);
            scene.AddActor(*actors.back());
        }
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) scene.Simulate(kStep);
    }
    Pose PoseOf(size_t i) const { return actors[i]->GetGlobalPose(); }
};

// The same scene in a plain Bullet world.
struct PlainWorld {
    PlainBulletWorld plain{kSolverIterations, kBounceThreshold, kGravity};
    PlainWorld(const std::vector<Body>& scene, const GroundMesh* mesh = nullptr) {
        for (const Body& body : scene) {
            const Pose& p = body.pose;
            const btTransform pose(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                                   btVector3(p.position.x, p.position.y, p.position.z));
            plain.Add(MakeShape(body.geometry, mesh), pose, body.dynamic ? 1.0f : 0.0f, {kFriction, kRestitution});
        }
    }
    btCollisionShape* MakeShape(const Geometry& g, const GroundMesh* mesh) {
        switch (g.type) {
        case GeometryType::kBox:
            return plain.Keep(
                std::make_unique<btBoxShape>(btVector3(g.halfExtents.x, g.halfExtents.y, g.halfExtents.z)));
        case GeometryType::kSphere: return plain.Keep(std::make_unique<btSphereShape>(g.radius));
        case GeometryType::kPlane: return plain.Keep(std::make_unique<btStaticPlaneShape>(btVector3(1, 0, 0), 0));
        default: break;
        }
        return plain.TriangleMesh(mesh->points, std::vector<int>(mesh->indices.begin(), mesh->indices.end()));
    }
    void Run(int steps) { plain.Run(steps, kStep); }
    Pose PoseOf(size_t i) const {
        const btTransform& t = plain.bodies[i]->getWorldTransform();
        const btQuaternion q = t.getRotation();
        return At(float(t.getOrigin().x()), float(t.getOrigin().y()), float(t.getOrigin().z()),
                  {float(q.x()), float(q.y()), float(q.z()), float(q.w())});
    }
};

float Distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

bool SameBits(const Pose& a, const Pose& b) { return std::memcmp(&a, &b, sizeof(Pose)) == 0; }

struct PlainCase {
    std::string name;
    std::vector<Body> bodies;
    int steps;
    bool mesh = false;
};

std::vector<PlainCase> PlainCases(TriangleMesh* ground) {
    std::vector<PlainCase> cases;
    const Geometry box = Geometry::Box({0.5f, 0.5f, 0.5f});
    // A box dropped a little onto a plane, at rest after 2 s.
    cases.push_back({"box on plane", {{Geometry::Plane(), At(0, 0, 0, kUpPlane), false}, {box, At(0, 0.6f, 0)}}, 100});
    // Ten boxes stacked with small gaps and offsets on a slab, for 5 s.
    PlainCase stack{"stack of ten boxes", {{Geometry::Box({5, 0.5f, 5}), At(0, -0.5f, 0), false}}, 250};
    for (int i = 0; i < 10; ++i)
        stack.bodies.push_back({box, At(0.02f * float(i % 3), 0.51f + 1.01f * float(i), -0.015f * float(i % 2))});
    cases.push_back(stack);
    // A box tilted a little, dropped on a triangle mesh, for 2 s.
    const Quat tilt{0.0499792f, 0, 0.0299955f, 0.9983017f};
    cases.push_back({"box on mesh",
                     {{Geometry::Triangles(ground, {1, 1, 1}), At(0, 0, 0), false}, {box, At(0.3f, 1.0f, -0.2f, tilt)}},
                     100,
                     true});
    // A sphere rolling down a 20 degree slope for 2 s.
    const Quat slope{0, 0, -0.17364818f, 0.98480775f};
    cases.push_back(
        {"sphere on slope",
         {{Geometry::Box({20, 0.5f, 4}), At(0, 0, 0, slope), false}, {Geometry::Sphere(0.5f), At(0, 1.2f, 0)}},
         100});
    // A block of 4 x 4 x 3 boxes packed 2 cm apart on a plane, for 2 s: its
    // 374 pairs of touching bounds outnumber the scene's manifold and pair
    // algorithm pools, so most of them are taken from the heap, where the
    // plain world's larger default pools hold them all.
    PlainCase block{"block of 48 boxes", {{Geometry::Plane(), At(0, 0, 0, kUpPlane), false}}, 100};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int z = 0; z < 4; ++z)
                block.bodies.push_back({box, At(1.02f * float(x), 0.51f + 1.02f * float(y), 1.02f * float(z))});
    cases.push_back(block);
    return cases;
}

TEST(KitPlainBulletTests, PlainScenesGivePlainBulletsPosesToTheBit) {
    const GroundMesh groundMesh;
    std::vector<uint8_t> cooked;
    ASSERT_TRUE(CookTriangleMesh(groundMesh.points.data(), uint32_t(groundMesh.points.size() / 3),
                                 groundMesh.indices.data(), uint32_t(groundMesh.indices.size() / 3), false, cooked));
    TriangleMesh* ground = CreateTriangleMesh(cooked.data(), cooked.size());
    ASSERT_NE(ground, nullptr);
    for (const PlainCase& c : PlainCases(ground)) {
        KitWorld kit(c.bodies);
        PlainWorld plain(c.bodies, c.mesh ? &groundMesh : nullptr);
        kit.Run(c.steps);
        plain.Run(c.steps);
        for (size_t i = 0; i < c.bodies.size(); ++i) {
            if (!c.bodies[i].dynamic) continue;
            const Pose ours = kit.PoseOf(i), theirs = plain.PoseOf(i);
            EXPECT_TRUE(SameBits(ours, theirs))
                << c.name << ", body " << i << ": " << Distance(ours.position, theirs.position) * 1000 << " mm apart ("
                << ours.position.x << ", " << ours.position.y << ", " << ours.position.z << ") against ("
                << theirs.position.x << ", " << theirs.position.y << ", " << theirs.position.z << ")";
        }
    }
    ReleaseTriangleMesh(ground);
}
}  // namespace plain_bullet_scenes
