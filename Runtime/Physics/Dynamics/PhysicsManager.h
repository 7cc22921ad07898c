// The project's 3D physics settings (global manager slot 9): gravity, the
// contact, sleep and bounce values handed to every body and shape, the
// solver iterations, and the 32-layer collision matrix with its pair test.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Collider;

// Only referenced by the settings and colliders; no class of it exists in this player.
class PhysicMaterial : public Object
{
public:
    static const char* GetClassStringStatic() { return "PhysicMaterial"; }
};

class PhysicsManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = kClassPhysicsManager;
    static constexpr int kLayerCount = 32;

    explicit PhysicsManager(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "PhysicsManager"; }

    void AwakeAfterLoad(int mode) override;
    void Reset() override;

    // Class start-up creates the kit scene and fills the physics hooks of
    // the player loop; clean-up empties them and releases the scene.
    static void InitializeClass();
    static void CleanupClass();

    // Layers outside 0..31 log an error and answer false.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore);
    bool ShouldIgnoreColliderPair(const Collider* a, const Collider* b) const;

    void SetDefaultContactOffset(float offset);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSolverIterationCount(int count);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetGravity(const Vector3f& gravity);
    const Vector3f& GetGravity() const { return m_Gravity; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { m_QueriesHitTriggers = value; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    Vector3f m_Gravity;
    float m_SleepThreshold = 0.005f;
    float m_DefaultContactOffset = 0.01f;
    float m_BounceThreshold = 2.0f;
    bool m_QueriesHitTriggers = true;
    bool m_EnableAdaptiveForce = false;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int32_t m_SolverIterationCount = 6;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
};

// Null when no manager was loaded or created.
PhysicsManager* GetPhysicsManagerPtr();
