#include "Runtime/Physics/Dynamics/PhysicsWorld.h"

#include <memory>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Physics/Dynamics/Cloth.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"

namespace
{
std::unique_ptr<PhysicsWorld> g_PhysicsWorld;
physicskit::Foundation* g_Foundation = nullptr;
physicskit::Physics* g_KitPhysics = nullptr;
physicskit::Cooking* g_Cooking = nullptr;
bool g_OpenedExtensions = false;
bool g_OpenedVehicleSdk = false;

// The kit's remaining start-up steps after the foundation; false when
// physics stays off.
bool StartKitObjects()
{
    const physicskit::TolerancesScale scale; // length 1, mass 1000, speed 10
    g_KitPhysics = physicskit::CreatePhysics(physicskit::kKitVersion, g_Foundation, scale);
    if (g_KitPhysics == nullptr)
    {
        ReportDebugMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogSeriousError, 0);
        return false;
    }
    g_OpenedExtensions = physicskit::InitExtensions(*g_KitPhysics);
    if (!g_OpenedExtensions)
        ReportDebugMessage("PxInitExtensions failed!", 0, __FILE__, __LINE__, kLogSeriousError, 0);
    physicskit::CookingParams cooking;
    cooking.scale = scale;
    cooking.targetPlatform = physicskit::CookingPlatform::kArm;
    g_Cooking = physicskit::CreateCooking(physicskit::kKitVersion, g_Foundation, cooking);
    g_OpenedVehicleSdk = physicskit::InitVehicleSdk(*g_KitPhysics);
    return true;
}

// In the reverse order of start-up; the foundation goes last.
void ReleaseKitObjects()
{
    physicskit::ReleaseCooking(g_Cooking);
    g_Cooking = nullptr;
    if (g_OpenedExtensions)
        physicskit::CloseExtensions();
    if (g_OpenedVehicleSdk)
        physicskit::CloseVehicleSdk();
    g_OpenedExtensions = g_OpenedVehicleSdk = false;
    physicskit::ReleasePhysics(g_KitPhysics);
    g_KitPhysics = nullptr;
    physicskit::ReleaseFoundation(g_Foundation);
    g_Foundation = nullptr;
}

constexpr uint32_t kNoCollisionsBit = 16;

// The pair test of the scene: layers from word 0, the colliders' ignore
// sets, and bodies that detect no collisions.
bool ShapesMayCollide(const physicskit::Shape& a, const physicskit::Shape& b)
{
    const physicskit::FilterData& fa = a.GetSimulationFilter();
    const physicskit::FilterData& fb = b.GetSimulationFilter();
    if ((fa.word2 & kNoCollisionsBit) || (fb.word2 & kNoCollisionsBit))
        return false;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return true;
    const dynamic_array<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
    const uint32_t layerA = fa.word0 & 0xFFu, layerB = fb.word0 & 0xFFu;
    if (layerA < 32 && layerB < 32 && layerA < matrix.size() && (matrix[layerA] & (1u << layerB)) == 0)
        return false;
    return !manager->ShouldIgnoreColliderPair(ColliderOfFilterWords(fa), ColliderOfFilterWords(fb));
}

// Word 2's actor kind and detection bits.
constexpr uint32_t kStaticBit = 1, kDynamicBit = 2, kContinuousBit = 4, kContinuousDynamicBit = 8;

bool AsksContinuousAgainst(uint32_t asking, uint32_t other)
{
    return ((asking & kContinuousBit) && (other & kStaticBit)) ||
           ((asking & kContinuousDynamicBit) && (other & kDynamicBit));
}

// A pair detects continuously when one side asks for it against the other's
// kind: a continuous body against static colliders, a continuous-dynamic
// one against dynamic bodies as well.
bool PairDetectsContinuously(const physicskit::Shape& moving, const physicskit::Shape& other)
{
    const uint32_t a = moving.GetSimulationFilter().word2, b = other.GetSimulationFilter().word2;
    return AsksContinuousAgainst(a, b) || AsksContinuousAgainst(b, a);
}
} // namespace

Collider* ColliderOfFilterWords(const physicskit::FilterData& data)
{
    const uint64_t address = (uint64_t(data.word3) << 32) | data.word1;
    return reinterpret_cast<Collider*>(static_cast<uintptr_t>(address));
}

PhysicsWorld* GetPhysicsWorld()
{
    return g_PhysicsWorld.get();
}

physicskit::Physics* GetKitPhysics()
{
    return g_KitPhysics;
}

