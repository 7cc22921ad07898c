#include "scripts/engine/Component.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Transform.h"

namespace KovexEngine
{
#include "scripts/engine/Component.bindings.inc"
#include "scripts/engine/GameObject.bindings.inc"

namespace
{
GameObject* OwnerOf(Component* self)
{
    return zarvik::NullCheck(Component_get_gameObject(self, nullptr));
}

ZarvikArray* ComponentArray(ZarvikArray* found)
{
    return CastToArrayOf(found, Component::zarvik_class);
}
}

ZarvikArray* CastToArrayOf(ZarvikArray* found, ZarvikClass* elementClass)
{
    return reinterpret_cast<ZarvikArray*>(
        ZarvikCastClassOrThrow(reinterpret_cast<ZarvikObject*>(found), zarvik_array_class_get(elementClass, 1)));
}

// The component queries ask the owner.
Component* Component_GetComponent(Component* self, ZarvikObject* type, const ZarvikMethod*)
{
    return GameObject_GetComponent(OwnerOf(self), type, nullptr);
}

Component* Component_GetComponentInChildren(Component* self, ZarvikObject* type, bool includeInactive,
                                            const ZarvikMethod*)
{
    return GameObject_GetComponentInChildren(OwnerOf(self), type, includeInactive, nullptr);
}

ZarvikArray* Component_GetComponentsInChildren(Component* self, ZarvikObject* type, bool includeInactive,
                                               const ZarvikMethod*)
{
    return GameObject_GetComponentsInChildren(OwnerOf(self), type, includeInactive, nullptr);
}

// The overloads of a type alone leave inactive children out.
Component* Component_GetComponentInChildrenActive(Component* self, ZarvikObject* type, const ZarvikMethod*)
{
    return Component_GetComponentInChildren(self, type, false, nullptr);
}

ZarvikArray* Component_GetComponentsInChildrenActive(Component* self, ZarvikObject* type, const ZarvikMethod*)
{
    return Component_GetComponentsInChildren(self, type, false, nullptr);
}

ZarvikArray* Component_GetComponentsInParentActive(Component* self, ZarvikObject* type, const ZarvikMethod*)
{
    return Component_GetComponentsInParent(self, type, false, nullptr);
}

Component* Component_GetComponentInParent(Component* self, ZarvikObject* type, const ZarvikMethod*)
{
    return GameObject_GetComponentInParent(OwnerOf(self), type, nullptr);
}

ZarvikArray* Component_GetComponentsInParent(Component* self, ZarvikObject* type, bool includeInactive,
                                             const ZarvikMethod*)
{
    return GameObject_GetComponentsInParent(OwnerOf(self), type, includeInactive, nullptr);
}

ZarvikArray* Component_GetComponents(Component* self, ZarvikObject* type, const ZarvikMethod*)
{
    return GameObject_GetComponents(OwnerOf(self), type, nullptr);
}

ZarvikString* Component_get_tag(Component* self, const ZarvikMethod*)
{
    return GameObject_get_tag(OwnerOf(self), nullptr);
}

void Component_set_tag(Component* self, ZarvikString* tag, const ZarvikMethod*)
{
    GameObject_set_tag(OwnerOf(self), tag, nullptr);
}

void GameObject_ctor_with_components(GameObject* self, ZarvikString* name, ZarvikArray* types, const ZarvikMethod*)
{
    GameObject_ctor(self, name, nullptr);
    zarvik::NullCheck(types);
    const int32_t count = zarvik_array_length32(types);
    for (int32_t i = 0; i < count; ++i)
        GameObject_AddComponent(self, zarvik::ArrayAt<ZarvikObject*>(types, i), nullptr);
}

GameObject* GameObject_New(ZarvikString* name)
{
    auto* made = reinterpret_cast<GameObject*>(zarvik_object_new(GameObject::zarvik_class));
    GameObject_ctor(made, name, nullptr);
    return made;
}

// The list searches, through the one call with the four search flags.
ZarvikArray* GameObject_GetComponentsInChildren(GameObject* self, ZarvikObject* type, bool includeInactive,
                                                const ZarvikMethod*)
{
    return ComponentArray(GameObject_GetComponentsInternal(self, type, false, true, includeInactive, false, nullptr));
}

ZarvikArray* GameObject_GetComponentsInParent(GameObject* self, ZarvikObject* type, bool includeInactive,
                                              const ZarvikMethod*)
{
    return ComponentArray(GameObject_GetComponentsInternal(self, type, false, true, includeInactive, true, nullptr));
}

ZarvikArray* GameObject_GetComponents(GameObject* self, ZarvikObject* type, const ZarvikMethod*)
{
    return ComponentArray(GameObject_GetComponentsInternal(self, type, false, false, true, false, nullptr));
}

void RegisterComponentAndGameObjectMethods()
{
    RegisterComponentMethods();
    RegisterGameObjectMethods();
}

void DeclareComponentAndGameObject(ZarvikImage* image)
{
    zarvik::register_enum(image, "KovexEngine", "SendMessageOptions", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "PrimitiveType", zarvik::corlib().int32);
    DeclareComponentClass(image);
    DeclareGameObjectClass(image);
}
}
