// Engine objects as scripts see them: one managed wrapper per engine object
// (instance ID and cached native pointer after the object header), made on
// demand, bound once under the global object lock and reused while the
// object lives.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

struct ScriptingWrapperLayout
{
    ZarvikObject header;
    int32_t instanceID;
    void* cachedPtr;
};

// Inline: every engine call of a script reads its receiver through these.
inline int32_t ScriptingWrapperGetInstanceID(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? reinterpret_cast<const ScriptingWrapperLayout*>(wrapper)->instanceID : 0;
}
inline void* ScriptingWrapperGetCachedPtr(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? reinterpret_cast<const ScriptingWrapperLayout*>(wrapper)->cachedPtr : nullptr;
}
void ScriptingWrapperSetInstanceID(ScriptingObjectPtr wrapper, int32_t instanceID);
void ScriptingWrapperSetCachedPtr(ScriptingObjectPtr wrapper, void* object);

ScriptingObjectPtr CreateScriptingWrapperForClassID(int classID);
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object);
ScriptingObjectPtr BindScriptingWrapper(ScriptingObjectPtr wrapper, Object* object);
ScriptingObjectPtr ScriptingWrapperForInstanceID(int32_t instanceID);
// With flag 0x800000 (a transfer reading from a file) the reference resolves
// to the live object or the one the read produced, and is never loaded.
ScriptingObjectPtr ScriptingWrapperForInstanceIDLoading(int32_t instanceID, uint32_t flags);
int GetEngineClassIDForScriptingClass(ScriptingClassPtr klass);

// A native record whose first field holds a 32-bit handle (0 none).
struct ScriptingHandleHolder
{
    uintptr_t handle;
};
ScriptingObjectPtr GetOrCreateManagedObjectWithHandle(ScriptingHandleHolder* holder, ScriptingClassPtr klass);

// The native object behind a wrapper argument of an internal call; raises
// NullReferenceException when the wrapper is null or its object is gone.
template <class T>
T* ScriptingObjectToObject(ScriptingObjectPtr wrapper);
Object* ScriptingWrapperToObjectChecked(ScriptingObjectPtr wrapper);
template <class T>
T* ScriptingObjectToObject(ScriptingObjectPtr wrapper)
{
    return dynamic_cast<T*>(ScriptingWrapperToObjectChecked(wrapper));
}
