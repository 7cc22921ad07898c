// KovexEngine.Component and KovexEngine.GameObject: finding, adding and
// removing components, messages, tag, layer and activity. Component members
// forward to the component's game object; the generic single-result getters
// take the fast path, and every list search goes through the one call with
// the four search flags. The members are listed in Component.bindings and
// GameObject.bindings.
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

// A new game object of the given name, as `new GameObject(name)`.
GameObject* GameObject_New(ZarvikString* name);
}

#include "scripts/engine/Component.bindings.h"
#include "scripts/engine/GameObject.bindings.h"

namespace KovexEngine
{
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
// A component's own typed searches: its game object's, with include
// inactive false when it is not given; a null game object raises.
template <class T>
T* Component_GetComponentInChildrenT(Component* self, bool includeInactive = false)
{
    return static_cast<T*>(ZarvikCastClassOrThrow(
        Component_GetComponentInChildren(self, TypeOf<T>(), includeInactive, nullptr), T::zarvik_class));
}
template <class T>
ZarvikArray* Component_GetComponentsInChildrenT(Component* self, bool includeInactive = false,
                                                ManagedList* list = nullptr)
{
    return GameObject_GetComponentsInChildrenT<T>(zarvik::NullCheck(Component_get_gameObject(self, nullptr)),
                                                  includeInactive, list);
}
template <class T>
ZarvikArray* Component_GetComponentsInParentT(Component* self, bool includeInactive = false,
                                              ManagedList* list = nullptr)
{
    return GameObject_GetComponentsInParentT<T>(zarvik::NullCheck(Component_get_gameObject(self, nullptr)),
                                                includeInactive, list);
}
template <class T>
ZarvikArray* Component_GetComponentsT(Component* self)
{
    return GameObject_GetComponentsT<T>(zarvik::NullCheck(Component_get_gameObject(self, nullptr)));
}
template <class T>
void Component_GetComponentsT(Component* self, ManagedList* list)
{
    Component_GetComponentsForList(self, TypeOf<T>(), list);
}

// The classes first (the hierarchy's later classes derive from them), their
// methods once every class they name exists.
void DeclareComponentAndGameObject(ZarvikImage* image);
void RegisterComponentAndGameObjectMethods();
}
