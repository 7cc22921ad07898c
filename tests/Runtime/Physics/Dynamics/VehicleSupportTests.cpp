/*
 * Vehicles built from WheelSettings are registered on a Rigidbody, stepped with the physics world
 * and read back through their wheel data and query results. Wheel geometry and the suspension
 * rays' pre-filter are also called directly, without registering a vehicle. A ray's filter has to
 * name a collider, so the fixture makes an owner box before each test. Vehicles, the ray batch and
 * the layer settings are shared state, so each test's boxes are destroyed and the manager is reset
 * before the next test.
 */
#include <gtest/gtest.h>

#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Physics/Dynamics/VehicleSupport.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"

namespace
{
// A wheel's query words 1 and 3 name its collider: a box far away stands for it.
physicskit::FilterData WheelQuery(const PhysicsBox& owner, uint32_t word0 = 0, uint32_t word2 = 0)
{
    // Copying the owner's filter supplies words 1 and 3. Words 0 and 2 are then replaced, so the
    // owner box's own layer and flags do not enter the case under test. The owner must already
    // have a shape.
    physicskit::FilterData query = owner.collider->GetShape()->GetQueryFilter();
    query.word0 = word0;
    query.word2 = word2;
    return query;
}

// The corners are added without a rotation, so the body is taken to stand unturned at
// bodyPosition. They lie symmetrically about it, which is what gives each wheel an equal share of
// the mass. The order counts too: wheel 0 is the one at (-1, -0.3, 1.5).
std::vector<WheelSettings> FourWheels(const Vector3f& bodyPosition, const physicskit::FilterData& query)
{
    std::vector<WheelSettings> wheels;
    for (const Vector3f corner :
         {Vector3f(-1, -0.3f, 1.5f), Vector3f(1, -0.3f, 1.5f), Vector3f(-1, -0.3f, -1.5f), Vector3f(1, -0.3f, -1.5f)})
    {
        WheelSettings wheel;
        wheel.worldCenter = bodyPosition + corner;
        wheel.radius = 0.4f;
        wheel.suspensionDistance = 0.3f;
        wheel.targetPosition = 1.0f; // the centre stays where the wheel is placed
        wheel.queryFilter = query;
        wheels.push_back(wheel);
    }
    return wheels;
}

class VehicleSupportTests : public ::testing::Test
{
protected:
    void SetUp() override { wheelOwner = MakeBox("WheelOwner", Vector3f(100, 100, 100), Vector3f(1, 1, 1), false); }
    void TearDown() override
    {
        // A test fills only the boxes it needs, so DestroyBody also receives default-made ones
        // here.
        for (PhysicsBox* box : {&ground, &car, &trigger, &wheelOwner})
            DestroyBody(*box);
        GetPhysicsManagerPtr()->Reset();
    }

    PhysicsBox ground, car, trigger, wheelOwner;
};
} // namespace

TEST_F(VehicleSupportTests, SuspensionsCarryTheBodyAndSkipItsOwnShapes)
{
    // The top of the ground is at -0.5 + 0.5 = 0, so the wheel centres, placed at 1 - 0.3 = 0.7
    // with a radius of 0.4, start clear of it.
    ground = MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100), false);
    car = MakeBox("Car", Vector3f(0, 1, 0), Vector3f(2, 0.5f, 4), true);
    car.rigidbody->SetMass(1000);
    const int32_t index = RegisterVehicle(*car.rigidbody, FourWheels(Vector3f(0, 1, 0), WheelQuery(wheelOwner)));
    // Index 0 also depends on earlier tests having left no vehicle registered.
    ASSERT_EQ(index, 0);
    EXPECT_EQ(car.rigidbody->GetVehicleIndex(), 0);
    StepPhysics(300);

    // The car's own box would stop every ray at once: it is tagged with the vehicle.
    EXPECT_EQ(car.collider->GetShape()->GetQueryFilter().word2 >> 16, 1u);
    EXPECT_GT(car.rigidbody->GetPosition().y, 0.5f); // on its wheels, not on its belly at 0.25
    const RegisteredVehicle* vehicle = GetRegisteredVehicle(index);
    ASSERT_NE(vehicle, nullptr);
    for (const physicskit::WheelQueryResult& wheel : vehicle->queryResults)
    {
        EXPECT_FALSE(wheel.inAir);
        EXPECT_EQ(wheel.contactShape, ground.collider->GetShape());
    }

    // A shape that goes leaves no wheel touching it.
    ground.collider->SetEnabled(false);
    // No step runs between disabling the collider and these checks: the stored results must be
    // cleared at once, not by the next ray query.
    for (const physicskit::WheelQueryResult& wheel : vehicle->queryResults)
    {
        EXPECT_TRUE(wheel.inAir);
        EXPECT_EQ(wheel.contactShape, nullptr);
    }
}

