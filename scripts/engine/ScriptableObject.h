// KovexEngine.ScriptableObject: a script object gets its native object in
// its constructor, and CreateInstance makes one by class name or by type
// (the generic form casts to the asked class). They are listed in
// ScriptableObject.bindings.
#pragma once

#include "scripts/engine/EngineClasses.h"

#include "scripts/engine/ScriptableObject.bindings.h"

namespace KovexEngine
{
// CreateInstance<T>(): the type's form, with the throwing cast to T.
template <class T>
T* ScriptableObject_CreateInstanceT()
{
    ZarvikObject* type = zarvik_type_get_object(&T::zarvik_class->byval_arg);
    return reinterpret_cast<T*>(ZarvikCastClassOrThrow(
        reinterpret_cast<ZarvikObject*>(ScriptableObject_CreateInstanceFromType(nullptr, type, nullptr)),
        T::zarvik_class));
}
}
