// The project's 2D physics settings (global manager slot 16): gravity, the
// solver's iterations, the tuning values handed to Box2D, the query and
// callback switches and the 2D layer collision matrix. Loading clamps the
// values into their ranges; waking pushes gravity into the 2D world.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

// Only referenced by the settings; no class of it exists in this player.
class PhysicsMaterial2D : public Object
{
public:
    static const char* GetClassStringStatic() { return "PhysicsMaterial2D"; }
};

class Physics2DSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassPhysics2DSettings;
    static constexpr int kLayerCount = 32;

    explicit Physics2DSettings(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Physics2DSettings"; }

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // Class start-up: the renamed field, the world re-creation callback and
    // the 2D physics scene; clean-up destroys the scene.
    static void InitializeClass();
    static void CleanupClass();

    // Layers outside 0..31 log an error and answer false.
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void ApplyBox2DSettings() const;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Plain data, read by the 2D world, its queries and its listener.
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity;
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_MinPenetrationForPenalty = 0.01f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_ChangeStopsCallbacks = false;
};

// The manager in global slot 16; null when the slot is empty.
Physics2DSettings* GetPhysics2DSettingsPtr();
// The values the 2D world reads, from the manager in slot 16 or, before
// the global managers load, its defaults.
bool Physics2DLayersCollide(int layer1, int layer2);
bool Physics2DQueriesHitTriggers();
bool Physics2DQueriesStartInColliders();
bool Physics2DChangeStopsCallbacks();
void GetPhysics2DIterations(int& velocityIterations, int& positionIterations);
Vector2f GetPhysics2DGravity();
