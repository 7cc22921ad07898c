// Vehicles of the kit: wheels on a dynamic actor, each held up by a
// suspension ray cast down its travel direction and driven by tyre friction
// against what the ray met. A batch of suspension rays is shared by all
// vehicles of a scene and asks a pre-filter which shapes a wheel's ray may
// hit; a tyre friction table scales each tyre's grip per surface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physicskit/PhysicsKit.h"

namespace physicskit {
// One wheel, in the body's frame.
struct WheelData {
    Vec3 centreOffset;           // the wheel's centre at rest
    Vec3 suspensionForceOffset;  // where the suspension pushes
    Vec3 tyreForceOffset;        // where the tyre pushes
    Vec3 travelDirection{0, -1, 0};
    Vec3 axle{-1, 0, 0};
    float radius = 0.5f;
    float suspensionDistance = 0.3f;  // the suspension's travel
    float springStrength = 35000.0f;  // newtons per metre of compression
    float springDamper = 4500.0f;
    float sprungMass = 1.0f;
    float friction = 1.0f;  // the tyre's grip before the friction table
    float engineForce = 0;
    float brakeTorque = 0;
    float steerAngle = 0;
    FilterData queryFilter;  // handed to the pre-filter with each suspension ray
    bool enabled = true;
};

// What a wheel's suspension ray met in the last update.
struct WheelQueryResult {
    bool inAir = true;
    Shape* contactShape = nullptr;
    Actor* contactActor = nullptr;
    Vec3 contactPoint;
    Vec3 contactNormal;
    float suspensionLength = 0;
};

class Vehicle : public KitRecord {
public:
    // The body must stay alive and dynamic while the vehicle exists.
    Vehicle(Actor& body, uint32_t wheelCount);
    ~Vehicle();
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;

    Actor& GetBody() const { return m_Body; }
    uint32_t GetWheelCount() const { return uint32_t(m_Wheels.size()); }
    WheelData& GetWheel(uint32_t index) { return m_Wheels[index]; }
    const WheelData& GetWheel(uint32_t index) const { return m_Wheels[index]; }

    struct Impl;
    Impl& GetImpl() const { return *m_Impl; }

private:
    Actor& m_Body;
    std::vector<WheelData> m_Wheels;
    std::unique_ptr<Impl> m_Impl;
};

// Masses each wheel carries so that they add up to `totalMass` and balance
// about `centreOfMass` in the plane across `gravityAxis` (0 x, 1 y, 2 z).
// A negative mass in the result means the wheels cannot carry the body
// level there. False when the count is 0.
bool ComputeSprungMasses(const Vec3* coordinates, uint32_t count, const Vec3& centreOfMass, float totalMass,
                         int gravityAxis, float* masses);

class TyreFrictionTable : public KitRecord {
public:
    TyreFrictionTable(uint32_t tyreTypes, uint32_t surfaceTypes);
    uint32_t GetTyreTypeCount() const { return m_TyreTypes; }
    uint32_t GetSurfaceTypeCount() const { return m_SurfaceTypes; }
    // Out-of-range types read 1 and write nothing.
    float Get(uint32_t tyre, uint32_t surface) const;
    void Set(uint32_t tyre, uint32_t surface, float friction);

private:
    uint32_t m_TyreTypes;
    uint32_t m_SurfaceTypes;
    std::vector<float> m_Friction;
};

// Pre-filter of a suspension ray: 0 skips the shape, 2 lets it block.
using SuspensionPreFilter = uint32_t (*)(const FilterData& query, const FilterData& shape);
constexpr uint32_t kSuspensionHitNone = 0;
constexpr uint32_t kSuspensionHitBlock = 2;

class VehicleRaycastBatch : public KitRecord {
public:
    VehicleRaycastBatch(Scene& scene, uint32_t capacity, SuspensionPreFilter preFilter);
    uint32_t GetCapacity() const { return m_Capacity; }
    Scene& GetScene() const { return m_Scene; }
    SuspensionPreFilter GetPreFilter() const { return m_PreFilter; }

private:
    Scene& m_Scene;
    uint32_t m_Capacity;
    SuspensionPreFilter m_PreFilter;
};

// Casts every enabled wheel's suspension ray through the batch (at most its
// capacity of rays; wheels beyond it stay in the air), then pushes each body
// by its suspensions and tyres for dt. `results[i]` holds one record per
// wheel of `vehicles[i]`.
void UpdateVehicles(VehicleRaycastBatch& batch, float dt, const Vec3& gravity, const TyreFrictionTable& friction,
                    Vehicle* const* vehicles, WheelQueryResult* const* results, uint32_t vehicleCount);
}  // namespace physicskit
