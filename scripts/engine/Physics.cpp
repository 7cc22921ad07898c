#include "scripts/engine/Physics.h"

#include <limits>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool IsPhysicsObjectAlive(Object* object)
{
    return Object_op_Implicit(nullptr, object, nullptr);
}
}

#include "scripts/engine/BoxCollider.bindings.inc"
#include "scripts/engine/Collider.bindings.inc"
#include "scripts/engine/Collider2D.bindings.inc"
#include "scripts/engine/Collision.bindings.inc"
#include "scripts/engine/Collision2D.bindings.inc"
#include "scripts/engine/ContactPoint.bindings.inc"
#include "scripts/engine/ContactPoint2D.bindings.inc"
#include "scripts/engine/ControllerColliderHit.bindings.inc"
#include "scripts/engine/MeshCollider.bindings.inc"
#include "scripts/engine/Physics.bindings.inc"
#include "scripts/engine/Physics2D.bindings.inc"
#include "scripts/engine/RaycastHit.bindings.inc"
#include "scripts/engine/RaycastHit2D.bindings.inc"
#include "scripts/engine/Rigidbody.bindings.inc"
#include "scripts/engine/Rigidbody2D.bindings.inc"

bool Physics_RaycastRay(ZarvikObject*, Ray ray, RaycastHit* hit, float maxDistance, int32_t layerMask,
                        const ZarvikMethod*)
{
    return Physics_RaycastRayQuery(nullptr, ray, hit, maxDistance, layerMask, kQueryTriggerUseGlobal, nullptr);
}
bool Physics_RaycastRayQuery(ZarvikObject*, Ray ray, RaycastHit* hit, float maxDistance, int32_t layerMask,
                             int32_t queryTriggerInteraction, const ZarvikMethod*)
{
    return Physics_Raycast(nullptr, ray.m_Origin, ray.m_Direction, hit, maxDistance, layerMask, queryTriggerInteraction,
                           nullptr);
}
ZarvikArray* Physics_RaycastAllRay(ZarvikObject*, Ray ray, float maxDistance, int32_t layerMask, const ZarvikMethod*)
{
    return Physics_RaycastAllRayQuery(nullptr, ray, maxDistance, layerMask, kQueryTriggerUseGlobal, nullptr);
}
ZarvikArray* Physics_RaycastAllRayQuery(ZarvikObject*, Ray ray, float maxDistance, int32_t layerMask,
                                        int32_t queryTriggerInteraction, const ZarvikMethod*)
{
    return Physics_RaycastAll(nullptr, ray.m_Origin, ray.m_Direction, maxDistance, layerMask, queryTriggerInteraction,
                              nullptr);
}

RaycastHit2D Physics2D_Raycast(ZarvikObject*, Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                               const ZarvikMethod*)
{
    return Physics2D_RaycastDepth(nullptr, origin, direction, distance, layerMask, -kInfinity, kInfinity, nullptr);
}
RaycastHit2D Physics2D_RaycastDepth(ZarvikObject*, Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                    float minDepth, float maxDepth, const ZarvikMethod*)
{
    RaycastHit2D hit{};
    Physics2D_Internal_Raycast(&origin, &direction, distance, layerMask, minDepth, maxDepth, &hit);
    return hit;
}

Vector3 RaycastHit_get_point(RaycastHit* self, const ZarvikMethod*)
{
    return self->m_Point;
}
Vector3 RaycastHit_get_normal(RaycastHit* self, const ZarvikMethod*)
{
    return self->m_Normal;
}
float RaycastHit_get_distance(RaycastHit* self, const ZarvikMethod*)
{
    return self->m_Distance;
}
Collider* RaycastHit_get_collider(RaycastHit* self, const ZarvikMethod*)
{
    return self->m_Collider;
}
Vector2 RaycastHit2D_get_point(RaycastHit2D* self, const ZarvikMethod*)
{
    return self->m_Point;
}
Vector2 RaycastHit2D_get_normal(RaycastHit2D* self, const ZarvikMethod*)
{
    return self->m_Normal;
}
float RaycastHit2D_get_fraction(RaycastHit2D* self, const ZarvikMethod*)
{
    return self->m_Fraction;
}
Collider2D* RaycastHit2D_get_collider(RaycastHit2D* self, const ZarvikMethod*)
{
    return self->m_Collider;
}
Rigidbody2D* RaycastHit2D_get_rigidbody(RaycastHit2D* self, const ZarvikMethod*)
{
    return IsPhysicsObjectAlive(self->m_Collider) ? Collider2D_get_attachedRigidbody(self->m_Collider, nullptr)
                                                  : nullptr;
}
Transform* RaycastHit2D_get_transform(RaycastHit2D* self, const ZarvikMethod*)
{
    Rigidbody2D* body = RaycastHit2D_get_rigidbody(self, nullptr);
    if (IsPhysicsObjectAlive(body))
        return Component_get_transform(body, nullptr);
    if (IsPhysicsObjectAlive(self->m_Collider))
        return Component_get_transform(self->m_Collider, nullptr);
    return nullptr;
}

namespace
{
Component* BodyOrCollider(Component* body, Component* collider)
{
    return IsPhysicsObjectAlive(body) ? body : collider;
}
}

