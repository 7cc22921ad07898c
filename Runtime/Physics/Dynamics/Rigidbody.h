// A Rigidbody puts its GameObject under simulation: one dynamic actor of the
// kit that the colliders of the GameObject and its children hang their
// shapes on. Settings are kept while no actor exists and pushed into each
// new one; the step writes the simulated pose back to the Transform.
#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"
#include "platform/physicskit/PhysicsKit.h"

enum RigidbodyConstraints : int32_t
{
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezeRotation = 112,
};

enum RigidbodyInterpolation : uint8_t
{
    kInterpolateNone = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

enum ForceMode : int
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 5,
};

constexpr float kMinimumMass = 1e-7f;
constexpr float kMaximumMass = 1e9f;

class Rigidbody : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassRigidbody;
    explicit Rigidbody(MemLabel label) : Kovex::Component(label) {}
    ~Rigidbody() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Rigidbody"; }

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int mode) override;
    void OnSupportedMessagesChanged(uint32_t mask) override;

    physicskit::Actor* GetActor() const { return m_Actor.get(); }
    bool IsInScene() const { return m_InScene; }
    // Gives the body an actor, in the scene or out of it.
    void EnsureActor(bool inScene);
    void ReleaseActor(bool recreateColliders);
    void UpdateMassProperties();

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    // Both re-create the body's colliders so that their filter data follows.
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    // The centre of mass and the inertia tensor with its rotation, in the
    // body's frame. Set, they are kept when the mass or the shapes change;
    // the tensor must be larger than zero in every coordinate.
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Quaternionf GetInertiaTensorRotation() const;

    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    // Refuses quaternions that are not of unit length.
    void SetRotation(const Quaternionf& rotation);
    // As SetRotation, but an interpolated body does not take it as a new
    // starting pose.
    void MoveRotation(const Quaternionf& rotation);
    void AddForce(const Vector3f& force, int mode);
    void WakeUp();
    bool IsSleeping() const;

    // The simulation step's side of the body.
    void SetPoseFromTransform();
    void WritePoseToTransform();
    void ApplyConstraints();
    void OnTransformChanged(uint32_t mask);
    void UpdateDepth();

    // The index of the vehicle built on this body, -1 for none.
    int32_t GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicle(int32_t index) { m_VehicleIndex = index; }

    struct InterpolationState
    {
        Vector3f previousPosition;
        Quaternionf previousRotation = Quaternionf::identity();
        bool poseSet = true;
    };
    InterpolationState* GetInterpolationState() { return m_InterpolationLinked ? &m_InterpolationState : nullptr; }

    static void RegisterMessages();

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void UpdateInterpolationNode();
    void ApplyRotation(const Quaternionf& rotation, bool restartsInterpolation);
    void UnlinkDepth();
    void RecreateAttachedColliders();
    void UpdateVehicleSprungMasses();
    Vector3f ConstrainVelocity(const Vector3f& velocity, int32_t axes) const;

    std::unique_ptr<physicskit::Actor> m_Actor;
    int32_t m_VehicleIndex = -1;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_ImplicitTensor = true;
    bool m_ImplicitCenterOfMass = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    int32_t m_AppliedCollisionDetection = 0;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    uint8_t m_Interpolate = kInterpolateNone;
    uint8_t m_PoseFlags = 0;
    int m_Depth = -1;
    bool m_InterpolationLinked = false;
    InterpolationState m_InterpolationState;
};