TEST_F(VehicleSupportTests, SprungMassesFollowTheBodysMass)
{
    car = MakeBox("Car", Vector3f(0, 1, 0), Vector3f(2, 0.5f, 4), true);
    car.rigidbody->SetMass(1000);
    const int32_t index = RegisterVehicle(*car.rigidbody, FourWheels(Vector3f(0, 1, 0), WheelQuery(wheelOwner)));
    // The reference is taken before the mass changes, so the later checks show that this same
    // vehicle is updated in place.
    physicskit::Vehicle& vehicle = *GetRegisteredVehicle(index)->vehicle;
    // Four wheels placed evenly about the centre of mass share it equally: 1000 / 4 = 250, and
    // later 2000 / 4 = 500.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(vehicle.GetWheel(i).sprungMass, 250.0f, 0.01f);
    EXPECT_NEAR(vehicle.GetWheel(0).centreOffset.x, -1.0f, 1e-5f);
    EXPECT_NEAR(vehicle.GetWheel(0).centreOffset.y, -0.3f, 1e-5f);
    EXPECT_NEAR(vehicle.GetWheel(0).radius, 0.4f, 1e-6f);
    car.rigidbody->SetMass(2000);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(vehicle.GetWheel(i).sprungMass, 500.0f, 0.01f);
}

