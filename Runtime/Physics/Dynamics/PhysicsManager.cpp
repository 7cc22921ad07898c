/*
 * Holds the global 3D physics settings, passes them to the physics scene and ties the simulation
 * to the player loop. InitializeClass creates the world and installs the hooks that run the fixed
 * step, the interpolation and the cloth; CleanupClass undoes this. Loading takes two steps:
 * Transfer fills the members, then AwakeAfterLoad copies gravity and bounce threshold to the
 * scene. Each push to the scene is skipped while no world exists. In the layer matrix a set bit
 * means that the row's layer and the column's layer collide.
 */
#include "Runtime/Physics/Dynamics/PhysicsManager.h"

#include <algorithm>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Physics/Dynamics/Cloth.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
constexpr int kMinSolverIterations = 1;
constexpr int kMaxSolverIterations = 100;
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);

// The time-stopped hook's action does nothing for 3D physics.
void PhysicsTimeStoppedHook(int) {}
void PhysicsFixedStepHook(int)
{
    PhysicsFixedUpdate();
}
void PhysicsAfterFixedLoopHook(int)
{
    PhysicsInterpolate();
}
void PhysicsFirstFixedStepHook(int)
{
    PhysicsResetInterpolations();
}
void PhysicsClothHook(int)
{
    ClothStep();
}
} // namespace

PhysicsManager::PhysicsManager(MemLabel label)
    : GlobalGameManager(label), m_Gravity(kDefaultGravity), m_LayerCollisionMatrix(MemLabel::Physics)
{
    // All bits set: every layer collides with every other until data or a script says otherwise.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
}

void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    m_Gravity = kDefaultGravity;
    m_BounceThreshold = 2.0f;
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0);
    // The resize sets the row count; the fill then overwrites every row, including those that
    // already existed and held cleared bits.
    std::fill(m_LayerCollisionMatrix.begin(), m_LayerCollisionMatrix.end(), 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    if (PhysicsWorld* world = GetPhysicsWorld())
    {
        world->scene->SetGravity({m_Gravity.x, m_Gravity.y, m_Gravity.z});
        world->scene->SetBounceThreshold(m_BounceThreshold);
        world->triggerStayPairs.clear();
        world->otherTriggerPairs.clear();
    }
}

void PhysicsManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    if (PhysicsWorld* world = GetPhysicsWorld())
    {
        // Transfer writes the members directly and does not touch the scene, so loaded values take
        // effect here.
        world->scene->SetGravity({m_Gravity.x, m_Gravity.y, m_Gravity.z});
        world->scene->SetBounceThreshold(m_BounceThreshold);
        // No physic material can be loaded here: the kit's default stays the engine's.
        if (physicskit::Material* material = physicskit::GetDefaultMaterial(*GetKitPhysics()))
        {
            material->dynamicFriction = 0.6f;
            material->staticFriction = 0.6f;
            material->restitution = 0.0f;
        }
    }
}

void PhysicsManager::InitializeClass()
{
    // The world comes first, so that it exists before any hook can ask for a step.
    CreatePhysicsWorld();
    GetGlobalCallbacks().worldDestroyed.Register(&RecreateSceneIfEmpty);
    SetPlayerLoopHook(kPhysicsSimulateHook, &PhysicsFixedStepHook);
    SetPlayerLoopHook(kPhysicsAfterFixedLoopHook, &PhysicsAfterFixedLoopHook);
    SetPlayerLoopHook(kPhysicsFirstFixedStepHook, &PhysicsFirstFixedStepHook);
    SetPlayerLoopHook(kPhysicsTimeStoppedHook, &PhysicsTimeStoppedHook);
    SetPlayerLoopHook(kPhysicsAfterAudioHook, &PhysicsClothHook);
}

void PhysicsManager::CleanupClass()
{
    // The hooks and the callback are withdrawn before the world is destroyed, so none of them can
    // run against a world that is gone.
    SetPlayerLoopHook(kPhysicsSimulateHook, nullptr);
    SetPlayerLoopHook(kPhysicsAfterFixedLoopHook, nullptr);
    SetPlayerLoopHook(kPhysicsFirstFixedStepHook, nullptr);
    SetPlayerLoopHook(kPhysicsTimeStoppedHook, nullptr);
    SetPlayerLoopHook(kPhysicsAfterAudioHook, nullptr);
    GetGlobalCallbacks().worldDestroyed.Unregister(&RecreateSceneIfEmpty);
    DestroyPhysicsWorld();
}

bool PhysicsManager::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    // The range test must precede the shift below, which is undefined for a negative count.
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorString(FormatString("layer numbers must be between 0 and %d", kLayerCount - 1));
        return false;
    }
    // A matrix read from data may be short: missing rows collide.
    if (static_cast<size_t>(layerA) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

void PhysicsManager::IgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorString(FormatString("layer numbers must be between 0 and %d", kLayerCount - 1));
        return;
    }
    // Rows added to a short matrix start with all bits set, matching how GetIgnoreLayerCollision
    // treats missing rows.
    if (m_LayerCollisionMatrix.size() < static_cast<size_t>(kLayerCount))
        m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    // Called for both orders to keep the matrix symmetric. Ignoring layers 3 and 5 clears bit 5
    // (0x20) in row 3 and bit 3 (0x08) in row 5.
    const auto set = [&](int row, int column)
    {
        if (ignore)
            m_LayerCollisionMatrix[row] &= ~(1u << column);
        else
            m_LayerCollisionMatrix[row] |= 1u << column;
    };
    set(layerA, layerB);
    set(layerB, layerA);
}

bool PhysicsManager::ShouldIgnoreColliderPair(const Collider* a, const Collider* b) const
{
    // A missing collider never causes a pair to be ignored.
    return a != nullptr && b != nullptr && a->IgnoresCollider(*b);
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    // The negated test refuses NaN as well as zero and negatives; the old offset then stays.
    if (!(offset > 0.0f))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    // Out-of-range counts are clamped silently: 0 becomes 1 and 250 becomes 100.
    m_SolverIterationCount = std::clamp(count, kMinSolverIterations, kMaxSolverIterations);
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (PhysicsWorld* world = GetPhysicsWorld())
        world->scene->SetGravity({gravity.x, gravity.y, gravity.z});
}

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", kMetaFlowStyle);
    TRANSFER(m_DefaultMaterial);
    TRANSFER(m_BounceThreshold);
    // Three settings pass through locals, so that a read value does not land in its member before
    // the block at the end has handled it.
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int32_t solverIterations = m_SolverIterationCount;
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    // Version 1 data stores the same flag under another name.
    if (transfer.IsOldVersion(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        TRANSFER(m_QueriesHitTriggers);
    TRANSFER(m_EnableAdaptiveForce);
    transfer.Align();
    TRANSFER(m_LayerCollisionMatrix);
    if constexpr (TransferFunction::kIsReading)
    {
        m_SleepThreshold = sleepThreshold;
        // Unchanged values skip the setter. A zero offset in the data is refused there with an
        // error, and the previous offset remains.
        if (contactOffset != m_DefaultContactOffset)
            SetDefaultContactOffset(contactOffset);
        SetSolverIterationCount(solverIterations);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

PhysicsManager* GetPhysicsManagerPtr()
{
    // Asked for every shape pair a step meets: the class ID is cheaper than a cast's lookup.
    GameManager* manager = GetGlobalManager(kPhysicsManager);
    // The exact class ID is what makes the static_cast valid; callers must be ready for null.
    return manager != nullptr && manager->GetClassID() == kClassPhysicsManager ? static_cast<PhysicsManager*>(manager)
                                                                               : nullptr;
}
