// The process-wide state of 3D physics: the kit scene, the bodies by
// hierarchy depth, the bodies that interpolate, and the records a step
// queues for its messages. Created when the manager's class starts up.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "platform/physicskit/CharacterController.h"
#include "platform/physicskit/Cloth.h"
#include "Runtime/Physics/Dynamics/VehicleSupport.h"
#include "platform/physicskit/Physics.h"
#include "platform/physicskit/PhysicsKit.h"

class Collider;
class Rigidbody;

struct ContactPointRecord
{
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f point;
    Vector3f normal;
};

// What "OnCollisionEnter", "OnCollisionStay" and "OnCollisionExit" carry.
struct ContactRecord
{
    int32_t events = 0;
    uint8_t reversed = 0; // 0: delivered to side 0, 1: to side 1
    Rigidbody* rigidbody[2] = {nullptr, nullptr};
    Collider* collider[2] = {nullptr, nullptr};
    Vector3f impulse;
    Vector3f relativeVelocity;
    std::vector<ContactPointRecord> points;
};

struct TriggerRecord
{
    int32_t status = 0; // 4 touch found, 16 touch lost
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

struct TriggerPairEntry
{
    uint8_t flag = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

using ShapeKey = std::pair<const physicskit::Shape*, const physicskit::Shape*>;

struct PhysicsWorld
{
    static constexpr int kDepthListCount = 64;

    // Made by the kit's physics object; goes before it.
    std::unique_ptr<physicskit::Scene> scene;
    std::unique_ptr<physicskit::ControllerManager> controllers;
    VehicleSupport vehicles;
    std::unique_ptr<physicskit::ClothScene> clothScene; // made on first use
    float smoothedClothTimeStep = 0.0f;
    bool clothTimeStepSeen = false;
    std::vector<Rigidbody*> depthLists[kDepthListCount];
    std::vector<Rigidbody*> interpolated;
    std::vector<Collider*> deferredErrors;
    std::vector<TriggerRecord> triggerQueue;
    std::vector<ContactRecord> contactQueue;
    std::map<ShapeKey, TriggerPairEntry> triggerStayPairs;
    std::map<ShapeKey, TriggerPairEntry> otherTriggerPairs;
    // Set while the step writes poses back: bodies and colliders then
    // ignore their Transforms' change messages.
    bool writingPoses = false;
    // Set while interpolation moves Transforms: every body ignores them.
    bool bodiesIgnoreTransforms = false;
};

// Null before the manager's class started up and after it shut down.
PhysicsWorld* GetPhysicsWorld();
// Starts the kit (foundation, physics object, extensions, cooking, vehicle
// library) and makes the scene; shut-down releases them in reverse.
void CreatePhysicsWorld();
void DestroyPhysicsWorld();
// After a level's objects are gone: the trigger pairs are forgotten, and a
// scene left without actors is made again with the manager's settings.
void RecreateSceneIfEmpty();
// The kit's physics and cooking objects; null while physics is off.
physicskit::Physics* GetKitPhysics();
physicskit::Cooking* GetKitCooking();
// The description the scene is made from (the cloth scene's too, with the
// kit's own filter).
physicskit::SceneDesc MakeSceneDesc(bool adaptiveForce);

// The player-loop entries of the simulation step.
void PhysicsFixedUpdate();
void PhysicsInterpolate();
void PhysicsResetInterpolations();

void RemoveTriggerPairsOf(const Collider& collider);
// When a GameObject starts handling "OnTriggerStay": the pairs of the
// collider (or of the colliders on the body) join the stay pairs.
void CopyTriggerPairsToStay(const Collider& collider);
void CopyTriggerPairsToStay(const Rigidbody& body);

// The collider a shape's filter words 1 and 3 name, or null.
Collider* ColliderOfFilterWords(const physicskit::FilterData& data);
