// KovexEngine.Object: the managed face of every engine object. A wrapper
// holds the instance ID and the native object (null once it is gone), both
// written by the native side only; equality and the truth test rest on
// them, so a wrapper whose object was destroyed compares equal to null.
#pragma once

#include <cstdint>

#include "platform/zarvik/Generated.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
struct Object : ZarvikObject
{
    int32_t m_InstanceID;
    void* m_CachedPtr;
    static inline ZarvikClass* zarvik_class;
};

// The System.Type object of a managed class (what typeof(T) gives).
inline ZarvikObject* TypeOf(ZarvikClass* klass)
{
    return zarvik_type_get_object(&klass->byval_arg);
}
template <class T>
ZarvikObject* TypeOf()
{
    return TypeOf(T::zarvik_class);
}

int32_t Object_GetInstanceID(Object* self, const ZarvikMethod*);
int32_t Object_GetHashCode(Object* self, const ZarvikMethod*);
void* Object_GetCachedPtr(Object* self, const ZarvikMethod*);
bool Object_IsNativeObjectAlive(ZarvikObject*, Object* object, const ZarvikMethod*);
bool Object_CompareBaseObjects(ZarvikObject*, Object* lhs, Object* rhs, const ZarvikMethod*);
bool Object_op_Equality(ZarvikObject*, Object* lhs, Object* rhs, const ZarvikMethod*);
bool Object_op_Inequality(ZarvikObject*, Object* lhs, Object* rhs, const ZarvikMethod*);
bool Object_op_Implicit(ZarvikObject*, Object* object, const ZarvikMethod*);
bool Object_Equals(Object* self, ZarvikObject* other, const ZarvikMethod*);
void Object_CheckNullArgument(ZarvikObject*, ZarvikObject* argument, ZarvikString* message, const ZarvikMethod*);
Object* Object_Instantiate(ZarvikObject*, Object* source, const ZarvikMethod*);
Object* Object_InstantiateAt(ZarvikObject*, Object* source, Vector3 position, Quaternion rotation, const ZarvikMethod*);
void Object_Destroy(ZarvikObject*, Object* object, float delay, const ZarvikMethod*);
void Object_DestroyNow(ZarvikObject*, Object* object, const ZarvikMethod*);
void Object_DestroyImmediate(ZarvikObject*, Object* object, bool allowDestroyingAssets, const ZarvikMethod*);
void Object_DestroyImmediateNoAssets(ZarvikObject*, Object* object, const ZarvikMethod*);
void Object_DestroyObject(ZarvikObject*, Object* object, float delay, const ZarvikMethod*);
void Object_DestroyObjectNow(ZarvikObject*, Object* object, const ZarvikMethod*);
ZarvikArray* Object_FindObjectsOfType(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*);
ZarvikArray* Object_FindSceneObjectsOfType(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*);
ZarvikArray* Object_FindObjectsOfTypeIncludingAssets(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*);
Object* Object_FindObjectOfType(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*);
ZarvikString* Object_get_name(Object* self, const ZarvikMethod*);
void Object_set_name(Object* self, ZarvikString* name, const ZarvikMethod*);
int32_t Object_get_hideFlags(Object* self, const ZarvikMethod*);
void Object_set_hideFlags(Object* self, int32_t flags, const ZarvikMethod*);
void Object_DontDestroyOnLoad(ZarvikObject*, Object* target, const ZarvikMethod*);
ZarvikString* Object_ToString(Object* self, const ZarvikMethod*);
bool Object_DoesObjectWithInstanceIDExist(ZarvikObject*, int32_t instanceID, const ZarvikMethod*);

// The generic forms: one function per T, as the shared code with T's type
// from its generic context would behave.
template <class T>
T* Object_InstantiateT(Object* source)
{
    return static_cast<T*>(ZarvikCastClassOrThrow(Object_Instantiate(nullptr, source, nullptr), T::zarvik_class));
}
template <class T>
T* Object_FindObjectOfTypeT()
{
    return static_cast<T*>(
        ZarvikCastClassOrThrow(Object_FindObjectOfType(nullptr, TypeOf<T>(), nullptr), T::zarvik_class));
}
// A new array of T of the same length, each element cast to T; null stays
// null.
ZarvikArray* CastArrayElements(ZarvikArray* found, ZarvikClass* elementClass);
template <class T>
ZarvikArray* Object_FindObjectsOfTypeT()
{
    return CastArrayElements(Object_FindObjectsOfType(nullptr, TypeOf<T>(), nullptr), T::zarvik_class);
}

void RegisterObject(ZarvikImage* image);
}
