#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
ScriptingWrapperLayout* Layout(ScriptingObjectPtr wrapper)
{
    return reinterpret_cast<ScriptingWrapperLayout*>(wrapper);
}

// Set on transfers that read objects from a file (the produce-unread-
// references transfer flag).
constexpr uint32_t kReadingFromFile = 0x800000;
}

void ScriptingWrapperSetInstanceID(ScriptingObjectPtr wrapper, int32_t instanceID)
{
    if (wrapper != nullptr)
        Layout(wrapper)->instanceID = instanceID;
}

void ScriptingWrapperSetCachedPtr(ScriptingObjectPtr wrapper, void* object)
{
    if (wrapper != nullptr)
        Layout(wrapper)->cachedPtr = object;
}

ScriptingObjectPtr CreateScriptingWrapperForClassID(int classID)
{
    for (int id = classID;;)
    {
        if (ScriptingClassPtr klass = ClassIDToScriptingClassGlobal(id))
            return scripting_object_new(klass);
        const RTTI* rtti = Object::ClassIDToRTTI(id);
        if (rtti == nullptr || rtti->base == nullptr || rtti->base->classID == kClassObject)
            return nullptr;
        id = rtti->base->classID;
    }
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return cached;
    // A behaviour's managed instance is made by the script machinery.
    if (object->GetClassID() == kClassMonoBehaviour)
        return nullptr;
    ScriptingObjectPtr wrapper = CreateScriptingWrapperForClassID(object->GetClassID());
    return wrapper != nullptr ? BindScriptingWrapper(wrapper, object) : nullptr;
}

ScriptingObjectPtr BindScriptingWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    LockObjectCreation();
    if (ScriptingObjectPtr bound = object->GetCachedScriptingObject())
    {
        UnlockObjectCreation();
        return bound;
    }
    ScriptingWrapperSetCachedPtr(wrapper, object);
    ScriptingWrapperSetInstanceID(wrapper, object->GetInstanceID());
    // The object holds and later releases the wrapper through our calls.
    PublishObjectScripting();
    object->SetCachedScriptingObject(wrapper);
    UnlockObjectCreation();
    return wrapper;
}

ScriptingObjectPtr ScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(PPtrToObject(instanceID));
}

ScriptingObjectPtr ScriptingWrapperForInstanceIDLoading(int32_t instanceID, uint32_t flags)
{
    if ((flags & kReadingFromFile) == 0)
        return ScriptingWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    // As the engine's own references read from a file: the live object, else
    // the one the read produced (perhaps unread yet). Loading it here would
    // integrate an object of the load in progress early, on the loading
    // thread: registered and awoken before its scene is activated, so the
    // activation's clean-up of the old world destroys it while the load's
    // queue still holds it.
    return GetOrCreateScriptingWrapper(InstanceIDToObject(instanceID, true));
}

int GetEngineClassIDForScriptingClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.engineObject == nullptr)
        return -1;
    for (; klass != nullptr && scripting_class_is_subclass_of(klass, core.engineObject);
         klass = scripting_class_get_parent(klass))
    {
        const char* name = klass == core.scriptableObject ? "MonoBehaviour" : scripting_class_get_name(klass);
        const int id = Object::StringToClassID(name);
        if (id < 0)
            continue;
        const bool managedScript =
            (core.monoBehaviour != nullptr && scripting_class_is_subclass_of(klass, core.monoBehaviour)) ||
            (core.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, core.scriptableObject));
        if (managedScript == IsDerivedFrom(id, kClassMonoBehaviour))
            return id;
    }
    return -1;
}

ScriptingObjectPtr GetOrCreateManagedObjectWithHandle(ScriptingHandleHolder* holder, ScriptingClassPtr klass)
{
    if (holder == nullptr)
        return nullptr;
    if (holder->handle != 0)
    {
        const ScriptingGCHandle handle = static_cast<ScriptingGCHandle>(holder->handle);
        if (ScriptingObjectPtr target = scripting_gchandle_get_target(handle))
            return target;
        scripting_gchandle_free(handle);
        holder->handle = 0;
    }
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    holder->handle = scripting_gchandle_new(object);
    ScriptingHandleHolder* address = holder;
    std::memcpy(reinterpret_cast<char*>(object) + sizeof(ZarvikObject), &address, sizeof(address));
    return object;
}

Object* ScriptingWrapperToObjectChecked(ScriptingObjectPtr wrapper)
{
    Object* object = static_cast<Object*>(ScriptingWrapperGetCachedPtr(wrapper));
    if (object == nullptr)
        RaiseNullExceptionForObject(wrapper);
    return object;
}
