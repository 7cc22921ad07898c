// The scene's vehicle bookkeeping, run inside the fixed step before the
// simulation: the vehicles on rigid bodies with their wheels' query
// results, the set of vehicles whose shapes need their tag again, the
// shared suspension-ray batch with its pre-filter, and the tyre friction
// table. A vehicle's index tags its own shapes and wheels so that its
// suspension rays pass through its own body. Sprung masses and wheel
// geometry follow the body's mass and pose.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "platform/physicskit/Vehicle.h"

class Rigidbody;

// A wheel as its owner describes it: where its centre is in the world, the
// lossy scale along y of its Transform, and its sizes.
struct WheelSettings
{
    Vector3f worldCenter;
    float scaleY = 1.0f;
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    float forceAppPointDistance = 0.0f;
    float targetPosition = 0.5f; // 0 fully extended .. 1 fully compressed
    bool enabled = true;
    physicskit::FilterData queryFilter; // the wheel's layer and owner words
};

struct RegisteredVehicle
{
    Rigidbody* body = nullptr;
    std::unique_ptr<physicskit::Vehicle> vehicle;
    std::vector<WheelSettings> wheels;
    std::vector<physicskit::WheelQueryResult> queryResults;
};

struct VehicleSupport
{
    static constexpr uint32_t kInitialWheelCapacity = 128;
    static constexpr uint32_t kCapacitySlack = 32;
    static constexpr size_t kReserved = 256;

    // Indices stay stable: a released vehicle leaves an empty slot.
    std::vector<std::unique_ptr<RegisteredVehicle>> vehicles;
    std::vector<int32_t> dirty;
    std::vector<bool> dirtyBits;
    uint32_t wheelCount = 0;
    std::unique_ptr<physicskit::VehicleRaycastBatch> batch;
    std::unique_ptr<physicskit::TyreFrictionTable> friction;
};

struct PhysicsWorld;
void CreateVehicleSupport(PhysicsWorld& world);
void ReleaseVehicleSupport(PhysicsWorld& world);

// Puts a vehicle of these wheels on the body's actor; -1 without an actor.
int32_t RegisterVehicle(Rigidbody& body, const std::vector<WheelSettings>& wheels);
void ReleaseVehicleOf(Rigidbody& body);
RegisteredVehicle* GetRegisteredVehicle(int32_t index);

void MarkVehicleDirty(int32_t index);
// Clears a shape about to go from every wheel's contact.
void ForgetVehicleShape(const physicskit::Shape& shape);
void VehicleStep(float dt);
uint32_t VehicleRaycastPreFilter(const physicskit::FilterData& query, const physicskit::FilterData& shape);

void UpdateWheelGeometry(const Rigidbody& body, const WheelSettings& settings, physicskit::WheelData& wheel);
void ComputeVehicleSprungMasses(Rigidbody& body, RegisteredVehicle& vehicle, float mass);
