/*
 * Connects the kit's character controllers to game objects and components while they move. Both
 * hit callbacks end in Record, which appends to the public hits list if the moving controller's
 * game object handles the collider-hit message. The filter answers true when two controllers may
 * block each other, checking object layers, then shape layers, then the collider pair. The
 * accessors hand out one shared instance of each callback, so hits of different controllers gather
 * in the same list.
 */
#include "Runtime/Physics/Dynamics/CharacterControllerSupport.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/KitConversions.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"

namespace
{
Kovex::Component* OwnerOfController(const physicskit::Controller& controller)
{
    return static_cast<Kovex::Component*>(controller.userData);
}

Kovex::GameObject* GameObjectOfController(const physicskit::Controller& controller)
{
    Kovex::Component* owner = OwnerOfController(controller);
    return owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
}

const physicskit::Shape* FirstShape(const physicskit::Controller& controller)
{
    // The filter words of the first shape stand for the whole controller; a controller without
    // shapes yields null.
    const auto& shapes = controller.GetActor().GetShapes();
    return shapes.empty() ? nullptr : shapes.front().get();
}
} // namespace

void ControllerHitReport::Record(const physicskit::ControllerHit& hit, Kovex::Component* hitObject)
{
    Kovex::GameObject* gameObject = hit.controller != nullptr ? GameObjectOfController(*hit.controller) : nullptr;
    if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnControllerColliderHit))
        return;
    ControllerHitRecord record;
    record.hitObject = hitObject;
    record.point = Vector3f(float(hit.worldPosition.x), float(hit.worldPosition.y), float(hit.worldPosition.z));
    record.normal = FromKit(hit.worldNormal);
    record.moveDirection = FromKit(hit.direction);
    record.moveLength = hit.length;
    hits.push_back(record);
}

void ControllerHitReport::OnShapeHit(const physicskit::ControllerShapeHit& hit)
{
    // The void pointer is read back as a Collider before it converts to Component. A hit without a
    // shape is still recorded, with a null hitObject.
    Record(hit, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
}

void ControllerHitReport::OnControllerHit(const physicskit::ControllersHit& hit)
{
    Record(hit, hit.other != nullptr ? OwnerOfController(*hit.other) : nullptr);
}

bool ControllerFilterCallback::Filter(const physicskit::Controller& a, const physicskit::Controller& b)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager there are no ignore rules to consult, so the pair blocks.
    if (manager == nullptr)
        return true;
    const Kovex::GameObject* gameObjectA = GameObjectOfController(a);
    const Kovex::GameObject* gameObjectB = GameObjectOfController(b);
    if (gameObjectA != nullptr && gameObjectB != nullptr &&
        manager->GetIgnoreLayerCollision(int(gameObjectA->GetLayer()), int(gameObjectB->GetLayer())))
        return false;
    const physicskit::Shape* shapeA = FirstShape(a);
    const physicskit::Shape* shapeB = FirstShape(b);
    if (shapeA == nullptr || shapeB == nullptr)
        return true;
    // The low byte of word0 holds the layer, so 0x1205 gives layer 5. A byte can reach 255, hence
    // the check against kLayerCount before the layer lookup.
    const int layerA = int(shapeA->GetQueryFilter().word0 & 0xFFu),
              layerB = int(shapeB->GetQueryFilter().word0 & 0xFFu);
    if (layerA < PhysicsManager::kLayerCount && layerB < PhysicsManager::kLayerCount &&
        manager->GetIgnoreLayerCollision(layerA, layerB))
        return false;
    // An ignored collider pair must not block, hence the negation.
    return !manager->ShouldIgnoreColliderPair(ColliderOfFilterWords(shapeA->GetSimulationFilter()),
                                              ColliderOfFilterWords(shapeB->GetSimulationFilter()));
}

ControllerHitReport& GetControllerHitReport()
{
    static ControllerHitReport report;
    return report;
}

ControllerFilterCallback& GetControllerFilterCallback()
{
    static ControllerFilterCallback filter;
    return filter;
}

physicskit::ControllerManager* GetControllerManager()
{
    PhysicsWorld* world = GetPhysicsWorld();
    return world != nullptr ? world->controllers.get() : nullptr;
}
