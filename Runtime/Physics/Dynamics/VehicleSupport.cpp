/*
 * Keeps the scene's wheeled vehicles and updates them once per fixed step. A body stores the index
 * of its vehicle slot, and that index, written as a tag into the filters of its shapes and wheels,
 * lets the suspension raycasts pass over the vehicle's own body. Changed vehicles are marked
 * dirty, and VehicleStep tags them again before it casts. The state belongs to the PhysicsWorld,
 * so CreateVehicleSupport must run before vehicles are registered.
 */
#include "Runtime/Physics/Dynamics/VehicleSupport.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/KitConversions.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"

namespace
{
// Lower limit for wheel radius, suspension travel and sprung mass, so that none of them reaches
// zero.
constexpr float kSmallestWheelSize = 1e-5f;
constexpr uint32_t kVehicleNoCollisionsBit = 0x10;

VehicleSupport* Support()
{
    PhysicsWorld* world = GetPhysicsWorld();
    return world != nullptr ? &world->vehicles : nullptr;
}

// Puts index + 1 in the upper 16 bits, leaving 0 to mean no vehicle, and keeps the lower 16. Index
// 2 with word2 0x10 gives 0x30010. Indexes up to 65534 fit.
uint32_t Tagged(uint32_t word2, int32_t index)
{
    return (uint32_t(index + 1) << 16) | (word2 & 0xFFFFu);
}

// Replaces the current batch, whose capacity is fixed when it is made. The capacity counts wheels,
// not vehicles.
void NewBatch(PhysicsWorld& world, uint32_t capacity)
{
    world.vehicles.batch =
        std::make_unique<physicskit::VehicleRaycastBatch>(*world.scene, capacity, &VehicleRaycastPreFilter);
}

void TagVehicle(RegisteredVehicle& entry, int32_t index)
{
    for (const auto& shape : entry.vehicle->GetBody().GetShapes())
    {
        // The shape's filter is edited as a copy and must be set back, while the wheel's filter
        // below is a reference and changes in place.
        physicskit::FilterData data = shape->GetQueryFilter();
        data.word2 = Tagged(data.word2, index);
        shape->SetQueryFilter(data);
    }
    for (uint32_t i = 0; i < entry.vehicle->GetWheelCount(); ++i)
    {
        physicskit::FilterData& data = entry.vehicle->GetWheel(i).queryFilter;
        data.word2 = Tagged(data.word2, index);
    }
}
} // namespace

void CreateVehicleSupport(PhysicsWorld& world)
{
    VehicleSupport& support = world.vehicles;
    support.vehicles.reserve(VehicleSupport::kReserved);
    support.dirty.reserve(VehicleSupport::kReserved);
    support.dirtyBits.assign(VehicleSupport::kReserved, false);
    support.wheelCount = 0;
    NewBatch(world, VehicleSupport::kInitialWheelCapacity);
    support.friction = std::make_unique<physicskit::TyreFrictionTable>(1, 1);
}

void ReleaseVehicleSupport(PhysicsWorld& world)
{
    VehicleSupport& support = world.vehicles;
    support.batch.reset();
    support.friction.reset();
    // Bodies outlive their entries here, so each one loses its index before the slots go. Slots
    // emptied by ReleaseVehicleOf are null.
    for (auto& entry : support.vehicles)
        if (entry != nullptr && entry->body != nullptr)
            entry->body->SetVehicle(-1);
    support.vehicles.clear();
    support.dirty.clear();
    support.dirtyBits.clear();
    support.wheelCount = 0;
}

// Returns the new slot's index, or -1 if there is no world, the body has no actor or it already
// has a vehicle. The wheel settings are copied into the entry.
int32_t RegisterVehicle(Rigidbody& body, const std::vector<WheelSettings>& wheels)
{
    VehicleSupport* support = Support();
    if (support == nullptr || body.GetActor() == nullptr || body.GetVehicleIndex() >= 0)
        return -1;
    auto entry = std::make_unique<RegisteredVehicle>();
    entry->body = &body;
    entry->vehicle = std::make_unique<physicskit::Vehicle>(*body.GetActor(), uint32_t(wheels.size()));
    entry->wheels = wheels;
    entry->queryResults.resize(wheels.size());
    for (uint32_t i = 0; i < wheels.size(); ++i)
    {
        entry->vehicle->GetWheel(i).queryFilter = wheels[i].queryFilter;
        entry->vehicle->GetWheel(i).enabled = wheels[i].enabled;
    }
    // A new vehicle takes a new slot at the end even if earlier ones are empty, so an index is not
    // handed to a second vehicle while the support lives.
    const int32_t index = int32_t(support->vehicles.size());
    support->vehicles.push_back(std::move(entry));
    support->wheelCount += uint32_t(wheels.size());
    if (support->dirtyBits.size() <= size_t(index))
        support->dirtyBits.resize(size_t(index) * 2 + 1, false);
    body.SetVehicle(index);
    MarkVehicleDirty(index);
    // Also sets the geometry of the enabled wheels, so it needs the filled entry and the body's
    // current pose.
    ComputeVehicleSprungMasses(body, *support->vehicles.back(), body.GetMass());
    return index;
}