TEST_F(VehicleSupportTests, WheelGeometryScalesAndNeverVanishes)
{
    car = MakeBox("Car", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
    physicskit::WheelData wheel;
    WheelSettings settings;
    settings.worldCenter = Vector3f(1, 0, 0);
    // Lengths scale by the magnitude, so -2 doubles them: radius 0.5 becomes 1, travel 0.25
    // becomes 0.5 and the force point distance 0.1 becomes 0.2. At a target of 0.5 the centre
    // drops by (1 - 0.5) x 0.5 = 0.25.
    settings.scaleY = -2.0f;
    settings.radius = 0.5f;
    settings.suspensionDistance = 0.25f;
    settings.forceAppPointDistance = 0.1f;
    settings.targetPosition = 0.5f;
    UpdateWheelGeometry(*car.rigidbody, settings, wheel);
    EXPECT_FLOAT_EQ(wheel.radius, 1.0f);
    EXPECT_FLOAT_EQ(wheel.suspensionDistance, 0.5f);
    EXPECT_NEAR(wheel.centreOffset.y, -0.25f, 1e-6f);                 // half the travel down
    EXPECT_NEAR(wheel.suspensionForceOffset.y, -0.25f - 0.8f, 1e-6f); // then radius less 0.2 down
    // A zero scale would give a wheel without radius or travel; both are held at a minimum of 1e-5
    // instead.
    settings.scaleY = 0.0f;
    UpdateWheelGeometry(*car.rigidbody, settings, wheel);
    EXPECT_FLOAT_EQ(wheel.radius, 1e-5f);
    EXPECT_FLOAT_EQ(wheel.suspensionDistance, 1e-5f);
}

TEST_F(VehicleSupportTests, WheelCentreIsTakenFromTheBodysCentreOfMass)
{
    car = MakeBox("Car", Vector3f(0, 2, 0), Vector3f(1, 1, 1), true);
    car.rigidbody->SetUseGravity(false);
    // The offset centre tells the two possible origins apart: measured from the body's position,
    // the wheel would come out at (1, 0, 1).
    car.rigidbody->SetCenterOfMass(Vector3f(0.5f, -0.25f, 0));
    physicskit::WheelData wheel;
    WheelSettings settings;
    settings.worldCenter = Vector3f(1, 2, 1);
    settings.targetPosition = 1.0f; // no travel offset
    UpdateWheelGeometry(*car.rigidbody, settings, wheel);
    // (1, 2, 1) less the centre of mass at (0.5, 1.75, 0).
    EXPECT_NEAR(wheel.centreOffset.x, 0.5f, 1e-5f);
    EXPECT_NEAR(wheel.centreOffset.y, 0.25f, 1e-5f);
    EXPECT_NEAR(wheel.centreOffset.z, 1.0f, 1e-5f);
}

TEST_F(VehicleSupportTests, PreFilterSkipsOwnShapesTriggersAndIgnoredLayers)
{
    trigger = MakeBox("Trigger", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false, 0, true);
    ground = MakeBox("Ground", Vector3f(5, 0, 0), Vector3f(1, 1, 1), false, 0, false, 9);
    // Layer 4 appears only as word 0 of the "ignored layers" query; the ground is the box on layer
    // 9. The other queries use layer 0, so this setting leaves them alone.
    GetPhysicsManagerPtr()->IgnoreLayerCollision(4, 9, true);
    const physicskit::FilterData triggerShape = trigger.collider->GetShape()->GetQueryFilter();
    const physicskit::FilterData groundShape = ground.collider->GetShape()->GetQueryFilter();
    struct Case
    {
        const char* name;
        physicskit::FilterData query;
        physicskit::FilterData shape;
        uint32_t expected;
    };
    // The upper 16 bits of word 2 hold the vehicle's tag. The own shape also has the dynamic bit 2
    // set, so it is skipped only if the tags are compared without the lower bits. The plain ground
    // case has tag 0 on both sides and still blocks, so 0 does not count as a shared vehicle.
    const Case cases[] = {
        {"plain ground", WheelQuery(wheelOwner), groundShape, physicskit::kSuspensionHitBlock},
        {"own shape", WheelQuery(wheelOwner, 0, 3u << 16), {0, 0, (3u << 16) | 2, 0}, physicskit::kSuspensionHitNone},
        {"another vehicle's shape",
         WheelQuery(wheelOwner, 0, 3u << 16),
         {0, 0, 4u << 16, 0},
         physicskit::kSuspensionHitBlock},
        {"no owner words", {0, 0, 0, 0}, groundShape, physicskit::kSuspensionHitNone},
        {"trigger", WheelQuery(wheelOwner), triggerShape, physicskit::kSuspensionHitNone},
        {"ignored layers", WheelQuery(wheelOwner, 4), groundShape, physicskit::kSuspensionHitNone},
        {"collisions off", WheelQuery(wheelOwner, 0, 0x10), groundShape, physicskit::kSuspensionHitNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VehicleRaycastPreFilter(c.query, c.shape), c.expected) << c.name;
}

TEST_F(VehicleSupportTests, RaycastBufferGrowsForMoreWheels)
{
    car = MakeBox("Car", Vector3f(0, 10, 0), Vector3f(1, 1, 1), true);
    // Disabled wheels still count towards the batch's capacity. Registering them leaves the batch
    // at its initial size; it grows in the next step.
    std::vector<WheelSettings> wheels(200);
    for (WheelSettings& wheel : wheels)
        wheel.enabled = false;
    RegisterVehicle(*car.rigidbody, wheels);
    EXPECT_EQ(GetPhysicsWorld()->vehicles.batch->GetCapacity(), VehicleSupport::kInitialWheelCapacity);
    StepPhysics(1);
    EXPECT_EQ(GetPhysicsWorld()->vehicles.batch->GetCapacity(), 232u);
    // Releasing the body's actor takes its vehicle along.
    car.rigidbody->ReleaseActor(false);
    EXPECT_EQ(car.rigidbody->GetVehicleIndex(), -1);
    EXPECT_EQ(GetRegisteredVehicle(0), nullptr);
    EXPECT_EQ(GetPhysicsWorld()->vehicles.wheelCount, 0u);
}
