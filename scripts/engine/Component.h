// KovexEngine.Component and KovexEngine.GameObject: finding, adding and
// removing components, messages, tag, layer and activity. Component members
// forward to the component's game object; the generic single-result getters
// take the fast path, and every list search goes through the one call with
// the four search flags.
#pragma once

#include "scripts/engine/Object.h"

namespace KovexEngine
{
struct Transform;
struct GameObject;

struct Component : Object
{
    static inline ZarvikClass* zarvik_class;
};

struct GameObject : Object
{
    static inline ZarvikClass* zarvik_class;
};

enum SendMessageOptions : int32_t
{
    kSendMessageRequireReceiver = 0,
    kSendMessageDontRequireReceiver = 1,
};

// A managed List<T>'s in-place shape, as the native side fills it.
struct ManagedList : ZarvikObject
{
    ZarvikArray* items;
    int32_t size;
    int32_t version;
};

// Component.
Transform* Component_get_transform(Component* self, const ZarvikMethod*);
GameObject* Component_get_gameObject(Component* self, const ZarvikMethod*);
Component* Component_GetComponent(Component* self, ZarvikObject* type, const ZarvikMethod*);
Component* Component_GetComponentByName(Component* self, ZarvikString* type, const ZarvikMethod*);
Component* Component_GetComponentInChildren(Component* self, ZarvikObject* type, bool includeInactive,
                                            const ZarvikMethod*);
ZarvikArray* Component_GetComponentsInChildren(Component* self, ZarvikObject* type, bool includeInactive,
                                               const ZarvikMethod*);
Component* Component_GetComponentInParent(Component* self, ZarvikObject* type, const ZarvikMethod*);
ZarvikArray* Component_GetComponentsInParent(Component* self, ZarvikObject* type, bool includeInactive,
                                             const ZarvikMethod*);
ZarvikArray* Component_GetComponents(Component* self, ZarvikObject* type, const ZarvikMethod*);
void Component_GetComponentsForList(Component* self, ZarvikObject* type, ManagedList* list, const ZarvikMethod*);
ZarvikString* Component_get_tag(Component* self, const ZarvikMethod*);
void Component_set_tag(Component* self, ZarvikString* tag, const ZarvikMethod*);
bool Component_CompareTag(Component* self, ZarvikString* tag, const ZarvikMethod*);
void Component_SendMessage(Component* self, ZarvikString* name, ZarvikObject* value, int32_t options,
                           const ZarvikMethod*);
void Component_SendMessageUpwards(Component* self, ZarvikString* name, ZarvikObject* value, int32_t options,
                                  const ZarvikMethod*);
void Component_BroadcastMessage(Component* self, ZarvikString* name, ZarvikObject* value, int32_t options,
                                const ZarvikMethod*);

// GameObject.
void GameObject_ctor(GameObject* self, ZarvikString* name, const ZarvikMethod*);
void GameObject_ctor_unnamed(GameObject* self, const ZarvikMethod*);
void GameObject_ctor_with_components(GameObject* self, ZarvikString* name, ZarvikArray* types, const ZarvikMethod*);
GameObject* GameObject_New(ZarvikString* name);
GameObject* GameObject_CreatePrimitive(ZarvikObject*, int32_t type, const ZarvikMethod*);
Component* GameObject_AddComponent(GameObject* self, ZarvikObject* type, const ZarvikMethod*);
Component* GameObject_GetComponent(GameObject* self, ZarvikObject* type, const ZarvikMethod*);
Component* GameObject_GetComponentInChildren(GameObject* self, ZarvikObject* type, bool includeInactive,
                                             const ZarvikMethod*);
Component* GameObject_GetComponentInParent(GameObject* self, ZarvikObject* type, const ZarvikMethod*);
ZarvikArray* GameObject_GetComponentsInChildren(GameObject* self, ZarvikObject* type, bool includeInactive,
                                                const ZarvikMethod*);
ZarvikArray* GameObject_GetComponentsInParent(GameObject* self, ZarvikObject* type, bool includeInactive,
                                              const ZarvikMethod*);
ZarvikArray* GameObject_GetComponents(GameObject* self, ZarvikObject* type, const ZarvikMethod*);
// The one general search (typed result, recursive, include inactive,
// upwards, list or null).
ZarvikArray* GameObject_GetComponentsInternal(GameObject* self, ZarvikObject* type, bool typedResult, bool recursive,
                                              bool includeInactive, bool upwards, ManagedList* list);
// Writes the found component's wrapper one word before resultSlot.
void GameObject_GetComponentFastPath(GameObject* self, ZarvikObject* type, void* resultSlot);
void Component_GetComponentFastPath(Component* self, ZarvikObject* type, void* resultSlot);
Transform* GameObject_get_transform(GameObject* self, const ZarvikMethod*);
int32_t GameObject_get_layer(GameObject* self, const ZarvikMethod*);
void GameObject_set_layer(GameObject* self, int32_t layer, const ZarvikMethod*);
void GameObject_SetActive(GameObject* self, bool active, const ZarvikMethod*);
bool GameObject_get_activeSelf(GameObject* self, const ZarvikMethod*);
bool GameObject_get_activeInHierarchy(GameObject* self, const ZarvikMethod*);
ZarvikString* GameObject_get_tag(GameObject* self, const ZarvikMethod*);
void GameObject_set_tag(GameObject* self, ZarvikString* tag, const ZarvikMethod*);
void GameObject_SendMessage(GameObject* self, ZarvikString* name, ZarvikObject* value, int32_t options,
                            const ZarvikMethod*);

// Generic members (shared code for reference types: T's type from its
// generic context, here the template argument).
template <class T>
T* GameObject_GetComponentT(GameObject* self)
{
    // The two-word result cell: the native side writes one word before the
    // address it is given.
    struct
    {
        ZarvikObject* result;
        void* extra;
    } cell = {nullptr, nullptr};
    zarvik::NullCheck(self);
    GameObject_GetComponentFastPath(self, TypeOf<T>(), &cell.extra);
    return reinterpret_cast<T*>(cell.result);
}
template <class T>
T* Component_GetComponentT(Component* self)
{
    struct
    {
        ZarvikObject* result;
        void* extra;
    } cell = {nullptr, nullptr};
    zarvik::NullCheck(self);
    Component_GetComponentFastPath(self, TypeOf<T>(), &cell.extra);
    return reinterpret_cast<T*>(cell.result);
}
template <class T>
T* GameObject_AddComponentT(GameObject* self)
{
    ZarvikObject* added = GameObject_AddComponent(self, TypeOf<T>(), nullptr);
    return static_cast<T*>(ZarvikCastClassOrThrow(ZarvikIsInst(added, T::zarvik_class), T::zarvik_class));
}
template <class T>
T* GameObject_GetComponentInChildrenT(GameObject* self, bool includeInactive = false)
{
    return static_cast<T*>(ZarvikCastClassOrThrow(
        GameObject_GetComponentInChildren(self, TypeOf<T>(), includeInactive, nullptr), T::zarvik_class));
}
template <class T>
T* Component_GetComponentInParentT(Component* self)
{
    return static_cast<T*>(
        ZarvikCastClassOrThrow(Component_GetComponentInParent(self, TypeOf<T>(), nullptr), T::zarvik_class));
}
ZarvikArray* CastToArrayOf(ZarvikArray* found, ZarvikClass* elementClass);
template <class T>
ZarvikArray* GameObject_GetComponentsInChildrenT(GameObject* self, bool includeInactive, ManagedList* list = nullptr)
{
    return CastToArrayOf(GameObject_GetComponentsInternal(self, TypeOf<T>(), true, true, includeInactive, false, list),
                         T::zarvik_class);
}
template <class T>
ZarvikArray* GameObject_GetComponentsInParentT(GameObject* self, bool includeInactive, ManagedList* list = nullptr)
{
    return CastToArrayOf(GameObject_GetComponentsInternal(self, TypeOf<T>(), true, true, includeInactive, true, list),
                         T::zarvik_class);
}
template <class T>
ZarvikArray* GameObject_GetComponentsT(GameObject* self)
{
    return CastToArrayOf(GameObject_GetComponentsInternal(self, TypeOf<T>(), true, false, true, false, nullptr),
                         T::zarvik_class);
}
template <class T>
void GameObject_GetComponentsT(GameObject* self, ManagedList* list)
{
    GameObject_GetComponentsInternal(self, TypeOf<T>(), false, false, true, false, list);
}
template <class T>
void Component_GetComponentsT(Component* self, ManagedList* list)
{
    Component_GetComponentsForList(self, TypeOf<T>(), list, nullptr);
}

// The classes first (the hierarchy's later classes derive from them), their
// methods once every class they name exists.
void DeclareComponentAndGameObject(ZarvikImage* image);
void RegisterComponentAndGameObjectMethods();
}
