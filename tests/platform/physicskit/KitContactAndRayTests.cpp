// How touching bodies combine their materials, how the scene's solver
// settings reach the solver, how exactly rays meet shapes, and which mesh
// triangles collide: each against values worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/physicskit/PhysicsKit.h"

using namespace physicskit;

namespace {
constexpr float kContactStep = 0.02f;
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

struct ContactScene {
    Scene scene;
    std::vector<std::unique_ptr<Actor>> actors;

    Actor& Add(bool dynamic, const Pose& pose, const Geometry& geometry) {
        actors.push_back(dynamic ? scene.CreateDynamic(pose) : scene.CreateStatic(pose));
        actors.back()->CreateShape(geometry);
        scene.AddActor(*actors.back());
        return *actors.back();
    }

    void Run(int steps) {
        for (int i = 0; i < steps; ++i) scene.Simulate(kContactStep);
    }
};

Quat AboutZ(double radians) { return {0, 0, float(std::sin(radians / 2)), float(std::cos(radians / 2))}; }

TEST(KitContactTests, DefaultMaterialsAverageTheirFriction) {
    // A 1 m box on a slope, both of friction 0.6: it holds below
    // atan(0.6) = 31 degrees and slides above it with
    // a = g (sin a - 0.6 cos a); a product of the two (0.36) lets it slide
    // on every slope here.
    struct Case {
        double slope;
        double slid;  // metres down the slope after 2 s
        double tolerance;
    };
    const double g = 9.81, mu = 0.6, seconds = 2.0;
    const auto sliding = [&](double slope) {
        const double a = g * (std::sin(slope * kDegrees) - mu * std::cos(slope * kDegrees));
        return 0.5 * a * seconds * seconds;
    };
    const Case cases[] = {{25, 0.0, 0.02}, {20, 0.0, 0.02}, {40, sliding(40), 0.15 * sliding(40)}};
    for (const Case& c : cases) {
        ContactScene s;
        s.scene.DefaultMaterial() = Material{float(mu), float(mu), 0};
        const double angle = c.slope * kDegrees;
        Pose ramp;
        ramp.rotation = AboutZ(-angle);  // falls towards +x
        s.Add(false, ramp, Geometry::Box({20, 0.5f, 4}));
        // The box sits on the ramp's top face, turned with it.
        Pose start;
        start.rotation = ramp.rotation;
        start.position = {float(1.0 * std::sin(angle)), float(1.0 * std::cos(angle)), 0};
        Actor& box = s.Add(true, start, Geometry::Box({0.5f, 0.5f, 0.5f}));
        s.Run(int(seconds / kContactStep));
        const Vec3 at = box.GetGlobalPose().position;
        // Distance travelled down the slope's surface.
        const double dx = at.x - start.position.x, dy = at.y - start.position.y;
        const double along = dx * std::cos(angle) - dy * std::sin(angle);
        EXPECT_NEAR(along, c.slid, c.tolerance) << c.slope << " degrees";
    }
}

TEST(KitContactTests, BounceThresholdDecidesWhetherAContactBounces) {
    // A bouncy ball dropped 1.25 m lands at 4.95 m/s: it bounces back up at
    // about 0.8 of that unless the threshold is above the landing speed.
    struct Case {
        float threshold;
        bool bounces;
    };
    for (const Case c : {Case{2.0f, true}, Case{8.0f, false}}) {
        ContactScene s;
        s.scene.DefaultMaterial() = Material{0.5f, 0.5f, 0.8f};
        s.scene.SetBounceThreshold(c.threshold);
        s.Add(false, Pose{}, Geometry::Box({5, 0.5f, 5}));
        Pose drop;
        drop.position = {0, 0.5f + 0.25f + 1.25f, 0};
        Actor& ball = s.Add(true, drop, Geometry::Sphere(0.25f));
        float fastestUp = 0.0f;
        for (int i = 0; i < 80; ++i) {
            s.Run(1);
            fastestUp = std::max(fastestUp, ball.GetLinearVelocity().y);
        }
        if (c.bounces) EXPECT_GT(fastestUp, 0.6f * 4.95f) << c.threshold;
        else EXPECT_LT(fastestUp, 1.0f) << c.threshold;  // what pushes it out of the floor
    }
}

TEST(KitContactTests, SolverIterationsReachTheSolver) {
    // A tower of ten boxes settles differently with 1 and 50 iterations;
    // with 50 it stands at its stacked heights.
    std::vector<float> heights[2];
    const int counts[2] = {1, 50};
    for (int k = 0; k < 2; ++k) {
        ContactScene s;
        s.scene.DefaultMaterial() = Material{0.6f, 0.6f, 0};
        s.Add(false, Pose{}, Geometry::Box({5, 0.5f, 5}));
        std::vector<Actor*> boxes;
        for (int i = 0; i < 10; ++i) {
            Pose pose;
            pose.position = {0, 1.0f + float(i), 0};
            Actor& box = s.Add(true, pose, Geometry::Box({0.5f, 0.5f, 0.5f}));
            box.SetSolverIterations(counts[k]);
            boxes.push_back(&box);
        }
        s.Run(60);
        for (Actor* box : boxes) heights[k].push_back(box->GetGlobalPose().position.y);
    }
    double difference = 0.0;
    for (size_t i = 0; i < heights[0].size(); ++i) difference += std::fabs(heights[0][i] - heights[1][i]);
    EXPECT_GT(difference, 1e-3);
    for (size_t i = 0; i < heights[1].size(); ++i) EXPECT_NEAR(heights[1][i], 1.0f + float(i), 0.03f) << i;
}

// Signed distance from a point to each shape in its own frame: exact, so
// stepping along a ray by it lands on the surface (an intersection found a
// different way than the kit's).
double BoxDistance(const double p[3], const double h[3]) {
    double outside = 0.0, inside = -1e30;
    for (int i = 0; i < 3; ++i) {
        const double q = std::fabs(p[i]) - h[i];
        outside += std::max(q, 0.0) * std::max(q, 0.0);
        inside = std::max(inside, q);
    }
    return std::sqrt(outside) + std::min(inside, 0.0);
}

double SphereDistance(const double p[3], double r) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - r; }

