/*
 * Runs wheeled vehicles on Bullet's raycast vehicle while the kit's own scene answers the
 * suspension rays. UpdateVehicles copies the wheel settings into Bullet, points the vehicle's ray
 * caster at the caller's results and lets Bullet update the vehicle; Bullet then calls back into
 * castRay, which fills those results. One ray budget, read from the batch at the start of a call,
 * is shared by the vehicles in list order. The sprung-mass solver and the friction table are plain
 * arithmetic that needs no Bullet state.
 */
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/physicskit/KitInternal.h"
#include "platform/physicskit/Vehicle.h"

namespace physicskit {
namespace {
// Bullet's suspension ray caster, answering each wheel's ray through the
// kit scene with the batch's pre-filter. Bullet casts the wheels' rays in
// wheel order, which is how a ray finds its wheel.
struct SuspensionRaycaster : btVehicleRaycaster {
    VehicleRaycastBatch* batch = nullptr;
    Vehicle* vehicle = nullptr;
    WheelQueryResult* results = nullptr;
    uint32_t nextWheel = 0;
    uint32_t raysLeft = 0;

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        // Counted before any early return, so a disabled or refused wheel still uses up its index
        // and the next ray finds its own wheel.
        const uint32_t index = nextWheel++;
        if (vehicle == nullptr || index >= vehicle->GetWheelCount()) return nullptr;
        WheelQueryResult& record = results[index];
        // Cleared first, so a wheel whose ray is refused or misses does not keep an earlier step's
        // contact.
        record = WheelQueryResult();
        const WheelData& wheel = vehicle->GetWheel(index);
        // The budget is unsigned, so zero must be refused before the decrement; a disabled wheel
        // costs no ray.
        if (!wheel.enabled || raysLeft == 0) return nullptr;
        --raysLeft;
        const btVector3 along = to - from;
        const btScalar length = along.length();
        // Negated so that a NaN length is refused too, before it divides the direction.
        if (!(length > 0)) return nullptr;
        const SuspensionPreFilter preFilter = batch->GetPreFilter();
        RayHit hit;
        const bool found = batch->GetScene().Raycast(
            FromBt(from), FromBt(along / length), float(length), hit, [&](const Shape& shape) {
                return preFilter == nullptr ||
                       preFilter(wheel.queryFilter, shape.GetQueryFilter()) == kSuspensionHitBlock;
            });
        if (!found) return nullptr;
        result.m_hitPointInWorld = ToBt(hit.point);
        result.m_hitNormalInWorld = ToBt(hit.normal);
        // Bullet wants a fraction of its ray: a hit at 0.6 along a ray of 0.8 gives 0.75.
        result.m_distFraction = hit.distance / float(length);
        record.inAir = false;
        record.contactShape = hit.shape;
        record.contactActor = &hit.shape->GetActor();
        record.contactPoint = hit.point;
        record.contactNormal = hit.normal;
        // Bullet takes a non-null answer as ground contact and null as a wheel in the air.
        return hit.shape->GetActor().GetImpl().body.get();
    }
};
}  // namespace

struct Vehicle::Impl : KitRecord {
    Impl(btRigidBody* chassis) : vehicle(tuning, chassis, &raycaster) { vehicle.setCoordinateSystem(0, 1, 2); }
    // Members are constructed in declaration order, and `vehicle` is built from the two before it.
    // It keeps the address of `raycaster`, so both must stay in one place.
    btRaycastVehicle::btVehicleTuning tuning;
    SuspensionRaycaster raycaster;
    btRaycastVehicle vehicle;
};

// Adds Bullet wheels in the order of m_Wheels, so one index serves both. The geometry given here
// is a placeholder that UpdateVehicles overwrites before Bullet updates the vehicle.
Vehicle::Vehicle(Actor& body, uint32_t wheelCount)
    : m_Body(body), m_Wheels(wheelCount), m_Impl(std::make_unique<Impl>(body.GetImpl().body.get())) {
    for (uint32_t i = 0; i < wheelCount; ++i)
        m_Impl->vehicle.addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.5f,
                                 m_Impl->tuning, false);
}

// Defined here because destroying m_Impl needs the complete Impl.
Vehicle::~Vehicle() = default;

