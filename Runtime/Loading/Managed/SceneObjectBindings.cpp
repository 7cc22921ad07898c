#include "Runtime/Loading/Managed/SceneObjectBindings.h"

#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// A null wrapper or a dead object does nothing and raises nothing.
void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    Object* object = static_cast<Object*>(ScriptingWrapperGetCachedPtr(target));
    if (object != nullptr)
        GetRuntimeSceneManager().DontDestroyOnLoad(*object);
}

void RegisterSceneObjectCalls()
{
    scripting_add_internal_call("KovexEngine.Object::DontDestroyOnLoad",
                                reinterpret_cast<const void*>(&Object_CUSTOM_DontDestroyOnLoad));
}
}

void RegisterSceneObjectInternalCalls()
{
    static const bool entered = AddInternalCallRegistrar(&RegisterSceneObjectCalls);
    (void)entered;
}
