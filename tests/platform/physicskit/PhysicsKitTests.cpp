/*
 * Steps small scenes of boxes, spheres, capsules, planes and cooked meshes through the kit and
 * checks what comes back: resting heights, contact and trigger events, ray hits and bounds
 * queries. KitScene makes, shapes and adds the actors and advances the scene in fixed steps.
 * Contact and trigger pairs tell of the latest step, so tests that follow events read them after
 * each one. Moving or removing an actor shows up as an event only in the step that follows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/physicskit/PhysicsKit.h"

using namespace physicskit;

namespace {
// Fifty steps make a second, so Run(200) covers 4 s.
constexpr float kStep = 0.02f;

// The actors are declared after the scene and so are destroyed before it.
struct KitScene {
    Scene scene;
    std::vector<std::unique_ptr<Actor>> actors;

    // The reference returned stays good as the vector grows, because the vector holds pointers and
    // the actors themselves do not move. By default a shape both collides and is found by queries.
    Actor& Add(bool dynamic, Vec3 position, Geometry geometry, uint32_t flags = kShapeSimulation | kShapeSceneQuery) {
        Pose pose;
        pose.position = position;
        actors.push_back(dynamic ? scene.CreateDynamic(pose) : scene.CreateStatic(pose));
        actors.back()->CreateShape(geometry, {}, flags);
        scene.AddActor(*actors.back());
        return *actors.back();
    }

    void Run(int steps) {
        for (int i = 0; i < steps; ++i) scene.Simulate(kStep);
    }
};
}  // namespace

TEST(PhysicsKitTests, BoxFallsOntoStaticBoxAndRests) {
    KitScene s;
    s.Add(false, {0, 0, 0}, Geometry::Box({2, 0.5f, 2}));
    Actor& box = s.Add(true, {0, 3, 0}, Geometry::Box({0.5f, 0.5f, 0.5f}));
    // After 0.2 s the box has fallen only about 0.2 m of its 2 m drop, so it is caught in mid-air
    // with a downward speed.
    s.Run(10);
    EXPECT_LT(box.GetGlobalPose().position.y, 3.0f);
    EXPECT_LT(box.GetLinearVelocity().y, 0.0f);
    s.Run(190);
    // The floor's top is at 0.5 and the box's half height is 0.5, which puts the resting centre at
    // 1.0.
    EXPECT_NEAR(box.GetGlobalPose().position.y, 1.0f, 0.05f);
    EXPECT_NEAR(box.GetLinearVelocity().y, 0.0f, 0.05f);
}

TEST(PhysicsKitTests, BodiesRestOnPlaneCapsuleAndSphereAlike) {
    struct Case {
        const char* name;
        Geometry geometry;
        float restingY;
    };
    // restingY is the distance from the centre down to the plane: the radius of the sphere, the
    // half height of the box and, for the capsule lying on its side, its radius of 0.25.
    const Case cases[] = {
        {"sphere", Geometry::Sphere(0.5f), 0.5f},
        {"box", Geometry::Box({0.5f, 0.25f, 0.5f}), 0.25f},
        {"capsule", Geometry::Capsule(0.25f, 0.5f), 0.25f},
    };
    for (const Case& c : cases) {
        KitScene s;
        Pose ground;
        ground.rotation = {0, 0, 0.70710678f, 0.70710678f};  // plane's +x turned to +y
        // Built by hand because Add takes no rotation, and the plane has to be turned.
        s.actors.push_back(s.scene.CreateStatic(ground));
        s.actors.back()->CreateShape(Geometry::Plane());
        s.scene.AddActor(*s.actors.back());
        Actor& body = s.Add(true, {0, 2, 0}, c.geometry);
        s.Run(200);
        EXPECT_NEAR(body.GetGlobalPose().position.y, c.restingY, 0.05f) << c.name;
    }
}

TEST(PhysicsKitTests, ContactEventsFoundPersistLost) {
    KitScene s;
    s.Add(false, {0, 0, 0}, Geometry::Box({2, 0.5f, 2}));
    // Dropped 0.1 m, it lands at 1.4 m/s, under the bounce threshold: it
    // stays on the floor from the first touch.
    Actor& box = s.Add(true, {0, 1.1f, 0}, Geometry::Box({0.5f, 0.5f, 0.5f}));
    // Takes an event only when it differs from the one before, so a long run of kTouchPersists
    // becomes a single entry and the list reads as the order of changes.
    std::vector<uint32_t> seen;
    for (int i = 0; i < 60; ++i) {
        s.scene.Simulate(kStep);
        for (const ContactPair& pair : s.scene.GetContactPairs())
            if (seen.empty() || seen.back() != pair.events) seen.push_back(pair.events);
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], kTouchFound);
    EXPECT_EQ(seen[1], kTouchPersists);
    // Lifts the box clear of the floor between steps. The next step reports the pair one last
    // time, as lost.
    box.SetGlobalPose({{0, 10, 0}, {}});
    s.scene.Simulate(kStep);
    ASSERT_EQ(s.scene.GetContactPairs().size(), 1u);
    EXPECT_EQ(s.scene.GetContactPairs()[0].events, kTouchLost);
}

TEST(PhysicsKitTests, SleepingPairReportsNothingUntilWoken) {
    KitScene s;
    s.Add(false, {0, 0, 0}, Geometry::Box({2, 0.5f, 2}));
    Actor& box = s.Add(true, {0, 1.6f, 0}, Geometry::Box({0.5f, 0.5f, 0.5f}));
    // Eight seconds, enough to land, settle and fall asleep.
    s.Run(400);
    ASSERT_TRUE(box.IsSleeping());
    s.Run(1);
    EXPECT_TRUE(s.scene.GetContactPairs().empty());  // asleep: still touching, no events
    box.WakeUp();
    s.Run(1);
    ASSERT_EQ(s.scene.GetContactPairs().size(), 1u);
    // Persists and not found: the touch was remembered while the box slept, only its reports
    // paused.
    EXPECT_EQ(s.scene.GetContactPairs()[0].events, kTouchPersists);
    box.SetGlobalPose({{0, 10, 0}, {}});
    s.Run(1);
    ASSERT_EQ(s.scene.GetContactPairs().size(), 1u);
    EXPECT_EQ(s.scene.GetContactPairs()[0].events, kTouchLost);
}

TEST(PhysicsKitTests, PairFilterKeepsShapesApart) {
    KitScene s;
    // A pair is kept only if neither shape has word0 equal to 1, so marking the box alone is
    // enough to separate it from the floor.
    s.scene.SetPairFilter([](const Shape& a, const Shape& b) {
        return a.GetSimulationFilter().word0 != 1 && b.GetSimulationFilter().word0 != 1;
    });
    s.Add(false, {0, 0, 0}, Geometry::Box({2, 0.5f, 2}));
    Actor& box = s.Add(true, {0, 2, 0}, Geometry::Box({0.5f, 0.5f, 0.5f}));
    // Replaces the shape Add made with one that carries the filter word, before the first step
    // looks at the pair.
    box.DetachShape(*box.GetShapes()[0]);
    box.CreateShape(Geometry::Box({0.5f, 0.5f, 0.5f})).SetSimulationFilter({1, 0, 0, 0});
    s.Run(100);
    // Resting on the floor would leave the centre at 1.0. Two seconds of free fall take it far
    // below -1, which is already under the floor's underside at -0.5.
    EXPECT_LT(box.GetGlobalPose().position.y, -1.0f);
}

TEST(PhysicsKitTests, TriggerReportsEnterAndExitWithoutPushing) {
    KitScene s;
    Actor& trigger = s.Add(false, {0, 0, 0}, Geometry::Box({1, 1, 1}), kShapeSimulation | kShapeTrigger);
    s.scene.SetGravity({0, 0, 0});
    Actor& ball = s.Add(true, {-3, 0, 0}, Geometry::Sphere(0.25f));
    // At 5 m/s the ball first touches the trigger when its centre is at -1.25, after 0.35 s, and
    // leaves it at 1.25, after 0.85 s. The 100 steps cover 2 s, so both ends are seen.
    ball.SetLinearVelocity({5, 0, 0});
    std::vector<uint32_t> statuses;
    for (int i = 0; i < 100; ++i) {
        s.scene.Simulate(kStep);
        for (const TriggerPair& pair : s.scene.GetTriggerPairs()) {
            EXPECT_EQ(pair.trigger, trigger.GetShapes()[0].get());
            EXPECT_EQ(pair.other, ball.GetShapes()[0].get());
            statuses.push_back(pair.status);
        }
    }
    // Exactly two reports in all: unlike a contact, a trigger says nothing while the overlap
    // lasts.
    EXPECT_EQ(statuses, (std::vector<uint32_t>{kTouchFound, kTouchLost}));
    // The ball passes through at its old speed, so the trigger gave it no push.
    EXPECT_NEAR(ball.GetLinearVelocity().x, 5.0f, 1e-3f);
    EXPECT_TRUE(s.scene.GetContactPairs().empty());
}

TEST(PhysicsKitTests, RemovingAShapeEndsItsTriggerPair) {
    KitScene s;
    s.scene.SetGravity({0, 0, 0});
    s.Add(false, {0, 0, 0}, Geometry::Box({1, 1, 1}), kShapeSimulation | kShapeTrigger);
    Actor& ball = s.Add(true, {0, 0, 0}, Geometry::Sphere(0.25f));
    s.Run(1);
    ASSERT_EQ(s.scene.GetTriggerPairs().size(), 1u);
    // The scene lets go of the ball but KitScene still owns it. The exit is not reported here but
    // by the next step, marked with shapeRemoved.
    s.scene.RemoveActor(ball);
    s.Run(1);
    ASSERT_EQ(s.scene.GetTriggerPairs().size(), 1u);
    EXPECT_EQ(s.scene.GetTriggerPairs()[0].status, kTouchLost);
    EXPECT_TRUE(s.scene.GetTriggerPairs()[0].shapeRemoved);
}

TEST(PhysicsKitTests, RaysFindClosestAllAndStartInside) {
    KitScene s;
    Actor& near = s.Add(false, {0, 0, 5}, Geometry::Box({1, 1, 1}));
    Actor& far = s.Add(false, {0, 0, 10}, Geometry::Sphere(1));
    Actor& inside = s.Add(false, {0, 0, 0}, Geometry::Box({1, 1, 1}));

    RayHit hit;
    ASSERT_TRUE(s.scene.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.shape, inside.GetShapes()[0].get());
    // A ray that starts inside a shape hits it at distance zero.
    EXPECT_EQ(hit.distance, 0.0f);

    // The direction has length 2, yet the distances below are 4 and 9: it is normalised first and
    // does not scale them. The hits come nearest first, which the indices rely on; all[0] is the
    // box around the origin.
    const std::vector<RayHit> all = s.scene.RaycastAll({0, 0, 0}, {0, 0, 2}, 100);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].shape, near.GetShapes()[0].get());
    EXPECT_NEAR(all[1].distance, 4.0f, 1e-3f);
    EXPECT_NEAR(all[1].normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(all[2].shape, far.GetShapes()[0].get());
    EXPECT_NEAR(all[2].distance, 9.0f, 1e-3f);

    // A reach of 4.5 takes in the box around the origin and the near face at 4, but not the sphere
    // at 9.
    EXPECT_EQ(s.scene.RaycastAll({0, 0, 0}, {0, 0, 1}, 4.5f).size(), 2u);
    // A direction of zero length finds nothing, not even the box the ray starts in.
    EXPECT_TRUE(s.scene.RaycastAll({0, 0, 0}, {0, 0, 0}, 100).empty());
    // With the surrounding box filtered out, the closest hit becomes the next one along the ray.
    const auto notInside = [&](const Shape& shape) { return &shape.GetActor() != &inside; };
    ASSERT_TRUE(s.scene.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, notInside));
    EXPECT_EQ(hit.shape, near.GetShapes()[0].get());
}

TEST(PhysicsKitTests, BoundsQueryFindsShapesAroundABoxByActorKind) {
    KitScene s;
    Actor& wall = s.Add(false, {0, 0, 5}, Geometry::Box({1, 1, 1}));
    Actor& ball = s.Add(true, {3, 0, 5}, Geometry::Sphere(0.5f));
    s.Add(false, {0, 0, 20}, Geometry::Box({1, 1, 1}));                    // far outside
    // Lies within the bounds asked for, x = -4 .. 4, so only the missing query flag keeps it out.
    s.Add(false, {-3, 0, 5}, Geometry::Box({1, 1, 1}), kShapeSimulation);  // not for queries
    // Sorted by address, as is the expected list, so the comparison does not depend on the order
    // in which shapes are found.
    const auto shapesOf = [&](uint32_t kinds, const Scene::QueryFilter& filter = {}) {
        std::vector<Shape*> found = s.scene.ShapesInBounds({0, 0, 5}, {4, 1, 1}, kinds, filter);
        std::sort(found.begin(), found.end());
        return found;
    };
    std::vector<Shape*> both = {wall.GetShapes()[0].get(), ball.GetShapes()[0].get()};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(shapesOf(kQueryStatic | kQueryDynamic), both);
    EXPECT_EQ(shapesOf(kQueryStatic), std::vector<Shape*>{wall.GetShapes()[0].get()});
    EXPECT_EQ(shapesOf(kQueryDynamic), std::vector<Shape*>{ball.GetShapes()[0].get()});
    const auto notWall = [&](const Shape& shape) { return &shape.GetActor() != &wall; };
    EXPECT_EQ(shapesOf(kQueryStatic | kQueryDynamic, notWall), std::vector<Shape*>{ball.GetShapes()[0].get()});
    // Bounds that only touch count: the wall's face is at z = 4.
    EXPECT_EQ(s.scene.ShapesInBounds({0, 0, 3}, {0.5f, 0.5f, 1}, kQueryStatic).size(), 1u);
    // Reaches z = 2 + 1.5 = 3.5, half a unit short of the wall's face.
    EXPECT_TRUE(s.scene.ShapesInBounds({0, 0, 2}, {0.5f, 0.5f, 1.5f}, kQueryStatic).empty());
}

TEST(PhysicsKitTests, RayAgainstOneShapeIgnoresTheOthers) {
    KitScene s;
    Actor& near = s.Add(false, {0, 0, 5}, Geometry::Box({1, 1, 1}));
    Actor& far = s.Add(false, {0, 0, 10}, Geometry::Sphere(1));
    RayHit hit;
    // The near box stands in the way but is not tested. The distance is 10 - 1 = 9 although the
    // direction has length 2.
    ASSERT_TRUE(RaycastShape(*far.GetShapes()[0], {0, 0, 0}, {0, 0, 2}, 100, hit));
    EXPECT_EQ(hit.shape, far.GetShapes()[0].get());
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 9.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_FALSE(RaycastShape(*far.GetShapes()[0], {0, 0, 0}, {0, 0, 1}, 8.5f, hit)) << "short of it";
    ASSERT_TRUE(RaycastShape(*near.GetShapes()[0], {0, 0, 5}, {0, 0, 1}, 1, hit));
    EXPECT_EQ(hit.distance, 0.0f) << "starts inside";
    EXPECT_FALSE(RaycastShape(*near.GetShapes()[0], {0, 0, 0}, {0, 0, 0}, 100, hit)) << "no direction";
}

// The owner of a kit mesh may release it while shapes still stand on it: the
// shapes keep it alive (the sanitizer build catches a freed mesh in use).
TEST(PhysicsKitTests, ShapesKeepAReleasedMeshAlive) {
    // A 4 x 4 square at y = 0 made of two triangles, the count read back after the release.
    const float points[] = {-2, 0, -2, 2, 0, -2, 2, 0, 2, -2, 0, 2};
    const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
    std::vector<uint8_t> triangleBytes, convexBytes;
    ASSERT_TRUE(CookTriangleMesh(points, 4, indices, 2, false, triangleBytes));
    // The corners are at plus and minus 1. The shape scales them by 0.5, so the body is a unit box
    // that comes to rest with its centre at 0.5.
    const float cube[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
    ASSERT_TRUE(CookConvexMesh(cube, 8, convexBytes));
    TriangleMesh* floor = CreateTriangleMesh(triangleBytes.data(), triangleBytes.size());
    ConvexMesh* body = CreateConvexMesh(convexBytes.data(), convexBytes.size());
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(body, nullptr);

    KitScene s;
    s.Add(false, {0, 0, 0}, Geometry::Triangles(floor, {1, 1, 1}));
    Actor& box = s.Add(true, {0, 3, 0}, Geometry::Convex(body, {0.5f, 0.5f, 0.5f}));
    // Released before the first step, so the whole run below uses meshes that only the shapes
    // still hold.
    ReleaseTriangleMesh(floor);
    ReleaseConvexMesh(body);
    EXPECT_EQ(GetTriangleCount(*s.actors[0]->GetShapes()[0]->GetGeometry().triangleMesh), 2u);
    s.Run(200);
    EXPECT_NEAR(box.GetGlobalPose().position.y, 0.5f, 0.1f);
}

TEST(PhysicsKitTests, ManyPairsAreFoundKeptAndLostOnceEach) {
    // 64 boxes on one floor, each its own pair: half are lifted away, some of
    // the others leave the scene, then the lifted ones come back. Every step
    // reports each pair at most once, with the event its box went through.
    KitScene s;
    Actor& floor = s.Add(false, {0, 0, 0}, Geometry::Box({40, 0.5f, 40}));
    std::vector<Actor*> boxes;
    // An 8 x 8 grid 2 apart with boxes 1 wide, so no box touches another and each pair must
    // include the floor. They start 0.05 above it.
    for (int i = 0; i < 64; ++i)
        boxes.push_back(
            &s.Add(true, {2.0f * float(i % 8), 1.05f, 2.0f * float(i / 8)}, Geometry::Box({0.5f, 0.5f, 0.5f})));
    // Steps once and returns one event per box, found by matching the shape that is not the floor.
    // Removed boxes are null in the list and are skipped, so their entry stays 0.
    const auto stepAndRead = [&] {
        s.scene.Simulate(kStep);
        std::vector<uint32_t> events(boxes.size(), 0);  // 0: not reported
        for (const ContactPair& pair : s.scene.GetContactPairs()) {
            const Shape* floorShape = floor.GetShapes()[0].get();
            EXPECT_TRUE(pair.shapes[0] == floorShape || pair.shapes[1] == floorShape);
            const Shape* boxShape = pair.shapes[0] == floorShape ? pair.shapes[1] : pair.shapes[0];
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i] != nullptr && boxes[i]->GetShapes()[0].get() == boxShape) {
                    EXPECT_EQ(events[i], 0u) << "box " << i << " reported twice";
                    events[i] = pair.events;
                }
        }
        return events;
    };
    const auto expectEach = [&](const std::vector<uint32_t>& events, auto expected, const char* phase) {
        for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], expected(i)) << phase << ", box " << i;
    };
    std::vector<uint32_t> events;
    // Only the events of the last step are kept, when all the boxes have landed and lie still on
    // the floor.
    for (int i = 0; i < 20; ++i) events = stepAndRead();
    expectEach(
        events, [](size_t) { return kTouchPersists; }, "resting");

    // Lifts the 32 boxes with even indices straight up from their own places in the grid.
    for (size_t i = 0; i < boxes.size(); i += 2)
        boxes[i]->SetGlobalPose({{2.0f * float(i % 8), 20, 2.0f * float(i / 8)}, {}});
    expectEach(
        stepAndRead(), [](size_t i) { return i % 2 == 0 ? kTouchLost : kTouchPersists; }, "lifted");

    // Removes the eight boxes with odd indices from 1 to 15. Nulling the entry only drops them
    // from the checks, since KitScene still owns the actors.
    for (size_t i = 1; i < 16; i += 2) {
        s.scene.RemoveActor(*boxes[i]);
        boxes[i] = nullptr;
    }
    // The lifted boxes are silent now because their loss was told in the step before, and a pair
    // is lost only once.
    expectEach(
        stepAndRead(), [](size_t i) { return i % 2 == 0 || i < 16 ? 0u : kTouchPersists; }, "removed");

    for (size_t i = 0; i < boxes.size(); i += 2) {
        // At y = 1.0 the underside meets the floor's top at 0.5, so the touch is found in the next
        // step without a fall.
        boxes[i]->SetGlobalPose({{2.0f * float(i % 8), 1.0f, 2.0f * float(i / 8)}, {}});
        // The boxes have been falling since they were lifted; without this they would come back
        // with that speed.
        boxes[i]->SetLinearVelocity({0, 0, 0});
    }
    expectEach(
        stepAndRead(), [](size_t i) { return i % 2 == 0 ? kTouchFound
                                             : i < 16   ? 0u
                                                        : kTouchPersists; }, "returned");
}