physicskit::Cooking* GetKitCooking()
{
    return g_Cooking;
}

physicskit::SceneDesc MakeSceneDesc(bool adaptiveForce)
{
    physicskit::SceneDesc desc;
    desc.gravity = {0.0f, -9.81f, 0.0f};
    desc.filterShader = &ShapesMayCollide;
    desc.continuousFilter = &PairDetectsContinuously;
    desc.cpuDispatcher = &GetPhysicsJobDispatcher();
    desc.flags = physicskit::kSceneContinuousCollision | (adaptiveForce ? physicskit::kSceneAdaptiveForce : 0u);
    return desc;
}

namespace
{
// The default material: made with the scene the first time, its values
// set again when the scene is made again.
void MakeDefaultMaterial(physicskit::Physics& physics)
{
    const physicskit::Material values{1.0f, 1.0f, 0.01f};
    if (physicskit::Material* material = physicskit::GetDefaultMaterial(physics))
        *material = values;
    else
        physicskit::CreateMaterial(physics, values.staticFriction, values.dynamicFriction, values.restitution);
}

// The scene with the default material, the character controllers when
// asked for, and the vehicle support.
void MakeScene(PhysicsWorld& world, bool adaptiveForce, bool withControllers)
{
    world.scene = physicskit::CreateScene(*g_KitPhysics, MakeSceneDesc(adaptiveForce));
    MakeDefaultMaterial(*g_KitPhysics);
    if (withControllers)
        world.controllers = std::make_unique<physicskit::ControllerManager>(*world.scene);
    CreateVehicleSupport(world);
}

// What stands in the scene goes before the scene itself.
void ReleaseScene(PhysicsWorld& world)
{
    world.controllers.reset();
    ReleaseVehicleSupport(world);
    ReleaseClothScene(world);
    world.scene.reset();
}
} // namespace

void CreatePhysicsWorld()
{
    g_Foundation =
        physicskit::CreateFoundation(physicskit::kKitVersion, GetPhysicsAllocator(), GetPhysicsErrorStream());
    if (g_Foundation == nullptr)
    {
        ReportDebugMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogSeriousError, 0);
        return;
    }
    if (!StartKitObjects())
        return;
    g_PhysicsWorld = std::make_unique<PhysicsWorld>();
    MakeScene(*g_PhysicsWorld, false, true);
}

void RecreateSceneIfEmpty()
{
    PhysicsWorld* world = g_PhysicsWorld.get();
    if (world == nullptr || world->scene == nullptr)
        return;
    world->triggerStayPairs.clear();
    world->otherTriggerPairs.clear();
    world->scene->FetchResults(true);
    if (world->scene->GetActorCount(true) != 0 || world->scene->GetActorCount(false) != 0)
        return;
    // An empty scene is replaced, so that what the kit kept for the last
    // level is returned; the manager's settings then apply to the new one.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool hadControllers = world->controllers != nullptr;
    ReleaseScene(*world);
    MakeScene(*world, manager != nullptr && manager->GetEnableAdaptiveForce(), hadControllers);
    if (manager != nullptr)
        manager->AwakeAfterLoad(0);
}

void DestroyPhysicsWorld()
{
    if (g_PhysicsWorld != nullptr)
    {
        ReleaseScene(*g_PhysicsWorld);
        g_PhysicsWorld.reset();
    }
    ReleaseKitObjects();
}

void RemoveTriggerPairsOf(const Collider& collider)
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return;
    for (auto* map : {&world->triggerStayPairs, &world->otherTriggerPairs})
        for (auto it = map->begin(); it != map->end();)
            it = (it->second.trigger == &collider || it->second.other == &collider) ? map->erase(it) : std::next(it);
}

namespace
{
template <class Involves>
void CopyOtherPairsToStay(Involves involves)
{
    PhysicsWorld* world = GetPhysicsWorld();
    if (world == nullptr)
        return;
    for (const auto& [key, entry] : world->otherTriggerPairs)
        if (involves(*entry.trigger) || involves(*entry.other))
            world->triggerStayPairs.insert({key, entry});
}
} // namespace

void CopyTriggerPairsToStay(const Collider& collider)
{
    CopyOtherPairsToStay([&collider](const Collider& c) { return &c == &collider; });
}

void CopyTriggerPairsToStay(const Rigidbody& body)
{
    CopyOtherPairsToStay([&body](const Collider& c) { return c.GetAttachedRigidbody() == &body; });
}
