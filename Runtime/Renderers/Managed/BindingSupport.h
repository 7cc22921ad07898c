// What the mesh, renderer and material calls share: the receiver turned
// into its native object (NullReferenceException for a dead or missing
// one), wrappers of results, managed arrays of the engine's value types and
// the item array and count of a managed List<T>.
#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace RenderingBindings
{
template <class T>
T& Receiver(ScriptingObjectPtr self)
{
    T* object = dynamic_cast<T*>(ScriptingObjectToObject<Object>(self));
    if (object == nullptr)
        RaiseNullExceptionForObject(self);
    return *object;
}

// Null for a null wrapper; a dead one raises.
template <class T>
T* OptionalArgument(ScriptingObjectPtr argument)
{
    return argument != nullptr ? &Receiver<T>(argument) : nullptr;
}

inline ScriptingObjectPtr WrapperOrNull(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The live object of an instance ID and class, or null.
template <class T>
T* ObjectOfID(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(InstanceIDToObject(instanceID)) : nullptr;
}

// A new managed array of count elements of the class (raises when the
// engine assembly lacks it).
ScriptingArrayPtr NewValueArray(ScriptingClassPtr element, int elementSize, uint32_t count);

template <class T>
const T* ArrayElements(ScriptingArrayPtr array, uint32_t& count)
{
    const int32_t length = scripting_array_length_or_zero(array);
    count = uint32_t(length);
    return length > 0 ? static_cast<const T*>(scripting_array_element_ptr(array, 0, sizeof(T))) : nullptr;
}

// A managed List<T>: item array, count, version.
struct ManagedList
{
    ZarvikObject header;
    ScriptingArrayPtr items;
    int32_t size;
    int32_t version;
};

// The list's elements and its count (the count, not the array's length,
// decides); null and 0 for a null list.
template <class T>
const T* ListElements(ScriptingObjectPtr list, uint32_t& count)
{
    count = 0;
    if (list == nullptr)
        return nullptr;
    const auto* managed = reinterpret_cast<const ManagedList*>(list);
    const int32_t length = scripting_array_length_or_zero(managed->items);
    const int32_t size = managed->size < 0 ? 0 : (managed->size > length ? length : managed->size);
    count = uint32_t(size);
    return size > 0 ? static_cast<const T*>(scripting_array_element_ptr(managed->items, 0, sizeof(T))) : nullptr;
}

void RegisterMeshCalls();
void RegisterMaterialCalls();
void RegisterScreenCalls();
void RegisterGLCalls();
void RegisterSpriteCalls();
void RegisterDrawTextureCalls();
}