// Wheel positions along gravity play no part. A refused call leaves `masses` unwritten.
bool ComputeSprungMasses(const Vec3* coordinates, uint32_t count, const Vec3& centreOfMass, float totalMass,
                         int gravityAxis, float* masses) {
    if (count == 0 || coordinates == nullptr || masses == nullptr || gravityAxis < 0 || gravityAxis > 2) return false;
    // The two axes across gravity; the masses of least size that add up to
    // the total and whose moments about the centre of mass vanish.
    const int u = gravityAxis == 0 ? 1 : 0, v = gravityAxis == 2 ? 1 : 2;
    const auto axis = [](const Vec3& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; };
    std::vector<double> du(count), dv(count);
    for (uint32_t i = 0; i < count; ++i) {
        du[i] = double(axis(coordinates[i], u)) - axis(centreOfMass, u);
        dv[i] = double(axis(coordinates[i], v)) - axis(centreOfMass, v);
    }
    // Rows of the constraints: 1 (the total), du and dv (the moments).
    double n = count, su = 0, sv = 0, suu = 0, svv = 0, suv = 0;
    for (uint32_t i = 0; i < count; ++i) {
        su += du[i];
        sv += dv[i];
        suu += du[i] * du[i];
        svv += dv[i] * dv[i];
        suv += du[i] * dv[i];
    }
    const double scale = std::max({1.0, suu, svv});
    // The two-row determinants grow with n x scale and det3 with n x scale squared, hence the
    // extra factor in its test. The floor of 1 keeps the threshold above zero when the wheels sit
    // at the centre.
    const double tiny = 1e-9 * scale * n;
    // m = A^T (A A^T)^-1 b with b = (total, 0, 0); rows that carry no
    // information (all wheels on a line) drop out.
    double lambda[3] = {0, 0, 0};
    const double det3 = n * (suu * svv - suv * suv) - su * (su * svv - suv * sv) + sv * (su * suv - suu * sv);
    if (std::fabs(det3) > tiny * scale) {
        lambda[0] = totalMass * (suu * svv - suv * suv) / det3;
        lambda[1] = totalMass * -(su * svv - sv * suv) / det3;
        lambda[2] = totalMass * (su * suv - sv * suu) / det3;
    } else if (std::fabs(n * suu - su * su) > tiny) {
        // Two wheels at du 1 and -2 with a total of 900: det is 2 x 5 - 1 = 9, lambda is 500 and
        // 100, and the masses are 600 and 300, whose moments cancel.
        const double det = n * suu - su * su;
        lambda[0] = totalMass * suu / det;
        lambda[1] = totalMass * -su / det;
    } else if (std::fabs(n * svv - sv * sv) > tiny) {
        const double det = n * svv - sv * sv;
        lambda[0] = totalMass * svv / det;
        lambda[2] = totalMass * -sv / det;
    } else lambda[0] = totalMass / n;
    for (uint32_t i = 0; i < count; ++i) masses[i] = float(lambda[0] + lambda[1] * du[i] + lambda[2] * dv[i]);
    return true;
}

TyreFrictionTable::TyreFrictionTable(uint32_t tyreTypes, uint32_t surfaceTypes)
    : m_TyreTypes(tyreTypes), m_SurfaceTypes(surfaceTypes), m_Friction(size_t(tyreTypes) * surfaceTypes, 1.0f) {}

float TyreFrictionTable::Get(uint32_t tyre, uint32_t surface) const {
    // Outside the table the answer equals the value entries start with. Inside, rows are tyres:
    // with 4 surfaces, tyre 2 on surface 1 is entry 9.
    if (tyre >= m_TyreTypes || surface >= m_SurfaceTypes) return 1.0f;
    return m_Friction[size_t(tyre) * m_SurfaceTypes + surface];
}

void TyreFrictionTable::Set(uint32_t tyre, uint32_t surface, float friction) {
    if (tyre < m_TyreTypes && surface < m_SurfaceTypes) m_Friction[size_t(tyre) * m_SurfaceTypes + surface] = friction;
}

VehicleRaycastBatch::VehicleRaycastBatch(Scene& scene, uint32_t capacity, SuspensionPreFilter preFilter)
    : m_Scene(scene), m_Capacity(capacity), m_PreFilter(preFilter) {}