Transform* Collision_get_transform(Collision* self, const ZarvikMethod*)
{
    return Component_get_transform(BodyOrCollider(self->m_Rigidbody, self->m_Collider), nullptr);
}
GameObject* Collision_get_gameObject(Collision* self, const ZarvikMethod*)
{
    return Component_get_gameObject(BodyOrCollider(self->m_Rigidbody, self->m_Collider), nullptr);
}
Component* Collision_get_other(Collision* self, const ZarvikMethod*)
{
    return BodyOrCollider(self->m_Rigidbody, self->m_Collider);
}
Vector3 Collision_get_impactForceSum(Collision* self, const ZarvikMethod*)
{
    return self->m_RelativeVelocity;
}
Vector3 Collision_get_frictionForceSum(Collision*, const ZarvikMethod*)
{
    return Vector3{0, 0, 0};
}
ContactEnumerator* Collision_GetEnumerator(Collision* self, const ZarvikMethod*)
{
    ZarvikArray* contacts = zarvik::NullCheck(zarvik::NullCheck(self)->m_Contacts);
    auto* enumerator = reinterpret_cast<ContactEnumerator*>(zarvik_object_new(ContactEnumerator::zarvik_class));
    enumerator->m_Contacts = contacts;
    enumerator->m_Index = -1;
    return enumerator;
}
bool ContactEnumerator_MoveNext(ContactEnumerator* self, const ZarvikMethod*)
{
    if (self->m_Index < zarvik_array_length32(self->m_Contacts))
        ++self->m_Index;
    return self->m_Index < zarvik_array_length32(self->m_Contacts);
}
ZarvikObject* ContactEnumerator_get_Current(ContactEnumerator* self, const ZarvikMethod*)
{
    return zarvik_value_box(ContactPoint::zarvik_class,
                            &zarvik::ArrayAt<ContactPoint>(self->m_Contacts, self->m_Index));
}
void ContactEnumerator_Reset(ContactEnumerator* self, const ZarvikMethod*)
{
    self->m_Index = -1;
}
Transform* Collision2D_get_transform(Collision2D* self, const ZarvikMethod*)
{
    return Component_get_transform(BodyOrCollider(self->m_Rigidbody, self->m_Collider), nullptr);
}
GameObject* Collision2D_get_gameObject(Collision2D* self, const ZarvikMethod*)
{
    return Component_get_gameObject(BodyOrCollider(self->m_Rigidbody, self->m_Collider), nullptr);
}
Rigidbody* ControllerColliderHit_get_rigidbody(ControllerColliderHit* self, const ZarvikMethod*)
{
    return Collider_get_attachedRigidbody(zarvik::NullCheck(self->m_Collider), nullptr);
}
GameObject* ControllerColliderHit_get_gameObject(ControllerColliderHit* self, const ZarvikMethod*)
{
    return Component_get_gameObject(self->m_Collider, nullptr);
}
Transform* ControllerColliderHit_get_transform(ControllerColliderHit* self, const ZarvikMethod*)
{
    return Component_get_transform(self->m_Collider, nullptr);
}
bool ControllerColliderHit_get_push(ControllerColliderHit* self, const ZarvikMethod*)
{
    return self->m_Push != 0;
}
void ControllerColliderHit_set_push(ControllerColliderHit* self, bool value, const ZarvikMethod*)
{
    self->m_Push = value ? 1 : 0;
}

void RegisterPhysics(ZarvikImage* image)
{
    const uint16_t priv = kZarvikFieldPrivate;
    DeclareColliderClass(image);
    RegisterColliderMethods();
    DeclareBoxColliderClass(image);
    RegisterBoxColliderMethods();
    DeclareMeshColliderClass(image);
    RegisterMeshColliderMethods();
    DeclareRigidbodyClass(image);
    RegisterRigidbodyMethods();
    RegisterColliderBody();
    DeclareRigidbody2DClass(image);
    DeclareCollider2DClass(image);
    RegisterCollider2DMethods();
    RegisterRaycastHit(image);
    RegisterRaycastHit2D(image);
    DeclareContactPointClass(image);
    DeclareContactPoint2DClass(image);
    zarvik::ClassDef<ContactEnumerator> enumerator(image, "KovexEngine", "ContactEnumerator");
    enumerator.field("m_Contacts", &ContactEnumerator::m_Contacts, priv)
        .field("m_Index", &ContactEnumerator::m_Index, priv)
        .virtual_method<&ContactEnumerator_MoveNext>("MoveNext");
    const ZarvikMethod* moveNext = enumerator.last_method();
    enumerator.virtual_method<&ContactEnumerator_get_Current>("get_Current");
    const ZarvikMethod* current = enumerator.last_method();
    enumerator.virtual_method<&ContactEnumerator_Reset>("Reset");
    enumerator.implements(zarvik::corlib().ienumerator, {moveNext, current, enumerator.last_method()}).done();
    DeclareCollisionClass(image);
    RegisterCollisionMethods();
    DeclareCollision2DClass(image);
    RegisterCollision2DMethods();
    DeclareControllerColliderHitClass(image);
    RegisterControllerColliderHitMethods();
    DeclarePhysicsClass(image);
    DeclarePhysics2DClass(image);
}
}