double CapsuleDistance(const double p[3], double r, double halfHeight) {
    const double x = p[0] - std::clamp(p[0], -halfHeight, halfHeight);
    return std::sqrt(x * x + p[1] * p[1] + p[2] * p[2]) - r;
}

// Sphere tracing to the first point within 1e-9 of the surface; -1 for a
// miss within maxT.
template <class Distance>
double TraceToSurface(const double o[3], const double d[3], double maxT, Distance distance) {
    double t = 0.0;
    for (int i = 0; i < 100000 && t <= maxT; ++i) {
        const double p[3] = {o[0] + d[0] * t, o[1] + d[1] * t, o[2] + d[2] * t};
        const double step = distance(p);
        if (step < 1e-9) return t;
        t += step;
    }
    return -1.0;
}

void RotateByQuat(const Quat& q, const double v[3], double out[3]) {
    // v' = v + 2 w (u x v) + 2 u x (u x v)
    const double u[3] = {q.x, q.y, q.z}, w = q.w;
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double cc[3] = {u[1] * c[2] - u[2] * c[1], u[2] * c[0] - u[0] * c[2], u[0] * c[1] - u[1] * c[0]};
    for (int i = 0; i < 3; ++i) out[i] = v[i] + 2 * w * c[i] + 2 * cc[i];
}

TEST(KitRayTests, RaysMeetBoxesSpheresAndCapsulesOnTheirSurfaces) {
    struct Case {
        const char* name;
        Geometry geometry;
    };
    const Case cases[] = {
        {"box", Geometry::Box({1.5f, 0.4f, 0.8f})},
        {"sphere", Geometry::Sphere(1.1f)},
        {"capsule", Geometry::Capsule(0.45f, 0.9f)},
    };
    std::mt19937 random(88);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const Case& c : cases) {
        Scene scene;
        Pose pose;
        pose.position = {0.3f, -0.2f, 0.5f};
        const double axis[3] = {0.3, 0.8, -0.5}, angle = 0.7;
        const double norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        pose.rotation = {float(axis[0] / norm * std::sin(angle / 2)), float(axis[1] / norm * std::sin(angle / 2)),
                         float(axis[2] / norm * std::sin(angle / 2)), float(std::cos(angle / 2))};
        std::unique_ptr<Actor> actor = scene.CreateStatic(pose);
        actor->CreateShape(c.geometry);
        scene.AddActor(*actor);
        const Quat inverse{-pose.rotation.x, -pose.rotation.y, -pose.rotation.z, pose.rotation.w};
        const auto distance = [&](const double p[3]) {
            const Geometry& g = c.geometry;
            switch (g.type) {
            case GeometryType::kBox: {
                const double h[3] = {g.halfExtents.x, g.halfExtents.y, g.halfExtents.z};
                return BoxDistance(p, h);
            }
            case GeometryType::kSphere: return SphereDistance(p, g.radius);
            default: return CapsuleDistance(p, g.radius, g.halfHeight);
            }
        };
        int hits = 0, off = 0;
        double worst = 0.0;
        for (int i = 0; i < 4000; ++i) {
            // From a shell 3..5 m out towards a point near the shape.
            double from[3], towards[3], d[3];
            for (double& v : from) v = unit(random);
            const double length = std::sqrt(from[0] * from[0] + from[1] * from[1] + from[2] * from[2]);
            const double radius = 3.0 + 2.0 * std::fabs(unit(random));
            for (double& v : from) v = v / length * radius;
            for (double& v : towards) v = 1.5 * unit(random);
            double dl = 0.0;
            for (int k = 0; k < 3; ++k) dl += (towards[k] - from[k]) * (towards[k] - from[k]);
            for (int k = 0; k < 3; ++k) d[k] = (towards[k] - from[k]) / std::sqrt(dl);
            const double origin[3] = {from[0] + pose.position.x, from[1] + pose.position.y, from[2] + pose.position.z};
            // The reference in the shape's frame.
            double localO[3], localD[3];
            RotateByQuat(inverse, from, localO);
            RotateByQuat(inverse, d, localD);
            const double want = TraceToSurface(localO, localD, 20.0, distance);
            RayHit hit;
            const bool found = scene.Raycast({float(origin[0]), float(origin[1]), float(origin[2])},
                                             {float(d[0]), float(d[1]), float(d[2])}, 20.0f, hit);
            // Grazing rays may fall either way within float precision.
            if (found != (want >= 0.0)) {
                ++off;
                continue;
            }
            if (!found) continue;
            ++hits;
            worst = std::max(worst, std::fabs(hit.distance - want));
            if (std::fabs(hit.distance - want) > 1e-4) ++off;
        }
        EXPECT_GT(hits, 1000) << c.name;
        EXPECT_LE(off, 2) << c.name << ": worst " << worst;
        EXPECT_LT(worst, 1e-3) << c.name;
    }
}

