// Scenes of many bodies on a plane: the broad phase is rebalanced as they
// are added (the plane's unbounded box among them), and the scene still
// steps, lands every body and answers rays; bodies leave it one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physicskit/PhysicsKit.h"

using namespace physicskit;

namespace large_scene {
constexpr float kStep = 0.02f;
constexpr float kSpacing = 2.0f;
constexpr float kHalf = 0.25f;
constexpr float kDropHeight = 0.75f;  // the box's centre, 0.5 m above resting

struct BoxesOnAPlane {
    Scene scene;
    std::unique_ptr<Actor> plane;
    std::vector<std::unique_ptr<Actor>> boxes;

    explicit BoxesOnAPlane(int side) {
        Pose ground;
        ground.rotation = {0, 0, 0.70710678f, 0.70710678f};  // plane's +x turned to +y
        plane = scene.CreateStatic(ground);
        plane->CreateShape(Geometry::Plane());
        scene.AddActor(*plane);
        boxes.reserve(size_t(side) * side);
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z) {
                Pose pose;
                pose.position = {x * kSpacing, kDropHeight, z * kSpacing};
                boxes.push_back(scene.CreateDynamic(pose));
                boxes.back()->CreateShape(Geometry::Box({kHalf, kHalf, kHalf}));
                scene.AddActor(*boxes.back());
            }
    }
};

TEST(KitLargeSceneTests, BoxesLandOnAPlaneAndRaysFindThem) {
    // 64 boxes are the fewest that rebalance on the first step.
    for (int side : {8, 142}) {
        SCOPED_TRACE(side * side);
        BoxesOnAPlane s(side);
        // A fall of 0.5 m takes 0.32 s; the rest lets every box settle.
        for (int i = 0; i < 40; ++i) s.scene.Simulate(kStep);

        int resting = 0;
        for (const auto& box : s.boxes)
            if (std::abs(box->GetGlobalPose().position.y - kHalf) < 0.05f &&
                std::abs(box->GetLinearVelocity().y) < 0.1f)
                ++resting;
        EXPECT_EQ(resting, int(s.boxes.size()));

        // Rays still find the box under them through the rebalanced trees.
        const size_t count = s.boxes.size();
        for (size_t index : {size_t(0), count / 2 + 3, count - 1}) {
            const Vec3 at = s.boxes[index]->GetGlobalPose().position;
            RayHit hit;
            ASSERT_TRUE(s.scene.Raycast({at.x, 5, at.z}, {0, -1, 0}, 10, hit)) << index;
            EXPECT_EQ(&hit.shape->GetActor(), s.boxes[index].get()) << index;
            EXPECT_NEAR(hit.point.y, at.y + kHalf, 1e-3f) << index;
        }

        // Every other box leaves (each removal costs what one body costs),
        // then the plane: the rest fall.
        std::vector<std::unique_ptr<Actor>> kept;
        for (size_t i = 0; i < count; ++i)
            if (i % 2 == 0) kept.push_back(std::move(s.boxes[i]));
            else s.scene.RemoveActor(*s.boxes[i]);
        s.boxes.clear();
        EXPECT_EQ(s.scene.GetActorCount(true), int(kept.size()));
        s.scene.Simulate(kStep);
        s.scene.RemoveActor(*s.plane);
        EXPECT_EQ(s.scene.GetActorCount(false), 0);
        for (const auto& box : kept) box->AddForce({0, -1, 0}, true);  // wakes any that sleep
        for (int i = 0; i < 10; ++i) s.scene.Simulate(kStep);
        int falling = 0;
        for (const auto& box : kept) falling += box->GetGlobalPose().position.y < kHalf - 0.1f;
        EXPECT_EQ(falling, int(kept.size()));
    }
}
}  // namespace large_scene
