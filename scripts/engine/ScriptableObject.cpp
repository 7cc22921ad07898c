#include "scripts/engine/ScriptableObject.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define SCRIPTABLE_KEY(name, args) "KovexEngine.ScriptableObject::" name "(" args ")"
KOVEX_ICALL(kInternalCreate, SCRIPTABLE_KEY("Internal_CreateScriptableObject", "KovexEngine.ScriptableObject"),
            void (*)(ScriptableObject*));
KOVEX_ICALL(kCreateInstance, SCRIPTABLE_KEY("CreateInstance", "System.String"), ScriptableObject* (*)(ZarvikString*));
KOVEX_ICALL(kCreateInstanceFromType, SCRIPTABLE_KEY("CreateInstanceFromType", "System.Type"),
            ScriptableObject* (*)(ZarvikObject*));
#undef SCRIPTABLE_KEY
}

// Object's constructor does nothing; the native side binds this instance.
void ScriptableObject_ctor(ScriptableObject* self, const ZarvikMethod*)
{
    kInternalCreate.Get()(self);
}

ScriptableObject* ScriptableObject_CreateInstance(ZarvikObject*, ZarvikString* className, const ZarvikMethod*)
{
    return kCreateInstance.Get()(className);
}

ScriptableObject* ScriptableObject_CreateInstanceFromType(ZarvikObject*, ZarvikObject* type, const ZarvikMethod*)
{
    return kCreateInstanceFromType.Get()(type);
}

void RegisterScriptableObjectMembers()
{
    zarvik::ClassDef<ScriptableObject>::more()
        .method<&ScriptableObject_ctor>(".ctor")
        .static_method<&ScriptableObject_CreateInstance>("CreateInstance")
        .static_method<&ScriptableObject_CreateInstanceFromType>("CreateInstance");
}
}
