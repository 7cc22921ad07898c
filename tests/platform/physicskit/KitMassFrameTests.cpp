// A dynamic actor's mass frame and inertia set by hand: the actor keeps its
// own pose while it turns about the centre of mass, the shapes stay where
// they were for contacts and rays, and a set inertia is what the solver
// divides by.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physicskit/KitInternal.h"

using namespace physicskit;

namespace {
constexpr float kMassStep = 0.02f;

struct MassScene {
    Scene scene;
    std::unique_ptr<Actor> ground;
    std::unique_ptr<Actor> box;

    // A 1 x 1 x 1 box standing on a wide static slab whose top is y = 0.
    MassScene() {
        Pose slab;
        slab.position = {0, -0.5f, 0};
        ground = scene.CreateStatic(slab);
        ground->CreateShape(Geometry::Box({5, 0.5f, 5}));
        scene.AddActor(*ground);
        Pose standing;
        standing.position = {0, 0.5f, 0};
        box = scene.CreateDynamic(standing);
        box->CreateShape(Geometry::Box({0.5f, 0.5f, 0.5f}));
        scene.AddActor(*box);
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) scene.Simulate(kMassStep);
    }
};

// The turn about z of a rotation, in degrees.
float RollDegrees(const Quat& q) { return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f; }
}  // namespace

TEST(KitMassFrameTests, TheActorKeepsItsPoseAndTheBodyStandsAtTheCentreOfMass) {
    MassScene s;
    Pose frame;
    frame.position = {0.25f, 0, 0};
    s.box->SetMassFramePose(frame);
    EXPECT_FLOAT_EQ(s.box->GetGlobalPose().position.x, 0.0f);
    EXPECT_FLOAT_EQ(s.box->GetGlobalPose().position.y, 0.5f);
    EXPECT_FLOAT_EQ(s.box->GetMassFramePose().position.x, 0.25f);
    const btRigidBody& body = *s.box->GetImpl().body;
    EXPECT_FLOAT_EQ(float(body.getWorldTransform().getOrigin().x()), 0.25f) << "Bullet turns the body about it";

    // The box is still where it was for a ray from above and from the side.
    RayHit hit;
    ASSERT_TRUE(s.scene.Raycast({0.45f, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    ASSERT_TRUE(s.scene.Raycast({-5, 0.5f, 0}, {1, 0, 0}, 10, hit));
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-4f);
    Vec3 center, extents;
    s.box->GetShapes()[0]->GetWorldBounds(center, extents);
    EXPECT_NEAR(center.x, 0.0f, 1e-5f);
}

TEST(KitMassFrameTests, ABoxTipsOnlyWhenItsCentreOfMassLeavesItsFootprint) {
    // The footprint spans x = -0.5 .. 0.5: a centre of mass beyond it has
    // gravity turn the box over that edge, one inside leaves it standing.
    struct Case {
        float centerX;
        float roll;  // expected turn about z: 0 standing, -90 over the +x edge
    };
    for (const Case& c : {Case{0, 0}, Case{0.3f, 0}, Case{-0.3f, 0}, Case{0.7f, -90}, Case{-0.7f, 90}}) {
        MassScene s;
        Pose frame;
        frame.position = {c.centerX, 0, 0};
        s.box->SetMassFramePose(frame);
        s.Run(150);
        EXPECT_NEAR(RollDegrees(s.box->GetGlobalPose().rotation), c.roll, 5.0f) << c.centerX;
    }
}

TEST(KitMassFrameTests, ASetInertiaIsWhatTheSolverUsesAndSurvivesMassChanges) {
    MassScene s;
    const Vec3 computed = s.box->GetMassSpaceInertiaTensor();
    // A unit-mass unit cube: m (a^2 + b^2) / 12 about each axis.
    EXPECT_NEAR(computed.x, 1.0f / 6.0f, 0.02f);
    s.box->SetMassSpaceInertiaTensor({2, 4, 8});
    s.box->SetMass(3);
    const btVector3 inverse = s.box->GetImpl().body->getInvInertiaDiagLocal();
    EXPECT_FLOAT_EQ(float(inverse.x()), 0.5f);
    EXPECT_FLOAT_EQ(float(inverse.y()), 0.25f);
    EXPECT_FLOAT_EQ(float(inverse.z()), 0.125f);
    EXPECT_FLOAT_EQ(s.box->GetMassSpaceInertiaTensor().z, 8.0f);
}
