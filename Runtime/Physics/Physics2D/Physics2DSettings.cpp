/*
 * Holds the project's 2D physics settings and carries them to the code that uses them.
 * CheckConsistency forces the numbers into range and has to run before AwakeAfterLoad, which
 * pushes gravity into the live world and hands the tuning values to ApplyBox2DSettings without
 * checking them again. That method fills the one Box2DTuning shared through GetBox2DTuning. The
 * iteration counts, query switches and layer matrix are instead read on demand by the free
 * functions at the end, which use fixed defaults while there is no settings object.
 */
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Physics/Physics2D/Box2DTuning.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

namespace
{
constexpr float kDegreesToRadians2D = 0.017453292f;
constexpr float kSettingMinimum = 1e-4f;
constexpr float kSettingMaximum = 1e6f;

// The lower bound lies above zero, so a stored 0 or negative value becomes 0.0001; the upper bound
// is 1000000 unless the caller passes a tighter one.
float ClampSetting2D(float value, float maximum = kSettingMaximum)
{
    return std::clamp(value, kSettingMinimum, maximum);
}
}

// Built on the first call and returned by reference, so what ApplyBox2DSettings writes is seen by
// whoever reads the tuning afterwards.
Box2DTuning& GetBox2DTuning()
{
    static Box2DTuning tuning;
    return tuning;
}

Physics2DSettings::Physics2DSettings(MemLabel label)
    : GlobalGameManager(label), m_LayerCollisionMatrix(MemLabel::Physics2D), m_Gravity(0.0f, -9.81f)
{
}

void Physics2DSettings::Reset()
{
    GlobalGameManager::Reset();
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // Reset pushes the tuning itself, otherwise the shared values would stay as they were before
    // it. Gravity is not pushed here; an existing world gets it in AwakeAfterLoad.
    ApplyBox2DSettings();
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0);
    // The fill also overwrites rows left from before the reset. With all 32 bits set in all 32
    // rows, every pair of layers collides.
    std::fill(m_LayerCollisionMatrix.begin(), m_LayerCollisionMatrix.end(), 0xFFFFFFFFu);
}

void Physics2DSettings::CheckConsistency()
{
    // The solver gets at least one iteration of each kind: a stored 0 or -4 becomes 1.
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    for (float* value : {&m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection, &m_MaxTranslationSpeed,
                         &m_MaxRotationSpeed, &m_BaumgarteScale, &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,
                         &m_LinearSleepTolerance, &m_AngularSleepTolerance})
        *value = ClampSetting2D(*value);
    // This value becomes the polygon radius and has a much lower cap than the ones above: 5 is cut
    // to 1.
    m_MinPenetrationForPenalty = ClampSetting2D(m_MinPenetrationForPenalty, 1.0f);
}

void Physics2DSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    if (b2World* world = GetWorld2D())
    {
        world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
        // A sleeping body is not integrated, so new gravity would not move it until something else
        // woke it. Gravity does not act on bodies that are not dynamic or have a gravity scale of
        // 0, so they are left asleep.
        if (m_Gravity.x != 0.0f || m_Gravity.y != 0.0f)
            for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
                if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
                    WakeBody2D(body); // also restarts its sleep time
    }
    ApplyBox2DSettings();
}