void ReleaseVehicleOf(Rigidbody& body)
{
    VehicleSupport* support = Support();
    const int32_t index = body.GetVehicleIndex();
    // The body gives up its index even if there turns out to be nothing to release.
    body.SetVehicle(-1);
    if (support == nullptr || index < 0 || size_t(index) >= support->vehicles.size() || !support->vehicles[index])
        return;
    // The count is read before the entry is destroyed. The slot stays in the list as null, which
    // keeps the other vehicles' indexes valid; a dirty mark left for it is harmless, as
    // VehicleStep looks the entry up first.
    support->wheelCount -= support->vehicles[index]->vehicle->GetWheelCount();
    support->vehicles[index].reset();
}

RegisteredVehicle* GetRegisteredVehicle(int32_t index)
{
    VehicleSupport* support = Support();
    if (support == nullptr || index < 0 || size_t(index) >= support->vehicles.size())
        return nullptr;
    return support->vehicles[index].get();
}

void MarkVehicleDirty(int32_t index)
{
    VehicleSupport* support = Support();
    if (support == nullptr || index < 0)
        return;
    // Grows to twice the index plus one: index 40 with 32 bits gives 81.
    if (support->dirtyBits.size() <= size_t(index))
        support->dirtyBits.resize(size_t(index) * 2 + 1, false);
    // The bit keeps an index from entering the list twice.
    if (support->dirtyBits[index])
        return;
    support->dirtyBits[index] = true;
    support->dirty.push_back(index);
}

// Query results keep plain pointers to the shape a wheel last touched. Clearing them before the
// shape goes away leaves no dangling pointer, and the wheel then counts as in the air.
void ForgetVehicleShape(const physicskit::Shape& shape)
{
    VehicleSupport* support = Support();
    if (support == nullptr)
        return;
    for (auto& entry : support->vehicles)
        if (entry != nullptr)
            for (physicskit::WheelQueryResult& result : entry->queryResults)
                if (result.contactShape == &shape)
                {
                    result.contactShape = nullptr;
                    result.contactActor = nullptr;
                    result.inAir = true;
                }
}

// Must run before the scene is simulated. Tags are refreshed first because the raycasts in
// UpdateVehicles are filtered by them.
void VehicleStep(float dt)
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return;
    VehicleSupport& support = world->vehicles;
    for (int32_t index : support.dirty)
    {
        support.dirtyBits[index] = false;
        if (RegisteredVehicle* entry = GetRegisteredVehicle(index))
            TagVehicle(*entry, index);
    }
    support.dirty.clear();
    std::fill(support.dirtyBits.begin(), support.dirtyBits.end(), false);

    // The batch must have room for every registered wheel, disabled ones included. The slack lets
    // a few more be added without another rebuild, and the batch is not shrunk when vehicles
    // leave.
    if (support.batch == nullptr || support.batch->GetCapacity() < support.wheelCount)
        NewBatch(*world, support.wheelCount + VehicleSupport::kCapacitySlack);

    // The two arrays run in parallel: entry i of each belongs to the same vehicle. Both leave out
    // empty slots, so i is not the vehicle's index.
    std::vector<physicskit::Vehicle*> vehicles;
    std::vector<physicskit::WheelQueryResult*> results;
    for (auto& entry : support.vehicles)
        if (entry != nullptr)
        {
            vehicles.push_back(entry->vehicle.get());
            results.push_back(entry->queryResults.data());
        }
    if (vehicles.empty())
        return;
    physicskit::UpdateVehicles(*support.batch, dt, world->scene->GetGravity(), *support.friction, vehicles.data(),
                               results.data(), uint32_t(vehicles.size()));
}

