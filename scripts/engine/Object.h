// KovexEngine.Object: the managed face of every engine object. A wrapper
// holds the instance ID and the native object (null once it is gone), both
// written by the native side only; equality and the truth test rest on
// them, so a wrapper whose object was destroyed compares equal to null. Its
// members are listed in Object.bindings.
#pragma once

#include <cstdint>

#include "platform/zarvik/ManagedCode.h"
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

}

#include "scripts/engine/Object.bindings.h"

namespace KovexEngine
{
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