void UpdateVehicles(VehicleRaycastBatch& batch, float dt, const Vec3& gravity, const TyreFrictionTable& friction,
                    Vehicle* const* vehicles, WheelQueryResult* const* results, uint32_t vehicleCount) {
    (void)gravity;  // Bullet's chassis falls under the scene's own gravity
    // A zero, negative or NaN step leaves the vehicles and the results untouched.
    if (!(dt > 0)) return;
    uint32_t raysLeft = batch.GetCapacity();
    const float grip = friction.Get(0, 0);
    for (uint32_t v = 0; v < vehicleCount; ++v) {
        Vehicle* vehicle = vehicles[v];
        // A skipped vehicle spends no rays, and its results keep their old contents.
        if (vehicle == nullptr || results[v] == nullptr || !vehicle->GetBody().IsInScene()) continue;
        btRaycastVehicle& bullet = vehicle->GetImpl().vehicle;
        btRigidBody& chassis = *vehicle->GetBody().GetImpl().body;
        // A chassis with no inverse mass (static or kinematic) counts as 1, which avoids dividing
        // by zero.
        const btScalar mass = chassis.getInvMass() > 0 ? 1 / chassis.getInvMass() : 1;
        for (uint32_t i = 0; i < vehicle->GetWheelCount(); ++i) {
            const WheelData& wheel = vehicle->GetWheel(i);
            btWheelInfo& info = bullet.getWheelInfo(int(i));
            // A zero vector cannot be normalized, so it falls back to straight down. With the
            // centre at height 0.4 and a distance of 0.2, the ray then starts at 0.6.
            const btVector3 travel = ToBt(wheel.travelDirection).length2() > 0
                                         ? ToBt(wheel.travelDirection).normalized()
                                         : btVector3(0, -1, 0);
            // The ray starts where the centre sits at full compression.
            info.m_chassisConnectionPointCS = ToBt(wheel.centreOffset) - travel * wheel.suspensionDistance;
            info.m_wheelDirectionCS = travel;
            info.m_wheelAxleCS = ToBt(wheel.axle);
            info.m_suspensionRestLength1 = wheel.suspensionDistance;
            // Bullet takes this in centimetres and clamps the length to rest plus or minus travel:
            // 0.2 allows 0 to 0.4.
            info.m_maxSuspensionTravelCm = wheel.suspensionDistance * 100;
            info.m_wheelsRadius = wheel.radius;
            // Bullet scales its suspension by the chassis mass.
            info.m_suspensionStiffness = wheel.springStrength / mass;
            // For a chassis of mass 1500, a damper of 4500 becomes 3, and Bullet's mass factor
            // restores it.
            info.m_wheelsDampingCompression = wheel.springDamper / mass;
            info.m_wheelsDampingRelaxation = wheel.springDamper / mass;
            info.m_maxSuspensionForce = BT_LARGE_FLOAT;
            info.m_frictionSlip = wheel.friction * grip;
            info.m_engineForce = wheel.enabled ? wheel.engineForce : 0;
            info.m_brake = wheel.enabled ? wheel.brakeTorque : 0;
            info.m_steering = wheel.steerAngle;
        }
        SuspensionRaycaster& raycaster = vehicle->GetImpl().raycaster;
        raycaster.batch = &batch;
        raycaster.vehicle = vehicle;
        raycaster.results = results[v];
        // Must restart for each update, or castRay would match rays to the wrong wheels.
        raycaster.nextWheel = 0;
        raycaster.raysLeft = raysLeft;
        bullet.updateVehicle(dt);
        // Carries the rest to the next vehicle: with a capacity of 6 and two vehicles of four
        // enabled wheels, the second one's last two wheels stay in the air.
        raysLeft = raycaster.raysLeft;
        for (uint32_t i = 0; i < vehicle->GetWheelCount(); ++i)
            if (!results[v][i].inAir)
                results[v][i].suspensionLength = float(bullet.getWheelInfo(int(i)).m_raycastInfo.m_suspensionLength);
        // With no vehicle set, a later castRay returns before it touches the caller's results.
        raycaster.vehicle = nullptr;
    }
}
}  // namespace physicskit
