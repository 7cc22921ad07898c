/*
 * Moves capsule controllers through a physics scene by sweeping instead of by forces. Each
 * controller pairs a capsule used for the sweeps with a kinematic actor that stands for it in the
 * scene. Move sweeps from the current position, stops short of the closest hit, reports it and
 * slides on along the surface, then places the actor once at the end. The manager owns the
 * controllers and maps actors back to them, which is how the sweep callback tells another
 * controller from an ordinary shape.
 */
#include <algorithm>
#include <cmath>

#include "platform/physicskit/CharacterController.h"
#include "platform/physicskit/KitInternal.h"

namespace physicskit {
namespace {
constexpr int kMaxSlides = 4;
// Normals steeper than this count as ground below or a ceiling above.
constexpr btScalar kFloorNormal = 0.7f;
// The kit's capsules lie along x; a controller stands along y.
const Quat kUpright{0, 0, 0.70710678f, 0.70710678f};

// Keeps the closest hit that should block the controller. A rejected hit returns
// m_closestHitFraction unchanged, so the sweep goes on as if the object were not there.
struct ControllerSweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    ControllerSweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}

    const btCollisionObject* self = nullptr;
    Controller* controller = nullptr;
    const ControllerManager* manager = nullptr;
    ControllerFilterCallback* filter = nullptr;
    Shape* hitShape = nullptr;
    Controller* hitController = nullptr;

    // Replaces Bullet's group and mask test; the one thing left out is the controller's own body,
    // which the sweep starts inside.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return static_cast<const btCollisionObject*>(proxy->m_clientObject) != self;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // For a compound body the triangle index carries the child's index, which tells its shapes
        // apart.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Shape* shape = ShapeOf(result.m_hitCollisionObject, child);
        if (!shape || shape->IsTrigger() || !(shape->GetFlags() & kShapeSimulation)) return m_closestHitFraction;
        Controller* other = manager->ControllerOf(shape->GetActor());
        if (other && filter && !filter->Filter(*controller, *other)) return m_closestHitFraction;
        hitShape = shape;
        hitController = other;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

bool IsUsable(float v) { return std::isfinite(v); }
}  // namespace

struct Controller::Sweep : KitRecord {
    // height is the part between the cap centres: radius 0.5 and height 1 stand 2 tall.
    Sweep(float radius, float height) : capsule(radius, height) {}
    btCapsuleShape capsule;  // along y, as the controller stands
};

Controller::Controller(ControllerManager& manager, const CapsuleControllerDesc& desc)
    : m_Manager(manager), m_Sweep(std::make_unique<Sweep>(desc.radius, desc.height)), m_Position(desc.position),
      m_Radius(desc.radius), m_Height(desc.height), m_ContactOffset(std::max(desc.contactOffset, 0.0f)),
      m_Report(desc.reportCallback) {
    Scene& scene = manager.GetScene();
    m_Actor = scene.CreateDynamic({});
    m_Actor->SetKinematic(true);
    // Geometry takes half the height and doubles it again for Bullet, so this shape has the size
    // of the sweep capsule.
    m_Actor->CreateShape(Geometry::Capsule(desc.radius, desc.height * 0.5f), {{}, kUpright});
    userData = desc.userData;
    SetPosition(desc.position);
    scene.AddActor(*m_Actor);
}

Controller::~Controller() = default;

void Controller::SetPosition(const ExtendedVec3& position) {
    m_Position = position;
    m_Actor->SetGlobalPose({{float(position.x), float(position.y), float(position.z)}, {}});
}

