#include "Runtime/Scripting/ScriptBehaviourRules.h"

#include <cstring>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
bool IsSameOrDerived(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || scripting_class_is_subclass_of(klass, base));
}

MonoScript* FindScriptOfClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? FindMonoScriptForClass(manager->GetScripts(), klass) : nullptr;
}

// The managed class an engine class is seen as by scripts.
ScriptingClassPtr ManagedClassOf(int classID)
{
    if (ScriptingClassPtr registered = ClassIDToScriptingClassGlobal(classID))
        return registered;
    const char* name = Object::ClassIDToString(classID);
    return name != nullptr ? FindEngineScriptingClass(name) : nullptr;
}

ScriptingObjectPtr AskAttributeHelper(ScriptingMethodPtr method, ScriptingClassPtr scriptClass)
{
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(scripting_class_get_type_object(scriptClass));
    return invocation.InvokeChecked();
}

bool CheckScriptValidity(MonoScript* script, std::string* error)
{
    if (script == nullptr)
        return true;
    const int code = script->GetScriptType();
    if (code == kScriptTypeMonoBehaviourDerived)
        return true;
    const char* name = script->GetName();
    if (code == kScriptTypeClassDoesNotExist)
        return RefuseAddComponent(
            error,
            "Can't add script behaviour %s. The scripts file name does not match the name of the class "
            "defined in the script!",
            name);
    if (script->IsEditorScript())
        return RefuseAddComponent(
            error,
            "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be "
            "outside the 'Editor' folder.",
            name);
    switch (code)
    {
    case kScriptTypeClassIsInterface:
        return RefuseAddComponent(error, "Can't add script behaviour %s. The script can't be an interface!", name);
    case kScriptTypeClassIsAbstract:
        return RefuseAddComponent(error, "Can't add script behaviour %s. The script class can't be abstract!", name);
    case kScriptTypeNotInitialized:
        return RefuseAddComponent(
            error,
            "Script %s has not finished compilation yet. Please wait until compilation of the script has "
            "finished and try again.",
            name);
    case kScriptTypeClassIsGeneric:
        return RefuseAddComponent(error, "Can't add script behaviour %s. Generic MonoBehaviours are not supported!",
                                  name);
    default:
        return RefuseAddComponent(
            error, "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
}

// The script class of a behaviour on the GameObject, or the managed class of
// a native component.
ScriptingClassPtr ManagedClassOfComponent(const Kovex::ComponentPair& pair)
{
    if (IsDerivedFrom(pair.classID, kClassMonoBehaviour))
    {
        const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(pair.component);
        return behaviour != nullptr ? behaviour->GetScriptClass() : nullptr;
    }
    return ManagedClassOf(pair.classID);
}

bool CheckSingleInstance(Kovex::GameObject& gameObject, ScriptingClassPtr scriptClass, MonoScript* script,
                         std::string* error)
{
    ScriptingObjectPtr answer =
        AskAttributeHelper(GetCoreScriptingClasses().getParentTypeDisallowingMultipleInclusion, scriptClass);
    ScriptingClassPtr single = answer != nullptr ? scripting_class_from_system_type(answer) : nullptr;
    if (single == nullptr)
        return true;
    const dynamic_array<Kovex::ComponentPair>& components = gameObject.GetComponentContainer();
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (!IsDerivedFrom(components[i].classID, kClassMonoBehaviour))
            continue;
        ScriptingClassPtr existing = ManagedClassOfComponent(components[i]);
        if (!IsSameOrDerived(existing, single))
            continue;
        const std::string added =
            script != nullptr ? script->GetScriptClassName().c_str() : scripting_class_get_name(scriptClass);
        if (existing == single)
            return RefuseAddComponent(error, "Can't add '%s' to %s because a '%s' is already added to the game object!",
                                      added.c_str(), gameObject.GetName(), scripting_class_get_name(existing));
        return RefuseAddComponent(
            error,
            "Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only "
            "contain one '%s' component.",
            added.c_str(), gameObject.GetName(), scripting_class_get_name(existing), scripting_class_get_name(single));
    }
    return true;
}

bool IsAlreadyMet(Kovex::GameObject& gameObject, const ComponentPlan& pending, ScriptingClassPtr required)
{
    for (size_t i = 0; i < pending.size(); ++i)
    {
        ScriptingClassPtr planned =
            pending[i].scriptClass != nullptr ? pending[i].scriptClass : ManagedClassOf(pending[i].classID);
        if (IsSameOrDerived(planned, required))
            return true;
    }
    const dynamic_array<Kovex::ComponentPair>& components = gameObject.GetComponentContainer();
    for (size_t i = 0; i < components.size(); ++i)
        if (IsSameOrDerived(ManagedClassOfComponent(components[i]), required))
            return true;
    return false;
}

bool PlanRequiredComponents(Kovex::GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentPlan& addList,
                            ComponentPlan& pending, std::string* error)
{
    ScriptingArrayPtr types = reinterpret_cast<ScriptingArrayPtr>(
        AskAttributeHelper(GetCoreScriptingClasses().getRequiredComponents, scriptClass));
    const int32_t count = scripting_array_length_or_zero(types);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr type = scripting_array_get_element(types, i);
        ScriptingClassPtr required = type != nullptr ? scripting_class_from_system_type(type) : nullptr;
        if (required == nullptr || IsAlreadyMet(gameObject, pending, required))
            continue;
        int classID = -1;
        ScriptingClassPtr requiredScript = nullptr;
        const int engineClass = Object::StringToClassID(scripting_class_get_name(required));
        if (std::strcmp(scripting_class_get_namespace(required), "KovexEngine") == 0 && engineClass >= 0 &&
            IsDerivedFrom(engineClass, kClassComponent))
            classID = engineClass;
        else if (FindScriptOfClass(required) != nullptr)
        {
            classID = kClassMonoBehaviour;
            requiredScript = required;
        }
        else
            continue;
        if (!CheckRequiredClassIsConcrete(gameObject, classID, error) ||
            !AddComponentChecked(gameObject, classID, requiredScript, addList, pending, error))
            return false;
    }
    return true;
}
}

bool CheckScriptBehaviourRules(Kovex::GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentPlan& addList,
                               ComponentPlan& pending, std::string* error)
{
    if (scriptClass == nullptr)
        return true;
    MonoScript* script = FindScriptOfClass(scriptClass);
    return CheckScriptValidity(script, error) && CheckSingleInstance(gameObject, scriptClass, script, error) &&
           PlanRequiredComponents(gameObject, scriptClass, addList, pending, error);
}
