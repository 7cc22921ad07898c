// What the 2D world relies on of a 2D rigidbody: its Box2D body, the mass
// and drag values, constraints, interpolation and the record through which
// the manager writes poses back and interpolates them. No rigidbody class
// is registered in this player, so none is ever found on a GameObject; the
// glue below still answers for one that exists.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"

class b2Body;
class b2Joint;
class Rigidbody2D;

enum RigidbodyConstraints2D : int32_t
{
    kFreezePositionX2D = 1,
    kFreezePositionY2D = 2,
    kFreezeRotation2D = 4,
};

enum RigidbodyInterpolation2D : uint8_t
{
    kInterpolateNone2D = 0,
    kInterpolate2D = 1,
    kExtrapolate2D = 2,
};

struct Pose2D
{
    Vector3f position;
    Quaternionf rotation = Quaternionf::identity();
};

struct RigidbodyInterpolationInfo2D
{
    bool linked = false;
    Rigidbody2D* rigidbody = nullptr;
    Pose2D previous;
    Pose2D lastWritten;
    Pose2D current;
    Vector2f pendingVelocity;
    float pendingAngularVelocity = 0.0f; // radians per second
    bool writing = false;
    bool hasPrevious = false;
    bool velocityPending = false;
    bool angularVelocityPending = false;
};

class Rigidbody2D : public Kovex::Component
{
public:
    static constexpr int kClassID = 50;
    explicit Rigidbody2D(MemLabel label) : Kovex::Component(label) { m_Interpolation.rigidbody = this; }
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Rigidbody2D"; }

    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseAutoMass = false;
    int32_t m_Constraints = 0;
    uint8_t m_InterpolationMode = kInterpolateNone2D;
    bool m_OverrideCenterOfMass = false;
    bool m_OverrideInertia = false;
    Vector2f m_CenterOfMass;
    float m_Inertia = 1.0f;
    b2Body* m_Body = nullptr;
    b2Joint* m_FreezeXJoint = nullptr;
    b2Joint* m_FreezeYJoint = nullptr;
    RigidbodyInterpolationInfo2D m_Interpolation;
};

// The GameObject's own active rigidbody (not the excluded one), else the
// first one up the transform parents.
Rigidbody2D* FindAttachedRigidbody2D(Kovex::GameObject* gameObject, const Rigidbody2D* excluded);
bool IsBodyActive(const Rigidbody2D& rigidbody);
bool IsSleeping(const Rigidbody2D& rigidbody);
Vector2f GetVelocity2D(const Rigidbody2D& rigidbody);
// Degrees per second.
float GetAngularVelocity2D(const Rigidbody2D& rigidbody);
void ApplyPendingVelocity(RigidbodyInterpolationInfo2D& record);
void ApplyPendingAngularVelocity(RigidbodyInterpolationInfo2D& record);
// A body whose pose became non-finite goes back to the origin at rest.
void ResetInvalidBody(Rigidbody2D& rigidbody);
void StorePreviousPose(RigidbodyInterpolationInfo2D& record);
void ClearPreviousPose(RigidbodyInterpolationInfo2D& record);
