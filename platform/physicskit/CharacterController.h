// Character controllers of the kit: an upright capsule on a kinematic actor
// that moves by sweeping through its scene and sliding along what it meets,
// instead of being pushed by the solver. A controller manager owns a scene's
// controllers. While moving, every shape or controller met goes to the
// controller's hit report, and a filter decides whether two controllers
// block each other. Positions are kept in double precision.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physicskit/PhysicsKit.h"

namespace physicskit {
struct ExtendedVec3 {
    double x = 0, y = 0, z = 0;
};

class Controller;

// What a move met: the point and normal of the contact, the direction of
// the move and its length.
struct ControllerHit {
    Controller* controller = nullptr;
    ExtendedVec3 worldPosition;
    Vec3 worldNormal;
    Vec3 direction;
    float length = 0;
};

struct ControllerShapeHit : ControllerHit {
    Shape* shape = nullptr;
};

struct ControllersHit : ControllerHit {
    Controller* other = nullptr;
};

class ControllerHitReport {
public:
    virtual void OnShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void OnControllerHit(const ControllersHit& hit) = 0;
    // Obstacles are not shapes of the scene; none exist in this kit.
    virtual void OnObstacleHit(const ControllerHit& hit) = 0;
    virtual ~ControllerHitReport() = default;
};

class ControllerFilterCallback {
public:
    virtual ~ControllerFilterCallback() = default;
    // True when the two controllers block each other.
    virtual bool Filter(const Controller& a, const Controller& b) = 0;
};

struct CapsuleControllerDesc {
    ExtendedVec3 position;  // the capsule's centre
    float radius = 0.5f;
    float height = 1.0f;  // between the centres of the two end spheres
    float contactOffset = 0.01f;
    ControllerHitReport* reportCallback = nullptr;
    void* userData = nullptr;
};

enum ControllerCollisionFlags : uint32_t {
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

class ControllerManager;

class Controller : public KitRecord {
public:
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    Actor& GetActor() const { return *m_Actor; }
    ExtendedVec3 GetPosition() const { return m_Position; }
    void SetPosition(const ExtendedVec3& position);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }

    // Moves by `displacement`, sliding along what it meets, until less than
    // `minDistance` is left; answers which sides touched something.
    uint32_t Move(const Vec3& displacement, float minDistance, ControllerFilterCallback* filter = nullptr);

    void* userData = nullptr;

    struct Sweep;

private:
    friend class ControllerManager;
    Controller(ControllerManager& manager, const CapsuleControllerDesc& desc);

    ControllerManager& m_Manager;
    std::unique_ptr<Actor> m_Actor;
    std::unique_ptr<Sweep> m_Sweep;
    ExtendedVec3 m_Position;
    float m_Radius;
    float m_Height;
    float m_ContactOffset;
    ControllerHitReport* m_Report;
};

class ControllerManager : public KitRecord {
public:
    explicit ControllerManager(Scene& scene) : m_Scene(scene) {}
    // Releases every controller left.
    ~ControllerManager();
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    Scene& GetScene() const { return m_Scene; }
    // Null when the description cannot make a capsule.
    Controller* CreateController(const CapsuleControllerDesc& desc);
    void ReleaseController(Controller& controller);
    size_t GetControllerCount() const { return m_Controllers.size(); }
    // The controller whose actor this is, or null.
    Controller* ControllerOf(const Actor& actor) const;

private:
    Scene& m_Scene;
    std::vector<std::unique_ptr<Controller>> m_Controllers;
    std::unordered_map<const Actor*, Controller*> m_ByActor;
};
}  // namespace physicskit