// Returns the flags of all surfaces met, joined over the slides. A displacement that is not finite
// moves nothing and returns 0.
uint32_t Controller::Move(const Vec3& displacement, float minDistance, ControllerFilterCallback* filter) {
    btCollisionWorld& world = m_Manager.GetScene().GetImpl().world;
    btVector3 position(btScalar(m_Position.x), btScalar(m_Position.y), btScalar(m_Position.z));
    btVector3 remaining = ToBt(displacement);
    const btScalar length = remaining.length();
    if (!std::isfinite(length)) return 0;
    const btVector3 direction = length > 0 ? remaining / length : btVector3(0, 0, 0);
    // The small lower limit lets a used-up move end the loop when minDistance is 0.
    const btScalar stop = std::max<btScalar>(minDistance, 1e-6f);
    const btQuaternion identity = btQuaternion::getIdentity();
    uint32_t flags = 0;
    for (int slide = 0; slide < kMaxSlides && remaining.length() >= stop; ++slide) {
        ControllerSweepCallback sweep(position, position + remaining);
        sweep.self = m_Actor->GetImpl().body.get();
        sweep.controller = this;
        sweep.manager = &m_Manager;
        sweep.filter = filter;
        world.convexSweepTest(&m_Sweep->capsule, btTransform(identity, position),
                              btTransform(identity, position + remaining), sweep);
        if (!sweep.hasHit()) {
            position += remaining;
            break;
        }
        const btVector3 normal = sweep.m_hitNormalWorld.normalized();
        // Stop the contact offset short of what was met.
        const btScalar travel = remaining.length() * sweep.m_closestHitFraction - m_ContactOffset;
        // A remaining move of 2 hit at fraction 0.5 with offset 0.1 travels 0.9. Within the offset
        // the result is negative, and the controller stays rather than backing off.
        if (travel > 0) position += remaining.normalized() * travel;
        // The callback runs before SetPosition, so the controller still shows its old position,
        // and a position set from the callback is overwritten at the end.
        if (m_Report) {
            ControllerHit hit;
            hit.controller = this;
            hit.worldPosition = {sweep.m_hitPointWorld.x(), sweep.m_hitPointWorld.y(), sweep.m_hitPointWorld.z()};
            hit.worldNormal = FromBt(normal);
            hit.direction = FromBt(direction);
            hit.length = float(length);
            if (sweep.hitController) {
                ControllersHit controllers;
                static_cast<ControllerHit&>(controllers) = hit;
                controllers.other = sweep.hitController;
                m_Report->OnControllerHit(controllers);
            } else {
                ControllerShapeHit shape;
                static_cast<ControllerHit&>(shape) = hit;
                shape.shape = sweep.hitShape;
                m_Report->OnShapeHit(shape);
            }
        }
        flags |= normal.y() > kFloorNormal    ? kControllerCollisionDown
                 : normal.y() < -kFloorNormal ? kControllerCollisionUp
                                              : kControllerCollisionSides;
        // Slide: what is left of the move, without its part into the surface.
        const btVector3 rest = remaining * (1 - sweep.m_closestHitFraction);
        remaining = rest - normal * std::min<btScalar>(rest.dot(normal), 0);
    }
    SetPosition({position.x(), position.y(), position.z()});
    return flags;
}

ControllerManager::~ControllerManager() {
    m_ByActor.clear();
    m_Controllers.clear();
}

// Height 0 is accepted and gives a ball. The manager owns the result, so the pointer holds until
// ReleaseController or the manager's end.
Controller* ControllerManager::CreateController(const CapsuleControllerDesc& desc) {
    if (!IsUsable(desc.radius) || !IsUsable(desc.height) || !(desc.radius > 0) || desc.height < 0 ||
        !std::isfinite(desc.position.x) || !std::isfinite(desc.position.y) || !std::isfinite(desc.position.z))
        return nullptr;
    m_Controllers.emplace_back(new Controller(*this, desc));
    Controller* made = m_Controllers.back().get();
    m_ByActor[&made->GetActor()] = made;
    return made;
}

void ControllerManager::ReleaseController(Controller& controller) {
    // Comes first, while the controller and the actor used as the key still exist.
    m_ByActor.erase(&controller.GetActor());
    auto it =
        std::find_if(m_Controllers.begin(), m_Controllers.end(), [&](const auto& c) { return c.get() == &controller; });
    if (it != m_Controllers.end()) m_Controllers.erase(it);
}

Controller* ControllerManager::ControllerOf(const Actor& actor) const {
    auto it = m_ByActor.find(&actor);
    return it != m_ByActor.end() ? it->second : nullptr;
}
}  // namespace physicskit
