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
#include "scripts/engine/ContactEnumerator.bindings.inc"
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

RaycastHit2D Physics2D_RaycastDepth(ZarvikObject*, Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                    float minDepth, float maxDepth, const ZarvikMethod*)
{
    RaycastHit2D hit{};
    Physics2D_Internal_Raycast(&origin, &direction, distance, layerMask, minDepth, maxDepth, &hit);
    return hit;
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
    DeclareContactEnumeratorClass(image);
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