void Physics2DSettings::ApplyBox2DSettings() const
{
    Box2DTuning& tuning = GetBox2DTuning();
    tuning.polygonRadius = m_MinPenetrationForPenalty;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    // Angles are stored in degrees but handed over in radians: the default 8 becomes about 0.14,
    // and further down 360 becomes about 6.28 and 2 about 0.035.
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians2D;
    tuning.maxTranslation = m_MaxTranslationSpeed;
    // Each square is taken from the tuning value just written, so it must follow it: 100 gives
    // 10000, and 6.28 radians give about 39.5.
    tuning.maxTranslationSquared = tuning.maxTranslation * tuning.maxTranslation;
    tuning.maxRotation = m_MaxRotationSpeed * kDegreesToRadians2D;
    tuning.maxRotationSquared = tuning.maxRotation * tuning.maxRotation;
    tuning.baumgarte = m_BaumgarteScale;
    tuning.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians2D;
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    // The check also guards the code below: a negative layer would index outside the matrix, and a
    // shift by 32 or more is undefined.
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(
            FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1));
        return false;
    }
    // A matrix read from data may be short: missing rows collide.
    if (static_cast<size_t>(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // A set bit means the layers collide. If row 3 is 0xFFFFFFDF, bit 5 is clear, so layers 3 and
    // 5 are ignored. Only the row of layer1 is read, so the answer is the same both ways round
    // only while the matrix is symmetric.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void Physics2DSettings::InitializeClass()
{
    RegisterAllowNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    GetGlobalCallbacks().worldDestroyed.Register(&RecreateWorldIfEmpty);
    // The scene starts with a fixed gravity of (0, -9.81); AwakeAfterLoad replaces it with the
    // loaded value.
    CreatePhysicsScene2D();
}

void Physics2DSettings::CleanupClass()
{
    // Unregistered first, so the callback is not left behind once the scene is gone.
    GetGlobalCallbacks().worldDestroyed.Unregister(&RecreateWorldIfEmpty);
    DestroyPhysicsScene2D();
}

template <class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", kMetaFlowStyle);
    TRANSFER(m_DefaultMaterial);
    TRANSFER(m_VelocityIterations);
    TRANSFER(m_PositionIterations);
    TRANSFER(m_VelocityThreshold);
    TRANSFER(m_MaxLinearCorrection);
    TRANSFER(m_MaxAngularCorrection);
    TRANSFER(m_MaxTranslationSpeed);
    TRANSFER(m_MaxRotationSpeed);
    TRANSFER(m_MinPenetrationForPenalty);
    TRANSFER(m_BaumgarteScale);
    TRANSFER(m_BaumgarteTimeOfImpactScale);
    TRANSFER(m_TimeToSleep);
    TRANSFER(m_LinearSleepTolerance);
    TRANSFER(m_AngularSleepTolerance);
    // Version 1 data holds the two query switches under other names. Reading them by those names
    // keeps the values stored in old projects.
    if (transfer.IsOldVersion(1))
    {
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders, "m_RaycastsStartInColliders");
    }
    else
    {
        TRANSFER(m_QueriesHitTriggers);
        TRANSFER(m_QueriesStartInColliders);
    }
    TRANSFER(m_ChangeStopsCallbacks);
    // The three bools before this can leave the stream unaligned, so it is aligned again before
    // the matrix.
    transfer.Align();
    TRANSFER(m_LayerCollisionMatrix);
}

IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    // The cast also gives null when the slot holds an object of another type, so callers have one
    // case to handle.
    return dynamic_cast<Physics2DSettings*>(GetGlobalManager(kPhysics2DSettings));
}

bool Physics2DLayersCollide(int layer1, int layer2)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Without settings the layers collide, as they do under the matrix that Reset fills in.
    return settings == nullptr || !settings->GetIgnoreLayerCollision(layer1, layer2);
}

bool Physics2DQueriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->m_QueriesHitTriggers;
}

bool Physics2DQueriesStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->m_QueriesStartInColliders;
}

bool Physics2DChangeStopsCallbacks()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr && settings->m_ChangeStopsCallbacks;
}

void GetPhysics2DIterations(int& velocityIterations, int& positionIterations)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // The fallbacks 8 and 3 repeat the member initialisers and the values in Reset, so a change to
    // one belongs in all three places.
    velocityIterations = settings != nullptr ? settings->m_VelocityIterations : 8;
    positionIterations = settings != nullptr ? settings->m_PositionIterations : 3;
}

Vector2f GetPhysics2DGravity()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr ? settings->m_Gravity : Vector2f(0.0f, -9.81f);
}
