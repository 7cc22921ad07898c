#include "scripts/engine/Component.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Transform.h"

namespace KovexEngine
{
namespace
{
using MessageCall = void (*)(ZarvikObject*, ZarvikString*, ZarvikObject*, int32_t);

KOVEX_ICALL(kComponentTransform, "KovexEngine.Component::get_transform()", Transform* (*)(Component*));
KOVEX_ICALL(kComponentGameObject, "KovexEngine.Component::get_gameObject()", GameObject* (*)(Component*));
KOVEX_ICALL(kComponentFastPath, "KovexEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)",
            void (*)(Component*, ZarvikObject*, void*));
KOVEX_ICALL(kComponentByName, "KovexEngine.Component::GetComponent(System.String)",
            Component* (*)(Component*, ZarvikString*));
KOVEX_ICALL(kComponentsForList, "KovexEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
            void (*)(Component*, ZarvikObject*, ZarvikObject*));
KOVEX_ICALL(kCompareTag, "KovexEngine.Component::CompareTag(System.String)", bool (*)(Component*, ZarvikString*));
KOVEX_ICALL(kSendMessageUpwards,
            "KovexEngine.Component::SendMessageUpwards(System.String,System.Object,KovexEngine.SendMessageOptions)",
            MessageCall);
KOVEX_ICALL(kComponentSendMessage,
            "KovexEngine.Component::SendMessage(System.String,System.Object,KovexEngine.SendMessageOptions)",
            MessageCall);
KOVEX_ICALL(kBroadcastMessage,
            "KovexEngine.Component::BroadcastMessage(System.String,System.Object,KovexEngine.SendMessageOptions)",
            MessageCall);

KOVEX_ICALL(kCreateGameObject,
            "KovexEngine.GameObject::Internal_CreateGameObject(KovexEngine.GameObject,System.String)",
            void (*)(GameObject*, ZarvikString*));
KOVEX_ICALL(kAddComponentWithType, "KovexEngine.GameObject::Internal_AddComponentWithType(System.Type)",
            Component* (*)(GameObject*, ZarvikObject*));
KOVEX_ICALL(kCreatePrimitive, "KovexEngine.GameObject::CreatePrimitive(KovexEngine.PrimitiveType)",
            GameObject* (*)(int32_t));
KOVEX_ICALL(kGetComponent, "KovexEngine.GameObject::GetComponent(System.Type)",
            Component* (*)(GameObject*, ZarvikObject*));
KOVEX_ICALL(kGameObjectFastPath, "KovexEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
            void (*)(GameObject*, ZarvikObject*, void*));
KOVEX_ICALL(kGetComponentInChildren, "KovexEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
            Component* (*)(GameObject*, ZarvikObject*, bool));
KOVEX_ICALL(kGetComponentInParent, "KovexEngine.GameObject::GetComponentInParent(System.Type)",
            Component* (*)(GameObject*, ZarvikObject*));
KOVEX_ICALL(kGetComponentsInternal,
            "KovexEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
            "System.Boolean,System.Object)",
            ZarvikArray* (*)(GameObject*, ZarvikObject*, bool, bool, bool, bool, ZarvikObject*));
KOVEX_ICALL(kGameObjectTransform, "KovexEngine.GameObject::get_transform()", Transform* (*)(GameObject*));
KOVEX_ICALL(kGetLayer, "KovexEngine.GameObject::get_layer()", int32_t (*)(GameObject*));
KOVEX_ICALL(kSetLayer, "KovexEngine.GameObject::set_layer(System.Int32)", void (*)(GameObject*, int32_t));
KOVEX_ICALL(kSetActive, "KovexEngine.GameObject::SetActive(System.Boolean)", void (*)(GameObject*, bool));
KOVEX_ICALL(kActiveSelf, "KovexEngine.GameObject::get_activeSelf()", bool (*)(GameObject*));
KOVEX_ICALL(kActiveInHierarchy, "KovexEngine.GameObject::get_activeInHierarchy()", bool (*)(GameObject*));
KOVEX_ICALL(kGetTag, "KovexEngine.GameObject::get_tag()", ZarvikString* (*)(GameObject*));
KOVEX_ICALL(kSetTag, "KovexEngine.GameObject::set_tag(System.String)", void (*)(GameObject*, ZarvikString*));
KOVEX_ICALL(kGameObjectSendMessage,
            "KovexEngine.GameObject::SendMessage(System.String,System.Object,KovexEngine.SendMessageOptions)",
            MessageCall);

GameObject* OwnerOf(Component* self)
{
    return zarvik::NullCheck(Component_get_gameObject(self, nullptr));
}

ZarvikArray* ComponentArray(ZarvikArray* found)
{
    return CastToArrayOf(found, Component::zarvik_class);
}

// The message overloads without all arguments: a null value, options 0.
void Component_SendMessageValue(Component* self, ZarvikString* name, ZarvikObject* value, const ZarvikMethod*)
{
    kComponentSendMessage.Get()(self, name, value, 0);
}
void Component_SendMessageName(Component* self, ZarvikString* name, const ZarvikMethod*)
{
    kComponentSendMessage.Get()(self, name, nullptr, 0);
}
void Component_SendMessageOptions(Component* self, ZarvikString* name, int32_t options, const ZarvikMethod*)
{
    kComponentSendMessage.Get()(self, name, nullptr, options);
}
void Component_SendMessageUpwardsValue(Component* self, ZarvikString* name, ZarvikObject* value, const ZarvikMethod*)
{
    kSendMessageUpwards.Get()(self, name, value, 0);
}
void Component_SendMessageUpwardsName(Component* self, ZarvikString* name, const ZarvikMethod*)
{
    kSendMessageUpwards.Get()(self, name, nullptr, 0);
}
void Component_SendMessageUpwardsOptions(Component* self, ZarvikString* name, int32_t options, const ZarvikMethod*)
{
    kSendMessageUpwards.Get()(self, name, nullptr, options);
}
void Component_BroadcastMessageValue(Component* self, ZarvikString* name, ZarvikObject* value, const ZarvikMethod*)
{
    kBroadcastMessage.Get()(self, name, value, 0);
}
void Component_BroadcastMessageName(Component* self, ZarvikString* name, const ZarvikMethod*)
{
    kBroadcastMessage.Get()(self, name, nullptr, 0);
}
void Component_BroadcastMessageOptions(Component* self, ZarvikString* name, int32_t options, const ZarvikMethod*)
{
    kBroadcastMessage.Get()(self, name, nullptr, options);
}
void GameObject_SendMessageOptions(GameObject* self, ZarvikString* name, int32_t options, const ZarvikMethod*)
{
    kGameObjectSendMessage.Get()(self, name, nullptr, options);
}

void Component_ctor(Component*, const ZarvikMethod*) {}
}

ZarvikArray* CastToArrayOf(ZarvikArray* found, ZarvikClass* elementClass)
{
    return reinterpret_cast<ZarvikArray*>(
        ZarvikCastClassOrThrow(reinterpret_cast<ZarvikObject*>(found), zarvik_array_class_get(elementClass, 1)));
}

Transform* Component_get_transform(Component* self, const ZarvikMethod*)
{
    return kComponentTransform.Get()(self);
}

GameObject* Component_get_gameObject(Component* self, const ZarvikMethod*)
{
    return kComponentGameObject.Get()(self);
}

Component* Component_GetComponent(Component* self, ZarvikObject* type, const ZarvikMethod*)
{
    return kGetComponent.Get()(OwnerOf(self), type);
}

Component* Component_GetComponentByName(Component* self, ZarvikString* type, const ZarvikMethod*)
{
    return kComponentByName.Get()(self, type);
}

Component* Component_GetComponentInChildren(Component* self, ZarvikObject* type, bool includeInactive,
                                            const ZarvikMethod*)
{
    return kGetComponentInChildren.Get()(OwnerOf(self), type, includeInactive);
}

ZarvikArray* Component_GetComponentsInChildren(Component* self, ZarvikObject* type, bool includeInactive,
                                               const ZarvikMethod*)
{
    return GameObject_GetComponentsInChildren(OwnerOf(self), type, includeInactive, nullptr);
}

Component* Component_GetComponentInParent(Component* self, ZarvikObject* type, const ZarvikMethod*)
{
    return kGetComponentInParent.Get()(OwnerOf(self), type);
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

void Component_GetComponentsForList(Component* self, ZarvikObject* type, ManagedList* list, const ZarvikMethod*)
{
    kComponentsForList.Get()(self, type, list);
}

ZarvikString* Component_get_tag(Component* self, const ZarvikMethod*)
{
    return kGetTag.Get()(OwnerOf(self));
}

void Component_set_tag(Component* self, ZarvikString* tag, const ZarvikMethod*)
{
    kSetTag.Get()(OwnerOf(self), tag);
}

bool Component_CompareTag(Component* self, ZarvikString* tag, const ZarvikMethod*)
{
    return kCompareTag.Get()(self, tag);
}

void Component_SendMessage(Component* self, ZarvikString* name, ZarvikObject* value, int32_t options,
                           const ZarvikMethod*)
{
    kComponentSendMessage.Get()(self, name, value, options);
}

void Component_SendMessageUpwards(Component* self, ZarvikString* name, ZarvikObject* value, int32_t options,
                                  const ZarvikMethod*)
{
    kSendMessageUpwards.Get()(self, name, value, options);
}

void Component_BroadcastMessage(Component* self, ZarvikString* name, ZarvikObject* value, int32_t options,
                                const ZarvikMethod*)
{
    kBroadcastMessage.Get()(self, name, value, options);
}

void Component_GetComponentFastPath(Component* self, ZarvikObject* type, void* resultSlot)
{
    kComponentFastPath.Get()(self, type, resultSlot);
}

void GameObject_ctor(GameObject* self, ZarvikString* name, const ZarvikMethod*)
{
    kCreateGameObject.Get()(self, name);
}

void GameObject_ctor_unnamed(GameObject* self, const ZarvikMethod*)
{
    kCreateGameObject.Get()(self, nullptr);
}

void GameObject_ctor_with_components(GameObject* self, ZarvikString* name, ZarvikArray* types, const ZarvikMethod*)
{
    kCreateGameObject.Get()(self, name);
    zarvik::NullCheck(types);
    const int32_t count = zarvik_array_length32(types);
    for (int32_t i = 0; i < count; ++i)
        kAddComponentWithType.Get()(self, zarvik::ArrayAt<ZarvikObject*>(types, i));
}

GameObject* GameObject_New(ZarvikString* name)
{
    auto* made = reinterpret_cast<GameObject*>(zarvik_object_new(GameObject::zarvik_class));
    GameObject_ctor(made, name, nullptr);
    return made;
}

GameObject* GameObject_CreatePrimitive(ZarvikObject*, int32_t type, const ZarvikMethod*)
{
    return kCreatePrimitive.Get()(type);
}

Component* GameObject_AddComponent(GameObject* self, ZarvikObject* type, const ZarvikMethod*)
{
    return kAddComponentWithType.Get()(self, type);
}

Component* GameObject_GetComponent(GameObject* self, ZarvikObject* type, const ZarvikMethod*)
{
    return kGetComponent.Get()(self, type);
}

Component* GameObject_GetComponentInChildren(GameObject* self, ZarvikObject* type, bool includeInactive,
                                             const ZarvikMethod*)
{
    return kGetComponentInChildren.Get()(self, type, includeInactive);
}

Component* GameObject_GetComponentInParent(GameObject* self, ZarvikObject* type, const ZarvikMethod*)
{
    return kGetComponentInParent.Get()(self, type);
}

ZarvikArray* GameObject_GetComponentsInternal(GameObject* self, ZarvikObject* type, bool typedResult, bool recursive,
                                              bool includeInactive, bool upwards, ManagedList* list)
{
    return kGetComponentsInternal.Get()(self, type, typedResult, recursive, includeInactive, upwards, list);
}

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

void GameObject_GetComponentFastPath(GameObject* self, ZarvikObject* type, void* resultSlot)
{
    kGameObjectFastPath.Get()(self, type, resultSlot);
}

Transform* GameObject_get_transform(GameObject* self, const ZarvikMethod*)
{
    return kGameObjectTransform.Get()(self);
}

int32_t GameObject_get_layer(GameObject* self, const ZarvikMethod*)
{
    return kGetLayer.Get()(self);
}

void GameObject_set_layer(GameObject* self, int32_t layer, const ZarvikMethod*)
{
    kSetLayer.Get()(self, layer);
}

void GameObject_SetActive(GameObject* self, bool active, const ZarvikMethod*)
{
    kSetActive.Get()(self, active);
}

bool GameObject_get_activeSelf(GameObject* self, const ZarvikMethod*)
{
    return kActiveSelf.Get()(self);
}

bool GameObject_get_activeInHierarchy(GameObject* self, const ZarvikMethod*)
{
    return kActiveInHierarchy.Get()(self);
}

ZarvikString* GameObject_get_tag(GameObject* self, const ZarvikMethod*)
{
    return kGetTag.Get()(self);
}

void GameObject_set_tag(GameObject* self, ZarvikString* tag, const ZarvikMethod*)
{
    kSetTag.Get()(self, tag);
}

void GameObject_SendMessage(GameObject* self, ZarvikString* name, ZarvikObject* value, int32_t options,
                            const ZarvikMethod*)
{
    kGameObjectSendMessage.Get()(self, name, value, options);
}

void RegisterComponentAndGameObjectMethods()
{
    zarvik::ClassDef<Component>::more()
        .method<&Component_get_transform>("get_transform")
        .method<&Component_get_gameObject>("get_gameObject")
        .method<&Component_GetComponent>("GetComponent")
        .method<&Component_GetComponentByName>("GetComponent")
        .method<&Component_GetComponentInChildren>("GetComponentInChildren")
        .method<&Component_GetComponentsInChildren>("GetComponentsInChildren")
        .method<&Component_GetComponentInParent>("GetComponentInParent")
        .method<&Component_GetComponentsInParent>("GetComponentsInParent")
        .method<&Component_GetComponents>("GetComponents")
        .method<&Component_get_tag>("get_tag")
        .method<&Component_set_tag>("set_tag")
        .method<&Component_CompareTag>("CompareTag")
        .method<&Component_SendMessage>("SendMessage")
        .method<&Component_SendMessageValue>("SendMessage")
        .method<&Component_SendMessageName>("SendMessage")
        .method<&Component_SendMessageOptions>("SendMessage")
        .method<&Component_SendMessageUpwards>("SendMessageUpwards")
        .method<&Component_SendMessageUpwardsValue>("SendMessageUpwards")
        .method<&Component_SendMessageUpwardsName>("SendMessageUpwards")
        .method<&Component_SendMessageUpwardsOptions>("SendMessageUpwards")
        .method<&Component_BroadcastMessage>("BroadcastMessage")
        .method<&Component_BroadcastMessageValue>("BroadcastMessage")
        .method<&Component_BroadcastMessageName>("BroadcastMessage")
        .method<&Component_BroadcastMessageOptions>("BroadcastMessage");
    zarvik::ClassDef<GameObject>::more()
        .method<&GameObject_ctor>(".ctor")
        .method<&GameObject_ctor_with_components>(".ctor")
        .static_method<&GameObject_CreatePrimitive>("CreatePrimitive")
        .method<&GameObject_AddComponent>("AddComponent")
        .method<&GameObject_GetComponent>("GetComponent")
        .method<&GameObject_GetComponentInChildren>("GetComponentInChildren")
        .method<&GameObject_GetComponentInParent>("GetComponentInParent")
        .method<&GameObject_GetComponentsInChildren>("GetComponentsInChildren")
        .method<&GameObject_GetComponentsInParent>("GetComponentsInParent")
        .method<&GameObject_GetComponents>("GetComponents")
        .method<&GameObject_get_transform>("get_transform")
        .method<&GameObject_get_layer>("get_layer")
        .method<&GameObject_set_layer>("set_layer")
        .method<&GameObject_SetActive>("SetActive")
        .method<&GameObject_get_activeSelf>("get_activeSelf")
        .method<&GameObject_get_activeInHierarchy>("get_activeInHierarchy")
        .method<&GameObject_get_tag>("get_tag")
        .method<&GameObject_set_tag>("set_tag")
        .method<&GameObject_SendMessage>("SendMessage")
        .method<&GameObject_SendMessageOptions>("SendMessage");
}

void DeclareComponentAndGameObject(ZarvikImage* image)
{
    zarvik::register_enum(image, "KovexEngine", "SendMessageOptions", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "PrimitiveType", zarvik::corlib().int32);
    zarvik::ClassDef<Component>(image, "KovexEngine", "Component", Object::zarvik_class)
        .method<&Component_ctor>(".ctor")
        .done();
    zarvik::ClassDef<GameObject>(image, "KovexEngine", "GameObject", Object::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&GameObject_ctor_unnamed>(".ctor")
        .done();
}
}
