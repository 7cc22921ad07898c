/*
 * Drives a four-wheeled vehicle over a static box and checks where the suspension holds it and
 * which wheels find the ground. Those tests go through Car, which builds scene, body and wheels,
 * then in each step updates the vehicle before simulating the scene; the wheel results stay in Car
 * to be read afterwards. The sprung mass and friction table tests need no scene and call their
 * code directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/physicskit/Vehicle.h"

using namespace physicskit;

namespace {
constexpr float kVehicleStep = 0.02f;

// Skips the vehicle's own shapes: their word 2 carries its tag in the high half.
uint32_t SkipOwnShapes(const FilterData& query, const FilterData& shape) {
    // Car's filters hold 1u << 16, which shifts down to tag 1 on both sides, so the body is
    // skipped. Tag 0 never counts as a match, so an untagged query is still blocked by untagged
    // shapes.
    const uint32_t tag = query.word2 >> 16;
    return tag != 0 && tag == (shape.word2 >> 16) ? kSuspensionHitNone : kSuspensionHitBlock;
}

// The scene is declared first because the batch is built from it, and because members are
// destroyed in reverse order, so the actors and the vehicle go before it.
struct Car {
    Scene scene;
    std::unique_ptr<Actor> ground, body;
    std::unique_ptr<Vehicle> vehicle;
    std::vector<WheelQueryResult> results;
    TyreFrictionTable friction{1, 1};
    VehicleRaycastBatch batch;

    explicit Car(float height, uint32_t rays = 128) : batch(scene, rays, &SkipOwnShapes) {
        ground = scene.CreateStatic({{0, -0.5f, 0}, {}});
        ground->CreateShape(Geometry::Box({50, 0.5f, 50}));
        scene.AddActor(*ground);
        body = scene.CreateDynamic({{0, height, 0}, {}});
        body->CreateShape(Geometry::Box({1, 0.25f, 2})).SetQueryFilter({0, 0, 1u << 16, 0});
        body->SetMass(1000);
        scene.AddActor(*body);
        vehicle = std::make_unique<Vehicle>(*body, 4);
        const Vec3 corners[4] = {{-1, -0.3f, 1.5f}, {1, -0.3f, 1.5f}, {-1, -0.3f, -1.5f}, {1, -0.3f, -1.5f}};
        for (uint32_t i = 0; i < 4; ++i) {
            WheelData& wheel = vehicle->GetWheel(i);
            wheel.centreOffset = corners[i];
            wheel.radius = 0.4f;
            wheel.suspensionDistance = 0.3f;
            wheel.queryFilter = {0, 0, 1u << 16, 0};
        }
        results.resize(4);
    }

    void Run(int steps) {
        Vehicle* vehicles[] = {vehicle.get()};
        WheelQueryResult* records[] = {results.data()};
        for (int i = 0; i < steps; ++i) {
            UpdateVehicles(batch, kVehicleStep, scene.GetGravity(), friction, vehicles, records, 1);
            scene.Simulate(kVehicleStep);
        }
    }
};
}  // namespace

TEST(VehicleTests, SuspensionsHoldTheBodyAboveTheGround) {
    Car car(1.0f);
    car.Run(300);
    const float y = car.body->GetGlobalPose().position.y;
    // Springs of 35,000 N/m under a quarter of 1,000 kg each give about
    // 0.07 m of the 0.3 m travel: 0.3 + 0.4 + 0.3 - 0.07 up.
    EXPECT_NEAR(y, 0.63f, 0.03f);
    EXPECT_NEAR(car.body->GetLinearVelocity().y, 0.0f, 0.05f);
    for (const WheelQueryResult& wheel : car.results) {
        EXPECT_FALSE(wheel.inAir);
        EXPECT_EQ(wheel.contactShape, car.ground->GetShapes()[0].get());
        EXPECT_NEAR(wheel.contactNormal.y, 1.0f, 1e-3f);
    }
}

TEST(VehicleTests, WheelsOutOfReachDisabledOrBeyondTheBatchStayInTheAir) {
    Car high(5.0f);
    high.Run(1);
    for (const WheelQueryResult& wheel : high.results) EXPECT_TRUE(wheel.inAir);

    // At 0.6 the wheel centres are 0.3 up, less than the 0.4 radius, so all four could touch.
    // Wheel 0 takes the first ray, disabled wheel 1 uses none and wheel 2 takes the second.
    Car low(0.6f, 2);
    low.vehicle->GetWheel(1).enabled = false;
    low.Run(1);
    EXPECT_FALSE(low.results[0].inAir);
    EXPECT_TRUE(low.results[1].inAir);  // disabled
    EXPECT_FALSE(low.results[2].inAir);
    EXPECT_TRUE(low.results[3].inAir);  // the batch's two rays are spent
}

TEST(VehicleTests, SprungMassesBalanceAboutTheCentreOfMass) {
    struct Case {
        const char* name;
        std::vector<Vec3> wheels;
        Vec3 centre;
        std::vector<float> expected;
    };
    // Shares follow the distance between axles. With the centre at z = 0.5 the front carries (0.5
    // + 1) / 2 = 0.75 of 1000, or 375 a wheel. At z = 2 the share is 1.5, so the rear goes
    // negative and the sum stays 1000.
    const std::vector<Case> cases = {
        {"one", {{0, 0, 1}}, {0, 0, 0}, {1000}},
        {"square", {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}}, {0, 0, 0}, {250, 250, 250, 250}},
        {"front-heavy", {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}}, {0, 0, 0.5f}, {375, 375, 125, 125}},
        {"on a line", {{0, 0, 1}, {0, 0, -1}}, {0, 0, 0.5f}, {750, 250}},
        {"beyond the wheels", {{0, 0, 1}, {0, 0, -1}}, {0, 0, 2}, {1500, -500}},
    };
    for (const Case& c : cases) {
        std::vector<float> masses(c.wheels.size());
        ASSERT_TRUE(ComputeSprungMasses(c.wheels.data(), uint32_t(c.wheels.size()), c.centre, 1000, 1, masses.data()));
        for (size_t i = 0; i < masses.size(); ++i)
            EXPECT_NEAR(masses[i], c.expected[i], 0.01f) << c.name << " wheel " << i;
    }
    float unused = 0;
    EXPECT_FALSE(ComputeSprungMasses(nullptr, 0, {}, 1000, 1, &unused));
}

TEST(VehicleTests, FrictionTableAnswersOneOutsideItsTypes) {
    TyreFrictionTable table(1, 1);
    EXPECT_EQ(table.Get(0, 0), 1.0f);
    table.Set(0, 0, 0.5f);
    // Type 3 is outside the 1 by 1 table: the write must neither show up in a later Get nor
    // disturb the 0.5 at (0, 0).
    table.Set(3, 0, 9.0f);
    EXPECT_EQ(table.Get(0, 0), 0.5f);
    EXPECT_EQ(table.Get(3, 0), 1.0f);
}