// Decides whether a suspension ray may rest on a shape. The ray passes through its own vehicle,
// triggers, and layers or collider pairs set to ignore each other; what remains blocks it.
uint32_t VehicleRaycastPreFilter(const physicskit::FilterData& query, const physicskit::FilterData& shape)
{
    const uint32_t queryTag = query.word2 >> 16;
    // Tag 0 means no vehicle, so two untagged sides do not count as the same one.
    if ((queryTag != 0 && queryTag == (shape.word2 >> 16)) || (query.word1 == 0 && query.word3 == 0))
        return physicskit::kSuspensionHitNone;
    Collider* shapeCollider = ColliderOfFilterWords(shape);
    if (shapeCollider != nullptr && shapeCollider->GetIsTrigger())
        return physicskit::kSuspensionHitNone;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The low 8 bits can hold values past the layer table, so both are checked before the lookup.
    // If either is out of range or there is no manager, the ignore rules are skipped.
    const int layerQ = int(query.word0 & 0xFFu), layerS = int(shape.word0 & 0xFFu);
    if (manager != nullptr && layerQ < PhysicsManager::kLayerCount && layerS < PhysicsManager::kLayerCount &&
        (manager->GetIgnoreLayerCollision(layerQ, layerS) ||
         manager->ShouldIgnoreColliderPair(ColliderOfFilterWords(query), shapeCollider)))
        return physicskit::kSuspensionHitNone;
    // The bit on either side is enough to reject the hit.
    if ((query.word2 | shape.word2) & kVehicleNoCollisionsBit)
        return physicskit::kSuspensionHitNone;
    return physicskit::kSuspensionHitBlock;
}

// Derives a wheel's sizes and offsets from its settings. The wheel's travelDirection must already
// be set, and the body's pose must match the moment worldCenter was taken.
void UpdateWheelGeometry(const Rigidbody& body, const WheelSettings& settings, physicskit::WheelData& wheel)
{
    const float scale = std::fabs(settings.scaleY);
    const float radius = std::max(std::fabs(settings.radius * settings.scaleY), kSmallestWheelSize);
    const float travel = std::max(std::fabs(settings.suspensionDistance * settings.scaleY), kSmallestWheelSize);
    const float forcePoint = settings.forceAppPointDistance * scale;
    const Vector3f direction = FromKit(wheel.travelDirection);
    // The centre relative to the body's centre of mass, in the body's frame.
    const Quaternionf rotation = body.GetRotation();
    const Vector3f centreOfMass = body.GetPosition() + RotateVectorByQuat(rotation, body.GetCenterOfMass());
    Vector3f centre = RotateVectorByQuat(Inverse(rotation), settings.worldCenter - centreOfMass);
    // Shifts the centre by the part of the travel that the target position leaves over: a travel
    // of 0.3 and a target of 0.5 move it 0.15, and a target of 1 not at all.
    centre = centre + direction * (travel * (1.0f - settings.targetPosition));
    wheel.radius = radius;
    wheel.suspensionDistance = travel;
    wheel.centreOffset = ToKit(centre);
    // With a radius of 0.4 and a force point distance of 0.1, forces act 0.3 from the centre along
    // the travel direction.
    wheel.suspensionForceOffset = ToKit(centre + direction * (radius - forcePoint));
    wheel.tyreForceOffset = wheel.suspensionForceOffset;
}

// Shares the mass among the enabled wheels. Disabled ones keep their old geometry and sprung mass,
// and with none enabled nothing changes.
void ComputeVehicleSprungMasses(Rigidbody& body, RegisteredVehicle& entry, float mass)
{
    physicskit::Vehicle& vehicle = *entry.vehicle;
    std::vector<uint32_t> enabled;
    std::vector<physicskit::Vec3> coordinates;
    for (uint32_t i = 0; i < vehicle.GetWheelCount() && i < entry.wheels.size(); ++i)
    {
        if (!entry.wheels[i].enabled)
            continue;
        UpdateWheelGeometry(body, entry.wheels[i], vehicle.GetWheel(i));
        enabled.push_back(i);
        coordinates.push_back(vehicle.GetWheel(i).centreOffset);
    }
    if (enabled.empty())
        return;
    std::vector<float> masses(enabled.size());
    physicskit::ComputeSprungMasses(coordinates.data(), uint32_t(coordinates.size()), {}, mass, 1, masses.data());
    // One negative share discards the whole result for an even split: 1200 over four wheels gives
    // 300 each.
    if (std::any_of(masses.begin(), masses.end(), [](float m) { return m < 0; }))
        std::fill(masses.begin(), masses.end(), mass / float(enabled.size()));
    // The shares are packed by enabled wheel, so they are mapped back: with wheels 0, 2 and 3
    // enabled, masses[1] belongs to wheel 2.
    for (size_t i = 0; i < enabled.size(); ++i)
        vehicle.GetWheel(enabled[i]).sprungMass = std::max(masses[i], kSmallestWheelSize);
}