TEST(KitRayTests, MeshesCollideOnlyWithTrianglesThatHaveAnArea) {
    // A floor of two triangles with slivers and repeated corners between
    // them: the slivers are left out, and a ray still names the source
    // triangle it hit.
    const float points[] = {-2, 0, -2, 2, 0, -2, 2, 0, 2, -2, 0, 2, 0, 0, 0};
    const uint16_t indices[] = {
        0, 1, 1,  // two corners the same
        0, 4, 2,  // all three on the diagonal
        0, 2, 1,  // the floor's first half
        3, 3, 3,  // one point
        0, 3, 2,  // the floor's second half
    };
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(CookTriangleMesh(points, 5, indices, 5, false, bytes));
    TriangleMesh* mesh = CreateTriangleMesh(bytes.data(), bytes.size());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(GetTriangleCount(*mesh), 2u);

    Scene scene;
    std::unique_ptr<Actor> floor = scene.CreateStatic(Pose{});
    floor->CreateShape(Geometry::Triangles(mesh, {1, 1, 1}));
    scene.AddActor(*floor);
    ReleaseTriangleMesh(mesh);
    struct Case {
        Vec3 origin;
        int face;
    };
    // Triangle 2 covers x > z, triangle 4 covers x < z.
    for (const Case& c : {Case{{1.5f, 2, -1}, 2}, Case{{-1, 2, 1.5f}, 4}}) {
        RayHit hit;
        ASSERT_TRUE(scene.Raycast(c.origin, {0, -1, 0}, 10, hit));
        EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
        EXPECT_EQ(hit.faceIndex, c.face);
    }

    // Nothing with an area: no mesh to make.
    const uint16_t slivers[] = {0, 1, 1, 0, 4, 2};
    EXPECT_FALSE(CookTriangleMesh(points, 5, slivers, 2, false, bytes));
}
TEST(KitRayTests, AStretchedMeshAnswersItsStretchedFacesNormal) {
    // A ramp rising 1 over 1 along x, stretched 3 times along x: the face
    // rises 1 over 3, its normal (-1, 3, 0) made unit, under a turn that
    // swaps x for -z.
    const float points[] = {0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1};
    const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(CookTriangleMesh(points, 4, indices, 2, false, bytes));
    TriangleMesh* mesh = CreateTriangleMesh(bytes.data(), bytes.size());
    ASSERT_NE(mesh, nullptr);
    Scene scene;
    const float half = std::sqrt(0.5f);
    std::unique_ptr<Actor> ramp = scene.CreateStatic(Pose{{0, 0, 0}, {0, half, 0, half}});
    ramp->CreateShape(Geometry::Triangles(mesh, {3, 1, 1}));
    scene.AddActor(*ramp);
    ReleaseTriangleMesh(mesh);
    // Local (1.5, y, 0.5) lies at world (0.5, y, -1.5).
    RayHit hit;
    ASSERT_TRUE(scene.Raycast({0.5f, 5, -1.5f}, {0, -1, 0}, 10, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    const float length = std::sqrt(10.0f);
    EXPECT_NEAR(hit.normal.x, 0, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 3 / length, 1e-4f);
    EXPECT_NEAR(hit.normal.z, 1 / length, 1e-4f);
}
}  // namespace
