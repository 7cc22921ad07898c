// The 2D physics module: IPhysics2D, through which the rest of the engine
// reaches 2D physics, and its implementation, which steps the world once
// per fixed step, writes body poses back to transforms (parents before
// children), interpolates them between steps, breaks overloaded joints
// and dispatches the step's contact reports.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Physics/Physics2D/Queries2D.h"

class b2Body;
class Rigidbody2D;
struct RigidbodyInterpolationInfo2D;
struct Collision2DReport;
namespace Kovex
{
class GameObject;
}

struct Ray3D
{
    Vector3f origin;
    Vector3f direction;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual ScriptingObjectPtr ConvertCollision2DToScripting(Collision2DReport& report) = 0;
    virtual bool GetRayIntersection(const Ray3D& ray, int layerMask, RaycastHit2D& hit, float distance) = 0;
    virtual Kovex::GameObject* GetHitGameObject2D(const RaycastHit2D& hit) = 0;
    virtual int BatchCircleCast(const BatchSegment2D* segments, int segmentCount, BatchHit2D* hits, int layerMask,
                                int lastIndex) = 0;
};

// A joint's break limits and reaction, what the manager needs to break it.
class Joint2DBreakable
{
public:
    virtual ~Joint2DBreakable() = default;
    virtual float GetBreakForce() const = 0;
    virtual float GetBreakTorque() const = 0;
    // Reaction force length and signed torque at inverse step 1/dt; 0
    // without a Box2D joint.
    virtual float GetReactionForce(float inverseDeltaTime) const = 0;
    virtual float GetReactionTorque(float inverseDeltaTime) const = 0;
    // Sends "OnJointBreak2D" and destroys the joint.
    virtual void Break() = 0;
};

class Physics2DManager : public IPhysics2D
{
public:
    static constexpr int kDepthListCount = 64;

    Physics2DManager();

    void FixedUpdate() override;
    void Update() override;
    ScriptingObjectPtr ConvertCollision2DToScripting(Collision2DReport& report) override;
    bool GetRayIntersection(const Ray3D& ray, int layerMask, RaycastHit2D& hit, float distance) override;
    Kovex::GameObject* GetHitGameObject2D(const RaycastHit2D& hit) override;
    int BatchCircleCast(const BatchSegment2D* segments, int segmentCount, BatchHit2D* hits, int layerMask,
                        int lastIndex) override
    {
        return BatchCircleCast2D(segments, hits, layerMask, lastIndex, segmentCount);
    }

    void SetColliderTransformMessagesEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }
    bool GetColliderTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }

    // Rigidbodies by transform-hierarchy depth (deeper ones clamp to 63).
    void AddRigidbody(Rigidbody2D& rigidbody, int depth);
    void RemoveRigidbody(Rigidbody2D& rigidbody);
    void AddJoint(Joint2DBreakable& joint) { m_Joints.push_back(&joint); }
    void RemoveJoint(Joint2DBreakable& joint);
    void MarkInterpolationListDirty() { m_InterpolationListDirty = true; }
    size_t GetInterpolationCount() const { return m_Interpolated.size(); }

    // The ignored collider pairs, by instance ID.
    void SetIgnoreCollision(int32_t colliderA, int32_t colliderB, bool ignore);
    bool IsCollisionIgnored(int32_t colliderA, int32_t colliderB) const;

private:
    void WriteBackPoses();
    void BreakJoints(float deltaTime);

    std::vector<uint64_t> m_IgnoredPairs;
    std::vector<Rigidbody2D*> m_RigidbodiesByDepth[kDepthListCount];
    std::vector<Joint2DBreakable*> m_Joints;
    std::vector<RigidbodyInterpolationInfo2D*> m_Interpolated;
    bool m_TransformMessagesEnabled = true;
    bool m_InterpolationListDirty = true;
};

// Wakes the body and restarts its time to sleep, which the engine keeps
// itself (Sleep2D.h): Box2D's SetAwake(true) alone restarts only its own.
void WakeBody2D(b2Body* body);

// The twist about Z of a rotation: 2 atan2(z, w).
float TwistAngleZ(const Quaternionf& rotation);
// rotation with its twist about Z replaced by angle (radians).
Quaternionf ReplaceTwistZ(const Quaternionf& rotation, float angle);
